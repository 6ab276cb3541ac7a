#include "platform/desktop/CoalescedWalVfs.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

struct Db {
    explicit Db(const fs::path& file, const char* vfs) {
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    }
    ~Db() { sqlite3_close(db); }
    bool Run(const std::string& sql) const {
        return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    std::string One(const std::string& sql) const {
        std::string value;
        sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                return 0;
            },
            &value, nullptr);
        return value;
    }
    sqlite3* db = nullptr;
};

// The files as a crash leaves them.
void CopyFiles(const fs::path& from, const fs::path& to) {
    for (const char* name : {"db", "db-wal"}) {
        fs::remove(to / name);
        if (fs::exists(from / name)) fs::copy_file(from / name, to / name);
    }
}

// What a crash right after the commit leaves, read with SQLite's own layer.
std::string RowsInACopy(const fs::path& from, const fs::path& to) {
    CopyFiles(from, to);
    Db copy(to / "db", nullptr);
    return copy.One("PRAGMA quick_check") + " " +
           copy.One("SELECT COUNT(*) || ' ' || SUM(LENGTH(data)) FROM t");
}

constexpr const char* kSchema =
    "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; "
    "PRAGMA synchronous = NORMAL; PRAGMA cache_size = 20; "
    "CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, data TEXT)";

// `rows` rows of `bytes` bytes each.
std::string Insert(int rows, int bytes) {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(rows) + ") INSERT INTO t (data) SELECT printf('%0" +
           std::to_string(bytes) + "d', i) FROM n";
}

TEST(CoalescedWalVfsTest, WhatACommitWroteIsInTheFilesAtOnceWhateverItsSize) {
    ASSERT_NE(CoalescedWalVfs(), nullptr);
    struct Case {
        const char* name;
        int rows;
        int bytes;
    } cases[] = {
        {"a frame's few records", 2, 1100},
        // More than is held at once and more than the cache holds, so that
        // pages go to the journal and are read back before the commit.
        {"a transaction bigger than the cache", 400, 7000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir, crash;
        Db db(dir / "db", CoalescedWalVfs());
        ASSERT_TRUE(db.Run(kSchema));
        const std::string insert = Insert(c.rows, c.bytes);
        for (int round = 1; round <= 2; ++round) {
            ASSERT_TRUE(db.Run("BEGIN"));
            ASSERT_TRUE(db.Run(insert));
            EXPECT_EQ(db.One("SELECT COUNT(*) FROM t"), std::to_string(round * c.rows));
            ASSERT_TRUE(db.Run("COMMIT"));
            EXPECT_EQ(RowsInACopy(dir.Path(), crash.Path()),
                      "ok " + std::to_string(round * c.rows) + " " +
                          std::to_string(round * c.rows * c.bytes));
            // The second round writes the journal again from its beginning.
            ASSERT_TRUE(db.Run("PRAGMA wal_checkpoint(RESTART)"));
        }
    }
}

// A commit whose first write does not follow the last one the layer saw
// sends that frame's header alone; its page must not wait for the next commit.
TEST(CoalescedWalVfsTest, ACommitThatDoesNotFollowTheLastWriteIsInTheFilesAtOnce) {
    ASSERT_NE(CoalescedWalVfs(), nullptr);
    struct Case {
        const char* name;
        // The connection that makes one small commit next, over `folder`.
        std::unique_ptr<Db> (*open)(const fs::path& folder);
    } cases[] = {
        {"the first commit of a process on the journal a killed run left",
         [](const fs::path& folder) {
             fs::create_directories(folder / "killed");
             Db killed(folder / "killed" / "db", CoalescedWalVfs());
             EXPECT_TRUE(killed.Run(kSchema));
             EXPECT_TRUE(killed.Run(Insert(3, 500)));
             CopyFiles(folder / "killed", folder);
             return std::make_unique<Db>(folder / "db", CoalescedWalVfs());
         }},
        {"the commit after one that wrote its frames' checksums again",
         [](const fs::path& folder) {
             auto db = std::make_unique<Db>(folder / "db", CoalescedWalVfs());
             EXPECT_TRUE(db->Run(kSchema));
             // Bigger than the cache, and changed again before its commit:
             // frames already in the journal are written again in place.
             EXPECT_TRUE(db->Run("BEGIN; " + Insert(400, 7000) +
                                 "; UPDATE t SET data = substr(data, 2) || 'x'; COMMIT"));
             return db;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir, crash;
        std::unique_ptr<Db> db = c.open(dir.Path());
        ASSERT_TRUE(db->Run(kSchema));
        const int rows = std::stoi(db->One("SELECT COUNT(*) FROM t"));
        ASSERT_TRUE(db->Run("INSERT INTO t (data) VALUES ('one more')"));
        const std::string copy = RowsInACopy(dir.Path(), crash.Path());
        EXPECT_EQ(copy.substr(0, copy.rfind(' ')), "ok " + std::to_string(rows + 1));
    }
}

}  // namespace
}  // namespace platform
