#pragma once

#include <spdlog/logger.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class WalCheckpointer;

// One accepted request as it was received.
struct AcceptedRequest {
    std::string endpoint{};
    std::string body{};    // the envelope as sent
    std::string record{};  // the envelope's inner record text
    std::optional<std::string> type{};
    std::optional<std::int64_t> order{};
    std::int64_t receivedMs = 0;  // milliseconds since the epoch
    // The "Authorization" header as sent; "" in rows kept from before it was stored.
    std::string authorization{};
};

struct StoredRequest {
    AcceptedRequest request;
    // How many earlier requests carried the same record text; 0 for the first.
    int duplicateOf = 0;
};

struct StoreCounts {
    std::int64_t accepted = 0;
    std::int64_t duplicates = 0;  // accepted requests whose record came before
    std::map<std::string, std::int64_t> byEndpoint;
    std::map<std::string, std::int64_t> byType;
    std::map<std::string, std::int64_t> rejections;  // by reason
};

// The accepted requests and the count of rejections, in one SQLite file in
// WAL mode, kept across runs. Safe from any thread: one connection, used under
// a lock. Every statement is prepared once and takes its values as bound
// parameters. Writes from many threads are committed together: the first
// waiting writer commits every write queued behind it in one transaction,
// and each returns only once that transaction is in the WAL.
class AnalyticsStore {
public:
    // The store in `file`, made when missing; none with a one-line `error`.
    // A file that holds no usable database is moved aside, said in `log`,
    // and a new store started.
    static std::unique_ptr<AnalyticsStore> Open(const std::filesystem::path& file,
                                                std::string& error, spdlog::logger* log = nullptr);
    ~AnalyticsStore();
    AnalyticsStore(const AnalyticsStore&) = delete;
    AnalyticsStore& operator=(const AnalyticsStore&) = delete;

    // Stores the request; false with `error` when the database refused it,
    // and then nothing of the transaction it was in is stored.
    bool Add(const AcceptedRequest& request, std::string& error);
    bool CountRejection(std::string_view reason, std::string& error);

    // What the file held when it was opened and what this store has written
    // since; another process writing to the same file is not seen.
    StoreCounts Counts() const;
    // Every stored request, oldest first.
    std::vector<StoredRequest> Requests() const;
    // The requests stored after the one numbered `afterId`, oldest first, one
    // at a time: a file of many rows never sits in memory whole.
    using RequestVisitor = std::function<void(std::int64_t id, StoredRequest request)>;
    void ForEachRequest(std::int64_t afterId, const RequestVisitor& visit) const;
    // The number of the latest stored request, 0 for none.
    std::int64_t LastRequestId() const;

private:
    struct Statements;
    struct Write;

    AnalyticsStore(sqlite3* db, std::unique_ptr<Statements> statements, StoreCounts counts,
                   std::unique_ptr<WalCheckpointer> checkpointer);

    // Queues `write` and returns once a transaction holding it has committed.
    bool Commit(Write& write, std::string& error);
    // One transaction for the batch; false with `error` when it was rolled back.
    bool WriteBatch(const std::vector<Write*>& batch, std::string& error);

    mutable std::mutex mutex_;
    sqlite3* db_;
    std::unique_ptr<Statements> statements_;
    // What the file holds, counted when it was opened and kept up by every
    // commit, so that the statistics do not read every row.
    StoreCounts counts_;
    std::unique_ptr<WalCheckpointer> checkpointer_;

    std::mutex queueMutex_;
    std::deque<Write*> waiting_;
    bool committing_ = false;
};

}  // namespace server
