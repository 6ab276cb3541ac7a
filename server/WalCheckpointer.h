#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace server {

// Copies the pages committed to a database's WAL back into its file on a
// thread of its own, over a connection of its own, so that a commit does not
// wait for a checkpoint. It takes over the writing connection's automatic
// checkpoints: it is asked once the WAL holds kDuePages pages, and only past
// kMostPages, when it has not kept up, does a commit checkpoint itself, so
// the WAL stays bounded.
class WalCheckpointer {
public:
    static constexpr int kDuePages = 1000;
    static constexpr int kMostPages = 10 * kDuePages;

    // Watches `writer`, the open connection to `file`; none, with a one-line
    // `error`, when the file cannot be opened a second time.
    static std::unique_ptr<WalCheckpointer> Start(sqlite3* writer,
                                                  const std::filesystem::path& file,
                                                  std::string& error);
    // Lets go of the writer and stops; the writer's own close checkpoints what is left.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

private:
    WalCheckpointer(sqlite3* writer, sqlite3* db);

    // The writer's hook after every commit, with the pages now in the WAL.
    static int Committed(void* self, sqlite3* writer, const char* name, int pages);
    void Run();

    sqlite3* writer_;
    sqlite3* db_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool due_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace server
