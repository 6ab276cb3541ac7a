#pragma once

#include "platform/AnalyticsOutbox.h"
#include "platform/desktop/SqliteDatabase.h"
#include "platform/desktop/SqliteStatement.h"

#include <spdlog/logger.h>

#include <array>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

// The outbox as one SQLite file in WAL mode. A frame's writes share one
// transaction, committed by the host at the end of the frame (before any
// other durable write of the frame), at focus loss and at quit, and by the
// analytics core before writes of its own; a process killed at any moment
// loses at most the writes since the last commit. A write the database
// refuses is logged, and the request lives on in the core's memory as it
// would without a store. A commit it refuses (a full disk), which SQLite
// rolls back, is made again in memory and tried again later, after 1 s, then
// 2, up to 16 s between tries, until the disk takes it. A file that holds no
// usable database is moved aside and a new outbox started.
class SqliteAnalyticsOutbox : public AnalyticsOutbox {
public:
    // The outbox in `file`, made when missing; none, logged, when it cannot
    // be opened. The waits between tries count `machineSeconds` (none: the
    // steady clock).
    static std::unique_ptr<SqliteAnalyticsOutbox> Open(const std::filesystem::path& file,
                                                       std::shared_ptr<spdlog::logger> log,
                                                       std::function<double()> machineSeconds = {});
    ~SqliteAnalyticsOutbox() override;
    SqliteAnalyticsOutbox(const SqliteAnalyticsOutbox&) = delete;
    SqliteAnalyticsOutbox& operator=(const SqliteAnalyticsOutbox&) = delete;

    std::int64_t Add(std::string_view endpoint, std::string_view data, OutboxStage stage) override;
    std::int64_t Find(std::string_view endpoint, std::string_view data) override;
    void Update(std::int64_t id, OutboxStage stage, std::int32_t tryCount,
                std::int64_t lastTryTS) override;
    void Remove(std::int64_t id) override;
    std::vector<OutboxEntry> Take(OutboxStage from, OutboxStage to, std::size_t limit) override;
    void Reset(OutboxStage from, OutboxStage to) override;
    std::int64_t Count(OutboxStage stage) const override;
    std::int64_t Unstored() const override;
    void ForEach(const Visitor& visit) override;
    // After a refusal, only once the wait has passed.
    bool Commit() override;
    // As Commit, whatever the wait: at quit, after which what it keeps in
    // memory is lost.
    bool CommitNow();
    bool Sync() override;

private:
    struct Statements;
    struct Bound;
    struct Noted;
    struct NotedValue;
    SqliteAnalyticsOutbox(SqliteHandle db, std::unique_ptr<Statements> statements,
                          std::shared_ptr<spdlog::logger> log,
                          std::function<double()> machineSeconds);

    // Opens the frame's transaction when none is open; false, logged, when it cannot.
    bool Begin();
    // Logs what the database refused.
    void Refused(const char* what);
    // Runs `statement` with `values`: SQLITE_DONE, or why not.
    int Run(const SqliteStatement& statement, std::span<const Bound> values);
    // Runs a write in the frame's transaction and notes it, to be made again
    // should the commit be refused; false, logged as `what`, when it is refused.
    bool Write(const SqliteStatement& statement, std::initializer_list<Bound> values,
               const char* what);
    // Makes the noted writes again in a new transaction, after SQLite rolled
    // them back; false, and tried again at the next commit, when it cannot.
    bool Restore();
    bool Commit(bool now);
    // Where a request stands and its content key.
    struct Placed {
        OutboxStage stage;
        std::int64_t key;
    };
    // Where the request is now, or none when it is not stored: from the
    // window when it is there, else from the file.
    std::optional<Placed> PlaceOf(std::int64_t id);
    // Notes where a request in the core's lists or in flight stands; others
    // are counted only.
    void Place(std::int64_t id, Placed placed);
    // The counts and the window as the file holds them.
    void ReadBack();
    std::int64_t& CountAt(OutboxStage stage) { return counts_[static_cast<std::size_t>(stage)]; }

    SqliteHandle db_;
    std::unique_ptr<Statements> statements_;
    std::shared_ptr<spdlog::logger> log_;
    std::array<std::int64_t, kOutboxStages> counts_{};
    // The requests in the core's window (queued, sent, retrying): the file
    // indexes none of them, and moving one reads nothing.
    std::unordered_map<std::int64_t, Placed> window_;
    // Ids are never handed out twice in a run, not even after a commit that
    // rolled back, so that a late answer cannot remove a newer request.
    std::int64_t nextId_ = 1;

    // The writes since the last commit, in order, with their values' texts.
    std::vector<Noted> noted_;
    std::vector<NotedValue> notedValues_;
    std::string notedTexts_;
    // The connection lacks the noted writes: a try to make them again failed.
    bool restoreNeeded_ = false;
    // Requests added since the last commit, which take ids from this one on,
    // and not removed since: held in memory only.
    std::int64_t firstUnstoredId_ = 1;
    std::int64_t unstored_ = 0;
    std::function<double()> machineSeconds_;
    // Seconds until the next try after a refusal (0: none refused), and when.
    double retryWait_ = 0;
    double retryAt_ = 0;
};

}  // namespace platform
