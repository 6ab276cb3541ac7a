/*
 * Checks that a secret is read from, or made in, a file of its own name inside the data folder,
 * and that a name or file breaking the rules yields no secret. Each test opens a DataFolder on a
 * fresh temporary folder, hands it to one or more stores and asks for secrets through the fixture,
 * which remembers each value it gets. After the test these values are searched for in the captured
 * log. Whether a store may make a secret depends on its DataFolder owning the folder, so the tests
 * control ownership by how long each DataFolder lives.
 */
#include "platform/desktop/FileSecretStore.h"

#include "engine/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <set>

namespace platform {
namespace {

namespace fs = std::filesystem;

class FileSecretStoreTest : public ::testing::Test {
protected:
    // Only the console goes quiet; the capture still receives the lines that the tests count.
    FileSecretStoreTest() { logging.SetConsoleLevel(spdlog::level::off); }

    // Whatever a test did, no line may carry a secret it saw.
    void TearDown() override {
        for (const engine::LogLine& line : log->Lines())
            for (const std::string& secret : seen)
                EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    }

    // Each call opens the folder anew, as another run would. While an earlier DataFolder is alive,
    // a later one can read but not make secrets, so stores that need equal rights must share one
    // pointer.
    std::shared_ptr<DataFolder> Folder() {
        return std::make_shared<DataFolder>(dir / "data", logging.Get("platform"));
    }
    // Tests ask through this helper and not the store itself, or TearDown would not know which
    // values to look for.
    std::optional<std::string> Secret(FileSecretStore& store, std::string_view name) {
        auto secret = store.Secret(name);
        if (secret) seen.insert(*secret);
        return secret;
    }
    // symlink_status does not follow links, so this is the mode of the entry itself.
    fs::perms Mode(const fs::path& file) { return fs::symlink_status(file).permissions(); }

