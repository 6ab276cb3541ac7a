#include "server/WalCheckpointer.h"

#include "engine/Quote.h"

#include <sqlite3.h>

namespace server {

std::unique_ptr<WalCheckpointer> WalCheckpointer::Start(sqlite3* writer,
                                                        const std::filesystem::path& file,
                                                        std::string& error) {
    sqlite3* db = nullptr;
    // Until it has read the file, a connection does not know it is in WAL
    // mode, and its checkpoints would do nothing.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = "cannot open the analytics database " + engine::Quote(file.string()) +
                " for its checkpoints: " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<WalCheckpointer> checkpointer(new WalCheckpointer(writer, db));
    sqlite3_wal_hook(writer, &WalCheckpointer::Committed, checkpointer.get());
    return checkpointer;
}

WalCheckpointer::WalCheckpointer(sqlite3* writer, sqlite3* db)
    : writer_(writer), db_(db), thread_([this] { Run(); }) {}

WalCheckpointer::~WalCheckpointer() {
    sqlite3_wal_hook(writer_, nullptr, nullptr);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    sqlite3_close(db_);
}

int WalCheckpointer::Committed(void* self, sqlite3* writer, const char* name, int pages) {
    auto& checkpointer = *static_cast<WalCheckpointer*>(self);
    if (pages >= kMostPages) {
        // Lets the next commit start the WAL again from its beginning.
        sqlite3_wal_checkpoint_v2(writer, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (pages >= kDuePages) {
        {
            std::lock_guard lock(checkpointer.mutex_);
            checkpointer.due_ = true;
        }
        checkpointer.wake_.notify_one();
    }
    return SQLITE_OK;
}

void WalCheckpointer::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return due_ || stopping_; });
        if (stopping_) return;
        due_ = false;
        lock.unlock();
        // Passive: copies what no reader still needs and never blocks a writer;
        // what it could not copy is asked for again by a later commit.
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
}

}  // namespace server
