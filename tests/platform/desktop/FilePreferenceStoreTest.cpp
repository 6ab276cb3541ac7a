/*
 * Exercises a preference store that keeps integers and strings in memory and saves them as one
 * JSON document. Most tests change values, let Tick, Flush or destruction write them, then read
 * the file directly or through a newly opened store. The rest start from damaged files, folders
 * that cannot be written or are owned by another holder, failing writes and a writer killed
 * midway. Throughout, stored content must stay whole or be set aside under a numbered name, and
 * the game must be able to go on with values in memory.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "platform/ChildProcess.h"
#include "platform/DataFolder.h"
#include "platform/desktop/FilePreferenceStore.h"
#include "support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Members are built in order: the capture needs logging, and the file path needs the temporary
// folder. Tests may point file elsewhere before calling Open.
class FilePreferenceStoreTest : public ::testing::Test {
protected:
    FilePreferenceStoreTest() { logging.SetConsoleLevel(spdlog::level::off); }

    // Every call builds a new store on the current path, so opening again after destroying the
    // first stands for a restart. Without a folder no lock is involved and the store may write.
    std::unique_ptr<FilePreferenceStore> Open(double writeInterval = 1.0,
                                              std::shared_ptr<const DataFolder> folder = nullptr) {
        return std::make_unique<FilePreferenceStore>(
            file, logging.Get("platform"), FilePreferenceStoreOptions{writeInterval, folder});
    }
    // Each call is a separate claim on the same directory: the first one alive is writable, and
    // later ones are not until it is gone.
    std::shared_ptr<DataFolder> Folder() {
        return std::make_shared<DataFolder>(dir.Path(), logging.Get("platform"));
    }

    // What a fresh start would read, without going through the store.
    std::optional<int> OnDisk(const std::string& key) const {
        // With exceptions off, broken text gives a discarded value instead of a throw. A missing
        // "ints" section reads as null, which contains no key, so that case also gives nullopt.
        auto document = nlohmann::json::parse(ReadFile(file), nullptr, false);
        if (document.is_discarded() || !document["ints"].contains(key)) return std::nullopt;
        return document["ints"][key].get<int>();
    }

    // Files beside the store's own, such as temporaries left behind.
    std::vector<std::string> Others() const {
        // Aside copies are listed too, not only temporaries. Directory order is unspecified, so
        // compare the result without regard to order.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            if (entry.path() != file) names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Numbering starts at 1; a taken number pushes the next copy to the following one.
    fs::path Aside(int n) const {
        return fs::path(file.string() + ".corrupt-" + std::to_string(n));
    }

    engine::Logging logging;
    std::shared_ptr<engine::LogCapture> log = logging.Capture();
    testing_support::TempDir dir;
    fs::path file = dir / "prefs.json";
};

TEST_F(FilePreferenceStoreTest, ValuesSurviveARestart) {
    {
        // The inner block destroys this store, so the one opened after it can know the values only
        // from the file.
        auto store = Open();
        EXPECT_FALSE(store->HasKey("cLevel"));
        EXPECT_EQ(store->GetInt("cLevel"), 0);
        EXPECT_EQ(store->GetInt("cLevel", 7), 7);
        EXPECT_EQ(store->GetString("PrefKeyRestorePurchaseKeys", "none"), "none");
        store->SetInt("cLevel", 12);
        store->SetInt("Level", -3);  // keys are case-sensitive
        // Both ends of the int range must pass the 32-bit check on loading.
        store->SetInt("min", std::numeric_limits<int>::min());
        store->SetInt("max", std::numeric_limits<int>::max());
        // Quotes, a newline and non-ASCII characters all have to survive JSON escaping and
        // parsing.
        store->SetString("PrefKeyRestorePurchaseKeys",
                         "noads_zavozizeror;\"quoted\"\n\u00FC\u2713");
        // An empty string is still a stored value: HasKey must be true for it after the restart.
        store->SetString("empty", "");
        store->SetInt("gone", 1);
        store->DeleteKey("gone");
        // A key holds one kind at a time. Setting text replaces the integer, so GetInt later falls
        // back to its default of -1.
        store->SetInt("kind", 1);
        store->SetString("kind", "now text");
        store->Flush();
        EXPECT_FALSE(store->Dirty());
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("cLevel"), 12);
    EXPECT_EQ(store->GetInt("Level"), -3);
    EXPECT_EQ(store->GetInt("level", 99), 99);
    EXPECT_EQ(store->GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(store->GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(store->GetString("PrefKeyRestorePurchaseKeys"),
              "noads_zavozizeror;\"quoted\"\n\u00FC\u2713");
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_FALSE(store->HasKey("gone"));
    EXPECT_EQ(store->GetInt("kind", -1), -1);
    EXPECT_EQ(store->GetString("kind"), "now text");
    EXPECT_FALSE(log->Contains("corrupt"));
}

TEST_F(FilePreferenceStoreTest, WritesAreCoalescedToTheWriteInterval) {
    auto store = Open(1.0);
    // With nothing changed this creates no file, and it does not start the interval either: the
    // change at 0.1 is still written at once.
    store->Tick(0.0);
    EXPECT_FALSE(fs::exists(file)) << "nothing changed, nothing to write";

    struct Step {
        int value;
        double time;
        std::optional<int> onDisk;
    };
    // Traced with an interval of 1: the write at 0.1 holds back 0.5 and 1.05, and at 1.1 a full
    // second has passed, so 3 is written. At 5.0 the last write is 3.9 seconds old, so 4 goes out
    // at once, and 5 at 5.5 has to wait.
    const std::vector<Step> steps = {
        {1, 0.1, 1},  // the first change after a quiet time goes out at once
        {2, 0.5, 1}, {3, 1.05, 1}, {3, 1.1, 3},  // a second after the last write
        {4, 5.0, 4}, {5, 5.5, 4},
    };
    for (const auto& step : steps) {
        store->SetInt("a", step.value);
        store->Tick(step.time);
        EXPECT_EQ(OnDisk("a"), step.onDisk) << "at " << step.time;
    }
    EXPECT_TRUE(store->Dirty());
    store->Flush();  // focus loss and quit do not wait for the interval
    EXPECT_EQ(OnDisk("a"), 5);
    EXPECT_FALSE(store->Dirty());

    store->SetInt("a", 5);
    EXPECT_FALSE(store->Dirty()) << "an unchanged value needs no write";
}

TEST_F(FilePreferenceStoreTest, PendingChangesAreWrittenOnDestruction) {
    // The temporary store dies at the end of this statement, with neither Tick nor Flush called,
    // so its destructor must do the write.
    Open()->SetInt("attempt", 2);
    EXPECT_EQ(OnDisk("attempt"), 2);
}

// Temporary names cannot be planted: a link at one is neither followed nor opened.
TEST_F(FilePreferenceStoreTest, LinksAtTemporaryNamesAreNeverFollowed) {
    const fs::path victim = dir / "victim";
    WriteFile(victim, "precious");
    const fs::path fixedName = file.string() + ".tmp";
    const fs::path staleName = file.string() + ".tmp-0123456789abcdef";
    // One link sits at the plain ".tmp" name and one at a suffixed name like those the store
    // sweeps. The first is expected to stay in place untouched, the second to be gone after
    // opening.
    fs::create_symlink(victim, fixedName);
    fs::create_symlink(victim, staleName);

    auto store = Open();
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(staleName)))
        << "a stale temporary, link or not, is swept away";
    store->SetInt("cLevel", 2);
    store->Flush();
    // A second write covers replacing an existing file, not just creating one.
    store->SetInt("cLevel", 3);
    store->Flush();

    EXPECT_EQ(ReadFile(victim), "precious");
    EXPECT_FALSE(store->Dirty());
    EXPECT_EQ(OnDisk("cLevel"), 3);
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_THAT(Others(), ::testing::UnorderedElementsAre("victim", "prefs.json.tmp"));
}

TEST_F(FilePreferenceStoreTest, FileThatIsNoJsonObjectIsSetAsideAndTheGameStartsFromDefaults) {
    // 1e400 does not fit a double, and the parser reports that as an error. Two such entries cost
    // only themselves in the bad-entries test below; the seventeen here condemn the whole file.
    std::string outOfRange = "{\"ints\": {\"cLevel\": 4";
    for (int i = 0; i < 17; ++i) outOfRange += ", \"k" + std::to_string(i) + "\": 1e400";
    outOfRange += "}}";
    // Includes an empty file, a truncated one, text after a complete object, valid JSON that is no
    // object, and 100000 open brackets, which must not exhaust the stack.
    const std::vector<std::string> corrupt = {
        outOfRange,  // past what is worth reading again
        "",         "{\"ints\": {\"cLevel\": 4",
        "garbage",  "{\"ints\": {\"cLevel\": 4}} trailing",
        "[1, 2]",   "5",
        "null",     std::string(100000, '['),
    };
    for (const auto& content : corrupt) {
        SCOPED_TRACE(content.substr(0, 40));
        // Frees number 1 again, so each round expects its copy under the same name.
        fs::remove(Aside(1));
        log->Clear();
        WriteFile(file, content);
        auto store = Open();
        EXPECT_FALSE(store->HasKey("cLevel"));
        // Setting the old file aside leaves the path free, so the store may go on saving.
        EXPECT_TRUE(store->Persistent());
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(ReadFile(Aside(1)), content);
        EXPECT_EQ(log->Count(file.string() + "\" is corrupt"), 1);
        EXPECT_TRUE(
            log->Contains("moved it to \"" + Aside(1).string() + "\", starting from defaults"));

        // The new file must take the original path without touching the copy set aside.
        store->SetInt("cLevel", 1);
        store->Flush();
        EXPECT_EQ(OnDisk("cLevel"), 1);
        EXPECT_EQ(ReadFile(Aside(1)), content);
        fs::remove(file);
    }
}

// One bad entry costs that entry, not the player's progress.
TEST_F(FilePreferenceStoreTest, BadEntriesAreLeftOutAndEveryGoodOneLoads) {
    // Balanced brackets, so this is well-formed JSON however deep; only the entry holding it may
    // be lost.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        std::string content;
        nlohmann::json kept;                  // the document written back
        std::vector<std::string> badEntries;  // what the log lines name
    };
    const nlohmann::json both = {{"ints", {{"rLevel", 7}}}, {"strings", {{"s", "x"}}}};
    const nlohmann::json intsOnly = {{"ints", {{"rLevel", 7}}},
                                     {"strings", nlohmann::json::object()}};
    // The integers sit just outside 32 bits: 4294967296 is 2^32 and -2147483649 is one below the
    // minimum. A section of the wrong type counts as one bad entry, while a missing one counts as
    // none and is written back as an empty object. The unknown section "other" is neither counted
    // nor kept. In the last case the key holds a real newline, which the log must show escaped.
    const std::vector<Case> cases = {
        {R"({"ints": {"cLevel": 1.5, "rLevel": 7}, "strings": {"s": "x"}})",
         both,
         {"\"ints\" entry \"cLevel\" is not a 32-bit integer"}},
        {R"({"ints": {"cLevel": "4", "rLevel": 7, "a": 4294967296, "b": -2147483649, "c": true},
             "strings": {"s": "x"}})",
         both,
         {"\"cLevel\" is not", "\"a\" is not", "\"b\" is not", "\"c\" is not"}},
        {R"({"ints": {"rLevel": 7, "huge": 1e400, "tiny": -2e999}, "strings": {"s": "x"}})",
         both,
         {"\"ints\" entry \"huge\" is not", "\"ints\" entry \"tiny\" is not"}},
        {R"({"ints": {"rLevel": 7, "nested": {"deeper": 1}}, "strings": {"s": "x", "n": ["y"]}})",
         both,
         {"\"ints\" entry \"nested\" is not", "\"strings\" entry \"n\" is not a text"}},
        {R"({"ints": {"rLevel": 7, "deep": )" + deep + R"(}, "strings": {"s": "x"}})",
         both,
         {"\"ints\" entry \"deep\" is not"}},
        {R"({"ints": [1, 2], "strings": {"s": "x"}})",
         {{"ints", nlohmann::json::object()}, {"strings", {{"s", "x"}}}},
         {"\"ints\" is not an object"}},
        {R"({"ints": {"rLevel": 7}, "strings": "s", "other": {"s": "y"}})",
         intsOnly,
         {"\"strings\" is not an object"}},
        {R"({"ints": {"rLevel": 7, "two\nlines": 0.5}})",
         intsOnly,
         {"\"ints\" entry \"two\\nlines\" is not"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.substr(0, 80));
        fs::remove(Aside(1));
        log->Clear();
        WriteFile(file, c.content);
        auto store = Open();
        // The fallbacks -1 and "-" differ from every kept value, so a lost entry cannot pass for a
        // loaded one.
        for (const auto& [key, value] : c.kept["ints"].items())
            EXPECT_EQ(store->GetInt(key, -1), value.get<int>()) << key;
        for (const auto& [key, value] : c.kept["strings"].items())
            EXPECT_EQ(store->GetString(key, "-"), value.get<std::string>()) << key;
        for (const auto& entry : c.badEntries) EXPECT_EQ(log->Count(entry), 1) << entry;
        // One line for each bad entry and no more, so the unlisted ones would show up here.
        EXPECT_EQ(log->Count("; left out"), static_cast<int>(c.badEntries.size()));
        // A key taken from the file must not be able to split a log line in two.
        for (const auto& line : log->Lines()) EXPECT_EQ(line.text.find('\n'), std::string::npos);
        const std::string count = c.badEntries.size() == 1
                                      ? "1 bad entry"
                                      : std::to_string(c.badEntries.size()) + " bad entries";
        EXPECT_TRUE(log->Contains(count + "); moved it to \"" + Aside(1).string() +
                                  "\", starting with the"));
        EXPECT_EQ(ReadFile(Aside(1)), c.content);

        EXPECT_TRUE(store->Dirty()) << "the file is gone until the good entries are written back";
        // The first Tick writes without waiting for the one-second interval, so the good entries
        // are soon back on disk.
        store->Tick(0.0);
        EXPECT_EQ(nlohmann::json::parse(ReadFile(file), nullptr, false), c.kept);
        EXPECT_EQ(ReadFile(Aside(1)), c.content);
        fs::remove(file);
    }
}

TEST_F(FilePreferenceStoreTest, ManyBadEntriesAreCountedRatherThanListed) {
    std::string content = "{\"ints\": {";
    // The good entry comes after all hundred bad ones, so loading must go on past the point where
    // listing stops.
    for (int i = 0; i < 100; ++i) content += "\"k" + std::to_string(i) + "\": \"x\", ";
    content += "\"cLevel\": 3}}";
    WriteFile(file, content);
    auto store = Open();
    EXPECT_EQ(store->GetInt("cLevel"), 3);
    // Twenty of the hundred are named, and the remaining 80 share one summary line.
    EXPECT_EQ(log->Count("; left out"), 20);
    EXPECT_EQ(log->Count("80 more bad entries left out"), 1);
}

TEST_F(FilePreferenceStoreTest, EarlierAsideCopiesAreNeverOverwritten) {
    WriteFile(Aside(1), "first");
    WriteFile(Aside(2), "second");
    WriteFile(file, "third");
    // The store is destroyed at once; opening alone moves the file. Numbers 1 and 2 are taken, so
    // "third" goes to 3.
    Open();
    EXPECT_EQ(ReadFile(Aside(1)), "first");
    EXPECT_EQ(ReadFile(Aside(2)), "second");
    EXPECT_EQ(ReadFile(Aside(3)), "third");
}

TEST_F(FilePreferenceStoreTest, CorruptFileThatCannotBeMovedIsNeverWrittenOver) {
    fs::path locked = dir / "locked";
    fs::create_directory(locked);
    file = locked / "prefs.json";
    WriteFile(file, "{\"ints\": {\"cLevel\": 4");
    // The child runs without privileges and must be able to pass through the outer folder to reach
    // the locked one.
    fs::permissions(dir.Path(), fs::perms::all);
    // Readable and searchable but not writable: renaming a file needs write permission on its
    // folder. Root bypasses these bits, hence the unprivileged child.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);

    // A failed expectation inside the child would not reach this process, so the child returns a
    // text instead, and an empty one means success.
    std::string failure = testing::RunInUnprivilegedChild([&]() -> std::string {
        auto store = Open();
        if (store->Persistent()) return "store still means to write";
        if (!log->Contains("cannot be moved aside")) return "no log line";
        store->SetInt("cLevel", 9);
        store->Flush();
        // The store gives up saving, not working: new values still hold for the rest of the run.
        if (store->GetInt("cLevel") != 9) return "value not kept in memory";
        if (ReadFile(file) != "{\"ints\": {\"cLevel\": 4") return "file was changed";
        return "";
    });
    EXPECT_EQ(failure, "");
}

// A second run of the game on the same folder reads what the first stored and
// never writes over it, whatever shape the file is in.
TEST_F(FilePreferenceStoreTest, StoreInAFolderOwnedElsewhereOnlyReads) {
    // Order matters: the first claim takes the folder and must live through the whole test, which
    // leaves the second read-only.
    auto owner = Folder();
    auto notOurs = Folder();
    ASSERT_FALSE(notOurs->Writable());
    const fs::path stale = file.string() + ".tmp-0123456789abcdef";
    struct Case {
        std::string content;
        int cLevel;
    };
    // The second and third contents would be moved aside by an owner; here they must stay. Garbage
    // yields no values, so GetInt returns its fallback of -1.
    const std::vector<Case> cases = {
        {R"({"ints": {"cLevel": 3}})", 3},
        {R"({"ints": {"cLevel": 3, "bad": 1.5}})", 3},
        {"garbage", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        WriteFile(file, c.content);
        WriteFile(stale, "");
        // With an interval of 0 and a Tick at 100, only the missing ownership can hold the write
        // back.
        auto store = Open(0.0, notOurs);
        EXPECT_FALSE(store->Persistent());
        EXPECT_EQ(store->GetInt("cLevel", -1), c.cLevel);
        store->SetInt("cLevel", 9);
        store->Tick(100.0);
        store->Flush();
        EXPECT_EQ(store->GetInt("cLevel"), 9);
        EXPECT_TRUE(store->Dirty());
        // Destruction normally writes pending changes, so the file is compared only after it.
        store.reset();
        EXPECT_EQ(ReadFile(file), c.content);
        EXPECT_TRUE(fs::exists(stale)) << "the owner's temporaries are the owner's";
        EXPECT_FALSE(fs::exists(Aside(1)));
    }
    // One line for each of the three openings; only the two damaged files add the line counted
    // next.
    EXPECT_EQ(log->Count("is only read"), 3);
    EXPECT_EQ(log->Count("leaving it where it is"), 2);
}

// The host's signals may keep the store after everything else is gone; the
// folder's lock must last until its final write.
TEST_F(FilePreferenceStoreTest, StoreHoldsItsFolderUntilItsLastWrite) {
    auto folder = Folder();
    auto store = Open(1.0, folder);
    // Leaves the store as the last holder of the folder.
    folder.reset();
    // This probe is a temporary, so it keeps no claim of its own that could disturb the final
    // check.
    EXPECT_FALSE(Folder()->Writable());
    store->SetInt("cLevel", 4);
    // The destructor has to write the pending 4 first and let go of the folder afterwards.
    store.reset();
    EXPECT_EQ(OnDisk("cLevel"), 4);
    EXPECT_TRUE(Folder()->Writable());
}

TEST_F(FilePreferenceStoreTest, PathThatIsAFolderIsLeftAlone) {
    // A folder at the path is a read failure, not corrupt content, so it must be neither moved
    // aside nor replaced.
    fs::create_directory(file);
    auto store = Open();
    EXPECT_FALSE(store->Persistent());
    EXPECT_TRUE(log->Contains("cannot be read"));
    store->SetInt("cLevel", 1);
    store->Flush();
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(store->GetInt("cLevel"), 1);
}

TEST_F(FilePreferenceStoreTest, UnwritableFolderRunsInMemoryAndLogsOnce) {
    // A regular file where a parent folder should be makes every write fail, even when the tests
    // run as root.
    WriteFile(dir / "not-a-folder", "");
    file = dir / "not-a-folder" / "prefs.json";
    auto store = Open(0.0);
    store->SetInt("cLevel", 3);
    // Flush, Tick and Flush again all leave the change unsaved, yet the failure is logged once
    // rather than on each call.
    store->Flush();
    store->SetInt("cLevel", 4);
    store->Tick(10.0);
    store->Flush();
    EXPECT_EQ(store->GetInt("cLevel"), 4);
    EXPECT_TRUE(store->Dirty());
    EXPECT_EQ(log->Count("cannot write preferences to \"" + file.string() + "\""), 1);
}

TEST_F(FilePreferenceStoreTest, FailedWriteKeepsTheLastGoodFileAndIsRetried) {
    {
        auto store = Open();
        store->SetInt("cLevel", 5);
    }
    // Written by the destructor of the store above; the failing writes below must leave exactly
    // these bytes.
    const std::string lastGood = ReadFile(file);

    // Signal handling and size limits apply to a whole process, so they are changed in a child.
    // Ignoring SIGXFSZ turns a write past the limit into an error instead of a fatal signal.
    std::string failure = testing::RunInChild([&]() -> std::string {
        // A file size limit fails writes the way a full disk does.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit original{};
        ::getrlimit(RLIMIT_FSIZE, &original);
        auto store = Open();
        store->SetString("PrefKeyRestorePurchaseKeys", std::string(100000, 'x'));
        // Only the soft limit drops, which allows raising it again without privileges. The text of
        // 100000 characters cannot fit into 4096 bytes.
        rlimit small = original;
        small.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &small);
        // Two failures in a row, so the check below can tell one log line for each failure from
        // one for both.
        store->Flush();
        store->Flush();
        ::setrlimit(RLIMIT_FSIZE, &original);

        if (ReadFile(file) != lastGood) return "last good file was changed";
        if (!Others().empty()) return "temporary file left behind";
        if (!store->Dirty()) return "failed write counted as done";
        if (log->Count("cannot write preferences") != 1) return "not logged exactly once";
        // The limit is lifted and no value was set since, so this succeeds only if the store still
        // remembers the unsaved change.
        store->Flush();
        if (store->Dirty()) return "retry did not write";
        if (!log->Contains("written to \"" + file.string() + "\" again"))
            return "recovery not logged";
        if (Open()->GetString("PrefKeyRestorePurchaseKeys").size() != 100000) return "value lost";
        return "";
    });
    EXPECT_EQ(failure, "");
}

// A writer killed at any moment leaves the last completed write, whole.
TEST_F(FilePreferenceStoreTest, KilledWriterLeavesALoadableFile) {
    constexpr int kKeys = 50;
    // Shared memory keeps the child's count visible here even after the child is killed; ordinary
    // memory would be copied at the fork.
    void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* completed = std::construct_at(static_cast<std::atomic<int>*>(shared), 0);

    // The seed goes into the trace, so the delays of a failed run can be drawn again.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Up to 20 milliseconds, so that the kills land at different points of the write cycle.
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);

    int last = 0;
    for (int round = 0; round < 8; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves only by the kill or by _exit, so it does not run destructors of the
        // fixture it copied from the parent.
        if (child == 0) {
            try {
                auto store = Open(0.0);
                // Continues from what the previous round left on disk, so sequence numbers keep
                // rising across rounds.
                for (int sequence = store->GetInt("sequence") + 1;; ++sequence) {
                    // Every key gets the same number, so a file mixing two writes would show keys
                    // that disagree.
                    for (int key = 0; key < kKeys; ++key) {
                        store->SetInt("key" + std::to_string(key), sequence);
                    }
                    // Varying lengths, so a torn file could not pass for a whole one.
                    store->SetString("text", std::string(std::size_t(sequence % 700), 'x') +
                                                 std::to_string(sequence));
                    store->SetInt("sequence", sequence);
                    store->Flush();
                    // Reported only after Flush returns, so the count can lag behind the file but
                    // not run ahead of it.
                    completed->store(sequence);
                }
            } catch (...) {
            }
            ::_exit(1);
        }

        // Bounds the wait, so a child that gets stuck cannot hang the test.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Waits for a write of this round: the counter still holds the last round's value, which
        // is at most last.
        while (completed->load() <= last && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that threw would have ended through _exit with status 1, and then the kill would
        // have tested nothing.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped before it was killed";

        const int reported = completed->load();
        log->Clear();
        auto store = Open();
        // If 40 was reported, the file holds 40, or 41 when the kill came after the rename but
        // before the count was stored.
        int sequence = store->GetInt("sequence");
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_FALSE(log->Contains("corrupt"));
        // The kill may land between the rename and the report.
        EXPECT_TRUE(sequence == reported || sequence == reported + 1)
            << sequence << " on disk, " << reported << " reported";
        for (int key = 0; key < kKeys; ++key) {
            ASSERT_EQ(store->GetInt("key" + std::to_string(key)), sequence) << "key" << key;
        }
        EXPECT_EQ(store->GetString("text"),
                  std::string(std::size_t(sequence % 700), 'x') + std::to_string(sequence));
        // Taken from the file, not the counter: with 41 on disk and 40 reported, the next child
        // starts at 42, and the wait above must not end before that.
        last = sequence;
    }
    // Each round reopened the store, which sweeps leftovers, so neither temporaries nor aside
    // copies may remain.
    EXPECT_TRUE(Others().empty()) << "a temporary the kill left behind survived a restart";
    ::munmap(shared, sizeof(std::atomic<int>));
}

}  // namespace
}  // namespace platform