    // Comes before log, whose initialiser needs it.
    engine::Logging logging;
    std::shared_ptr<engine::LogCapture> log = logging.Capture();
    testing_support::TempDir dir;
    std::set<std::string> seen;
};

TEST_F(FileSecretStoreTest, AMissingSecretIsMadeForItsOwnerOnly) {
    FileSecretStore store(Folder(), logging.Get("platform"));
    const auto secret = Secret(store, "GameSecret");
    ASSERT_TRUE(secret);
    // regex_match must cover the whole text, so a trailing line break would fail too.
    EXPECT_TRUE(std::regex_match(*secret, std::regex("[0-9a-f]{64}"))) << *secret;

    const fs::path file = dir / "data" / "GameSecret";
    EXPECT_EQ(testing_support::ReadFile(file), *secret);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_EQ(Mode(file), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(log->Count("made a development secret in \"" + file.string() + "\""), 1);

    EXPECT_EQ(Secret(store, "GameSecret"), secret);
    const auto other = Secret(store, "OtherSecret");
    ASSERT_TRUE(other);
    EXPECT_NE(other, secret);
    // One line for each of the two names; asking for GameSecret again read the file and made
    // nothing.
    EXPECT_EQ(log->Count("made a development secret"), 2);
}

TEST_F(FileSecretStoreTest, TheSecretOutlivesItsStore) {
    std::optional<std::string> first;
    {
        // The inner scope ends this DataFolder, which frees the folder for the next owner.
        auto folder = Folder();
        FileSecretStore one(folder, logging.Get("platform"));
        FileSecretStore two(folder, logging.Get("platform"));
        first = Secret(one, "GameSecret");
        ASSERT_TRUE(first);
        EXPECT_EQ(Secret(two, "GameSecret"), first);
    }
    // Stays alive to the end of the test, so the Folder() call for reader finds the folder already
    // owned.
    auto folder = Folder();
    FileSecretStore again(folder, logging.Get("platform"));
    EXPECT_EQ(Secret(again, "GameSecret"), first);

    // A second owner of the folder may read it, but makes nothing.
    FileSecretStore reader(Folder(), logging.Get("platform"));
    EXPECT_EQ(Secret(reader, "GameSecret"), first);
    EXPECT_EQ(Secret(reader, "Missing"), std::nullopt);
    EXPECT_TRUE(log->Contains("and the data folder is not writable; no secret"));
    EXPECT_FALSE(fs::exists(dir / "data" / "Missing"));
    EXPECT_EQ(log->Count("made a development secret"), 1);
}

TEST_F(FileSecretStoreTest, ASecretWrittenByHandIsReadWithoutItsLineBreak) {
    auto folder = Folder();
    testing_support::WriteFile(dir / "data" / "GameSecret", "hand-made secret\r\n");
    // Owner read alone (0400) is enough; a file need not be writable to be accepted.
    fs::permissions(dir / "data" / "GameSecret", fs::perms::owner_read);
    FileSecretStore store(folder, logging.Get("platform"));
    EXPECT_EQ(Secret(store, "GameSecret"), "hand-made secret");
}

TEST_F(FileSecretStoreTest, UnsafeFilesAreRefused) {
    auto folder = Folder();
    const fs::path data = dir / "data";
    testing_support::WriteFile(dir / "elsewhere", "planted secret");
    // Content and mode would pass, so Linked can be refused only for being a link.
    fs::permissions(dir / "elsewhere", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(dir / "elsewhere", data / "Linked");
    // Writing through this link would create "nowhere"; the last check proves that nobody did.
    fs::create_symlink(dir / "nowhere", data / "Dangling");
    fs::create_directory(data / "Folder");
    // Opening a pipe for reading normally blocks until a writer comes, so a store that opened it
    // plainly would hang here.
    ASSERT_EQ(::mkfifo((data / "Pipe").c_str(), 0600), 0);
    testing_support::WriteFile(data / "Shared", "shared secret");
    fs::permissions(data / "Shared", fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read | fs::perms::others_read);
    testing_support::WriteFile(data / "GroupWritable", "group secret");
    fs::permissions(data / "GroupWritable",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write);
    // Nothing is left once the line break is dropped, so this counts as empty.
    testing_support::WriteFile(data / "Empty", "\n");
    testing_support::WriteFile(data / "Huge", std::string(5000, 'a'));
    // Mode 0600 passes the check on other users, leaving the size as the only reason to refuse.
    for (const char* name : {"Empty", "Huge"})
        fs::permissions(data / name, fs::perms::owner_read | fs::perms::owner_write);

    struct Case {
        std::string name;
        std::string logged;
    };
    const Case cases[] = {
        {"Linked", "is a link; refused"},
        {"Dangling", "is a link; refused"},
        {"Folder", "is not a regular file; refused"},
        {"Pipe", "is not a regular file; refused"},
        {"Shared", "is open to other users (mode 0644); refused"},
        {"GroupWritable", "is open to other users (mode 0620); refused"},
        {"Empty", "is empty; no secret"},
        {"Huge", "is longer than 4096 bytes; refused"},
        {"../elsewhere", "does not stay inside the folder"},
        {"/etc/passwd", "does not stay inside the folder"},
    };
    FileSecretStore store(folder, logging.Get("platform"));
    for (const Case& c : cases) {
        // Each count of 1 must come from this case's lines alone.
        log->Clear();
        EXPECT_EQ(Secret(store, c.name), std::nullopt) << c.name;
        EXPECT_EQ(log->Count(c.logged), 1) << c.name;
    }
    EXPECT_EQ(testing_support::ReadFile(dir / "elsewhere"), "planted secret");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST_F(FileSecretStoreTest, WithoutADataFolderThereIsNoSecret) {
    FileSecretStore store(nullptr, logging.Get("platform"));
    EXPECT_EQ(Secret(store, "GameSecret"), std::nullopt);
    EXPECT_TRUE(log->Contains("no data folder, so no secret \"GameSecret\""));
}

}  // namespace
}  // namespace platform
