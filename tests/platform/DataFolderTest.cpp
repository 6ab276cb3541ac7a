#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "platform/DataFolder.h"
#include "platform/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class DataFolderTest : public ::testing::Test {
protected:
    DataFolderTest() { logging.SetConsoleLevel(spdlog::level::off); }

    engine::Logging logging;
    std::shared_ptr<engine::LogCapture> log = logging.Capture();
    testing::TempDir dir;
};

TEST_F(DataFolderTest, MissingFolderIsCreated) {
    DataFolder folder(dir / "a" / "b", logging.Get("platform"));
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
    EXPECT_TRUE(folder.Writable());
    EXPECT_EQ(folder.File("prefs.json"), dir / "a" / "b" / "prefs.json");
    EXPECT_TRUE(fs::is_empty(dir / "a" / "b")) << "the write check leaves nothing behind";
    EXPECT_FALSE(log->Contains("data folder"));
}

TEST_F(DataFolderTest, FolderThatCannotBeCreatedIsReportedOnce) {
    testing::WriteFile(dir / "file", "");
    DataFolder folder(dir / "file" / "data", logging.Get("platform"));
    EXPECT_FALSE(folder.Writable());
    EXPECT_FALSE(folder.Writable());
    EXPECT_EQ(log->Count("data folder \"" + (dir / "file" / "data").string() + "\""), 1);

    DataFolder notAFolder(dir / "file", logging.Get("platform"));
    EXPECT_FALSE(notAFolder.Writable());
}

TEST_F(DataFolderTest, PathInALogLineStaysOnOneLine) {
    testing::WriteFile(dir / "file", "");
    DataFolder folder(dir / "file" / "two\nlines", logging.Get("platform"));
    EXPECT_TRUE(log->Contains("file/two\\nlines\" cannot be created"));
    for (const auto& line : log->Lines()) EXPECT_EQ(line.text.find('\n'), std::string::npos);
}

TEST_F(DataFolderTest, FileNamesStayInsideTheFolder) {
    DataFolder folder(dir.Path(), logging.Get("platform"));
    struct Case {
        std::string name;
        std::optional<fs::path> path;
    };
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
        log->Clear();
        EXPECT_EQ(folder.File(c.name), c.path);
        EXPECT_EQ(log->Count("file name \"" + c.name + "\" does not stay inside"), c.path ? 0 : 1);
    }
}

}  // namespace
}  // namespace platform
