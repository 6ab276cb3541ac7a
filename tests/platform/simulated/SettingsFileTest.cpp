#include "platform/simulated/SettingsFile.h"

#include "engine/Quote.h"
#include "support/TempDir.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

// What a settings file the user names may be: only a regular file within the
// bound is read, a link is followed to it, and no line quotes what it holds.
TEST(SettingsFileTest, OnlyARegularFileWithinTheBoundIsReadAndNoneIsQuoted) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir / "plain.json", R"({"a": 1})");
    fs::create_symlink(dir / "plain.json", dir / "link.json");
    // Padded with spaces, which JSON allows, to the bound and one byte past it.
    const std::string padded = R"({"SECRET": 1})";
    testing_support::WriteFile(dir / "longest.json",
                               padded + std::string(kMaxSettingsFileBytes - padded.size(), ' '));
    testing_support::WriteFile(
        dir / "longer.json", padded + std::string(kMaxSettingsFileBytes + 1 - padded.size(), ' '));
    testing_support::WriteFile(dir / "broken.json", R"({"SECRET": SECRET})");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero");
    struct Case {
        fs::path file;
        bool read;
        std::string error;  // after the quoted name
    };
    const Case cases[] = {
        {dir / "plain.json", true, ""},
        {dir / "link.json", true, ""},
        {dir / "longest.json", true, ""},
        {dir / "longer.json", false, ": it holds more than 1048576 bytes"},
        {dir / "broken.json", false,
         ": syntax error at byte 12 (while parsing value - invalid literal)"},
        {dir / "absent.json", false, ": No such file or directory"},
        {dir / "folder", false, ": it is not a regular file"},
        // Opened without blocking, so no writer is waited for.
        {dir / "pipe", false, ": it is not a regular file"},
        // Endless: refused before a byte is read.
        {dir / "zero", false, ": it is not a regular file"},
        {"/dev/zero", false, ": it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        std::string error;
        const std::optional<nlohmann::json> document = ReadSettingsDocument(c.file, error);
        EXPECT_EQ(document.has_value(), c.read);
        if (c.read) continue;
        const std::string name = engine::Quote(c.file.string());
        EXPECT_EQ(error, c.file.filename() == "broken.json" ? name + c.error
                                                            : "cannot read " + name + c.error);
        EXPECT_EQ(error.find("SECRET"), std::string::npos);
    }
}

}  // namespace
}  // namespace platform
