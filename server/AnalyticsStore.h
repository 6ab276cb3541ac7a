#pragma once

#include <spdlog/logger.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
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
    std::optional<std::int64_t> level{};
    // The install that sent it (its "idfv") and that install's session (its "session_id").
    std::optional<std::string> install{};
    std::optional<std::int64_t> session{};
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
    std::map<std::int64_t, std::int64_t> byLevel;  // of the records that name one
    // Distinct installs, and distinct sessions of an install, among the records
    // that name them; then among those of each level.
    std::int64_t installs = 0;
    std::int64_t sessions = 0;
    std::map<std::int64_t, std::int64_t> installsByLevel;
    std::map<std::int64_t, std::int64_t> sessionsByLevel;
    std::map<std::string, std::int64_t> rejections;  // by reason
};

// The accepted requests and the count of rejections, in one SQLite file in
// WAL mode, kept across runs. Safe from any thread: one connection, used under
// a lock. Every statement is prepared once and takes its values as bound
// parameters. Writes are committed by a thread of the store's own: it takes
// every write queued while it was committing the last ones into one
// transaction, and a write is done only once that transaction is in the WAL.
// A record that is the "data" of its envelope is kept once, in the body. The
// earlier copies of a record are found by a key of its text, held in memory
// for every row and read back when the file is opened, and so are the keys of
// the installs and sessions counted; another process writing to the same file
// is not seen.
class AnalyticsStore {
public:
    // The store in `file`, made when missing; none with a one-line `error`.
    // A file that holds no usable database is moved aside, said in `log`,
    // and a new store started.
    static std::unique_ptr<AnalyticsStore> Open(const std::filesystem::path& file,
                                                std::string& error, spdlog::logger* log = nullptr);
    // Commits what is queued, then closes.
    ~AnalyticsStore();
    AnalyticsStore(const AnalyticsStore&) = delete;
    AnalyticsStore& operator=(const AnalyticsStore&) = delete;

    // Called on the store's thread once the write is committed, or refused
    // with the one-line reason; then nothing of the transaction it was in is
    // stored. It may run on the caller's thread before `Add` returns, and
    // should be quick and not wait on the store: the next commit waits for it.
    using Done = std::function<void(bool stored, const std::string& error)>;
    // Queue the write and return at once.
    void Add(AcceptedRequest request, Done done);
    void CountRejection(std::string reason, Done done);
    // The same, returning once the write is committed or refused.
    bool Add(const AcceptedRequest& request, std::string& error);
    bool CountRejection(std::string_view reason, std::string& error);

    // What the file held when it was opened and what this store has written
    // since.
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
    struct Row;
    class KeyTable;

    AnalyticsStore(sqlite3* db, std::unique_ptr<Statements> statements, StoreCounts counts,
                   std::unique_ptr<KeyTable> keys, std::unique_ptr<KeyTable> seen,
                   std::unique_ptr<WalCheckpointer> checkpointer);

    // The counts, the record keys and what was counted as the file holds
    // them, read in one pass when it is opened.
    static bool Load(sqlite3* db, StoreCounts& counts, KeyTable& keys, KeyTable& seen);
    // Counts a stored row in `counts`, and marks in `seen` the installs and
    // sessions it is the first of, adding their keys to `marked` when given.
    static void Count(const Row& row, StoreCounts& counts, KeyTable& seen,
                      std::vector<std::int64_t>* marked);
    void Queue(std::unique_ptr<Write> write);
    // The store's thread: commits what is queued until the store goes.
    void CommitQueued();
    // Writes the batch, then tells each write how it went.
    void Commit(const std::vector<std::unique_ptr<Write>>& batch);
    // One transaction for the batch; false with `error` when it was rolled back.
    bool WriteBatch(const std::vector<std::unique_ptr<Write>>& batch, std::string& error);
    // How many rows before carry the record of `write`.
    std::optional<int> CopiesBefore(const Write& write, std::int64_t latest);

    mutable std::mutex mutex_;
    sqlite3* db_;
    std::unique_ptr<Statements> statements_;
    // What the file holds, counted when it was opened and kept up by every
    // commit, so that the statistics do not read every row.
    StoreCounts counts_;
    // The latest row of each record key.
    std::unique_ptr<KeyTable> keys_;
    // The installs and sessions counted, overall and by level.
    std::unique_ptr<KeyTable> seen_;
    std::unique_ptr<WalCheckpointer> checkpointer_;

    std::mutex queueMutex_;
    std::condition_variable queued_;
    std::vector<std::unique_ptr<Write>> waiting_;
    // A batch is being written, by the store's thread or by a writer that
    // found the store idle.
    bool committing_ = false;
    bool stopping_ = false;
    // Last, so that it starts once the rest is in place.
    std::thread writer_;
};

}  // namespace server
