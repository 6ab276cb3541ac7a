/*
 * Tests how a DataFolder takes hold of a folder, and what it then allows. The first object to lock
 * the folder owns it and may write; later ones can only read until the owner is destroyed. Around
 * that, the tests cover folders that cannot be used, the clearing of leftover temporaries by a new
 * owner, and file names that would lead outside. Failures show in Writable and in the captured
 * log.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "platform/ChildProcess.h"
#include "platform/DataFolder.h"
#include "support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class DataFolderTest : public ::testing::Test {
protected:
    DataFolderTest() { logging.SetConsoleLevel(spdlog::level::off); }

    // Declared before log, whose initialiser calls Capture on it; members are built in the order
    // of declaration.
    engine::Logging logging;
    std::shared_ptr<engine::LogCapture> log = logging.Capture();
    testing_support::TempDir dir;
};

TEST_F(DataFolderTest, MissingFolderIsCreated) {
    DataFolder folder(dir / "a" / "b", logging.Get("platform"));
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
    EXPECT_TRUE(folder.Writable());
    EXPECT_EQ(folder.File("prefs.json"), dir / "a" / "b" / "prefs.json");
    // A directory iterator skips "." and ".." but does count hidden files, so the lock file is the
    // one entry expected.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "a" / "b"), fs::directory_iterator()), 1)
        << "the write check leaves nothing behind but the lock file";
    EXPECT_FALSE(log->Contains("data folder"));
}

TEST_F(DataFolderTest, FolderThatCannotBeCreatedIsReportedOnce) {
    // A regular file where a parent folder is needed stops the creation even for root, whom folder
    // permissions would not stop.
    testing_support::WriteFile(dir / "file", "");
    DataFolder folder(dir / "file" / "data", logging.Get("platform"));
    EXPECT_FALSE(folder.Writable());
    // Asked a second time so that the count of 1 below shows the report is not repeated.
    EXPECT_FALSE(folder.Writable());
    EXPECT_EQ(log->Count("data folder \"" + (dir / "file" / "data").string() + "\""), 1);

    DataFolder notAFolder(dir / "file", logging.Get("platform"));
    EXPECT_FALSE(notAFolder.Writable());
}

// Two owners of one folder would write each other's files over.
TEST_F(DataFolderTest, OneOwnerAtATime) {
    auto owner = std::make_unique<DataFolder>(dir.Path(), logging.Get("platform"));
    EXPECT_TRUE(owner->Writable());

    DataFolder second(dir.Path(), logging.Get("platform"));
    EXPECT_FALSE(second.Writable());
    EXPECT_EQ(log->Count("data folder \"" + dir.Path().string() + "\" is in use"), 1);
    EXPECT_EQ(second.File("prefs.json"), dir / "prefs.json") << "what is stored can still be read";
    EXPECT_EQ(second.WritableFile("prefs.json"), std::nullopt) << "but nothing may be written";
    EXPECT_EQ(owner->WritableFile("prefs.json"), dir / "prefs.json");
    EXPECT_EQ(owner->WritableFile("../prefs.json"), std::nullopt);

    // The lock must hold between processes as well as between two objects in one. The child
    // returns its finding as text, because an expectation that failed inside it would not reach
    // this process.
    std::string failure = testing::RunInChild([&]() -> std::string {
        DataFolder inChild(dir.Path(), logging.Get("platform"));
        return inChild.Writable() ? "another process took the folder" : "";
    });
    EXPECT_EQ(failure, "");

    // second is still alive here, so the next line also shows that an object refused the lock does
    // not keep others from taking it.
    owner.reset();
    EXPECT_TRUE(DataFolder(dir.Path(), logging.Get("platform")).Writable())
        << "the lock goes with its owner";
}

// Writes killed between their temporary and its rename leave it behind; the
// next owner removes them, and only them, before anything of its own writes.
TEST_F(DataFolderTest, TheOwnerRemovesWhatKilledWritesLeft) {
    testing_support::WriteFile(dir / "victim", "precious");
    // The cases mark the limit of the clean-up: ".tmp-" followed by sixteen lowercase hex digits
    // goes, while a shorter ending, uppercase digits or another word before the number stays.
    struct Case {
        const char* name;
        bool removed;
    } cases[] = {
        {"CACHED_OPEN_RESPONSE.tmp-00ff00ff00ff00ff", true},
        {"preferences.json.tmp-0123456789abcdef", true},
        {"notes.tmp-1", false},
        {"preferences.json.tmp-0123456789ABCDEF", false},
        {"preferences.json.corrupt-1", false},
    };
    auto leave = [&] {
        for (const Case& c : cases) testing_support::WriteFile(dir / c.name, "left");
        // This name fits the pattern but is a link: the link has to go and the file it points to
        // must survive.
        fs::create_symlink(dir / "victim", dir / "USER_DB_ID.tmp-aaaaaaaaaaaaaaaa");
    };
    auto owner = std::make_unique<DataFolder>(dir.Path(), logging.Get("platform"));
    // The files are left after the first owner is made, as its own start would already have
    // cleared them.
    leave();
    {
        DataFolder second(dir.Path(), logging.Get("platform"));
        for (const Case& c : cases) EXPECT_TRUE(fs::exists(dir / c.name)) << "not the owner's";
    }
    owner.reset();
    DataFolder next(dir.Path(), logging.Get("platform"));
    ASSERT_TRUE(next.Writable());
    for (const Case& c : cases) EXPECT_EQ(!fs::exists(dir / c.name), c.removed) << c.name;
    // symlink_status looks at the link itself, where a plain exists would follow it to the victim.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir / "USER_DB_ID.tmp-aaaaaaaaaaaaaaaa")));
    EXPECT_EQ(testing_support::ReadFile(dir / "victim"), "precious");
}

TEST_F(DataFolderTest, LinkPlantedAsTheLockFileIsNotFollowed) {
    testing_support::WriteFile(dir / "victim", "precious");
    // Opening the lock file through this link would reach the victim, so the folder has to be
    // refused instead.
    fs::create_symlink(dir / "victim", dir / ".lock");
    DataFolder folder(dir.Path(), logging.Get("platform"));
    EXPECT_FALSE(folder.Writable());
    EXPECT_TRUE(log->Contains("cannot be locked"));
    EXPECT_EQ(testing_support::ReadFile(dir / "victim"), "precious");
}

TEST_F(DataFolderTest, PathInALogLineStaysOnOneLine) {
    testing_support::WriteFile(dir / "file", "");
    DataFolder folder(dir / "file" / "two\nlines", logging.Get("platform"));
    // The newline in the folder name must appear as a backslash and an n, or one message would
    // look like two log entries.
    EXPECT_TRUE(log->Contains("file/two\\nlines\" cannot be created"));
    for (const auto& line : log->Lines()) EXPECT_EQ(line.text.find('\n'), std::string::npos);
}

TEST_F(DataFolderTest, FileNamesStayInsideTheFolder) {
    DataFolder folder(dir.Path(), logging.Get("platform"));
    struct Case {
        std::string name;
        std::optional<fs::path> path;
    };
    // What counts is where a name ends up once its dots are resolved: "a/../b" becomes "b" and is
    // accepted, "a/../../x" climbs out, and "a/.." arrives at the folder itself, which is no file.
    const std::vector<Case> cases = {
        {"prefs.json", dir / "prefs.json"},
        {"cache/open.json", dir / "cache" / "open.json"},
        {"a/../b", dir / "b"},
        {"./c", dir / "c"},
        {"../x", std::nullopt},
        {"a/../../x", std::nullopt},
        {"..", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"//x", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"a/..", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.name + "\"");
        // Cleared for each case, so the count below covers this name alone: one line when refused,
        // none when accepted.
        log->Clear();
        EXPECT_EQ(folder.File(c.name), c.path);
        EXPECT_EQ(log->Count("file name \"" + c.name + "\" does not stay inside"), c.path ? 0 : 1);
    }
}

}  // namespace
}  // namespace platform
