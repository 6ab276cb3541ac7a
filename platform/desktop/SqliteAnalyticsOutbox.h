#pragma once

#include "platform/AnalyticsOutbox.h"
#include "platform/SqliteDatabase.h"
#include "platform/SqliteStatement.h"

#include <spdlog/logger.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>

namespace platform {

// The outbox as one SQLite file in WAL mode. A frame's writes share one
// transaction, committed by the host at the end of the frame (before any
// other durable write of the frame), at focus loss and at quit, and by the
// analytics core before writes of its own; a process killed at any moment
// loses at most the writes since the last commit. A write the database
// refuses (a full disk) is logged, and the request lives on in the core's
// memory as it would without a store. A file that holds no usable database
// is moved aside and a new outbox started.
class SqliteAnalyticsOutbox : public AnalyticsOutbox {
public:
    // The outbox in `file`, made when missing; none, logged, when it cannot be opened.
    static std::unique_ptr<SqliteAnalyticsOutbox> Open(const std::filesystem::path& file,
                                                       std::shared_ptr<spdlog::logger> log);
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
    void ForEach(const Visitor& visit) override;
    bool Commit() override;

private:
    struct Statements;
    SqliteAnalyticsOutbox(SqliteHandle db, std::unique_ptr<Statements> statements,
                          std::shared_ptr<spdlog::logger> log);

    // Opens the frame's transaction when none is open; false, logged, when it cannot.
    bool Begin();
    // Logs what the database refused.
    void Refused(const char* what);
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
};

}  // namespace platform
