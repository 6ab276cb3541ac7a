/*
 * Checks that a read which follows no symbolic link hands back text for regular files alone, and
 * that a path with nothing there is told apart from one that is present but refused. Each table
 * row names one path in a fresh temporary directory, and the result's text, missing flag and
 * failure are compared together, so a row pins down all three. The second test adds a byte limit.
 */
#include "platform/ReadFileNoFollow.h"
#include "support/TempDir.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(ReadFileNoFollowTest, OnlyARegularFileIsReadAndALinkIsNeverFollowed) {
    testing_support::TempDir dir;
    // The last two bytes are 0x01 and 0xff, so a read that drops control bytes or changes bytes
    // past ASCII does not compare equal.
    testing_support::WriteFile(dir / "plain", "text\n\x01\xff");
    testing_support::WriteFile(dir / "empty", "");
    testing_support::WriteFile(dir / "target", "secret");
    fs::create_symlink(dir / "target", dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        // nullopt means nothing was read. The empty file expects an empty string instead, so the
        // two results stay distinct.
        std::optional<std::string> text;
        bool missing;
        std::string failure;
    };
    const Case cases[] = {
        {"plain", "text\n\x01\xff", false, ""},
        {"empty", "", false, ""},
        {"absent", std::nullopt, true, ""},
        {"absent/below", std::nullopt, true, ""},
        {"plain/below", std::nullopt, true, ""},
        {"link", std::nullopt, false, "it is a symbolic link"},
        {"dangling", std::nullopt, false, "it is a symbolic link"},
        {"folder", std::nullopt, false, "it is not a regular file"},
        // Opened without blocking, so no writer is waited for.
        {"pipe", std::nullopt, false, "it is not a regular file"},
    };
    for (const Case& c : cases) {
        const platform::NoFollowRead read = platform::ReadFileNoFollow(dir / c.name);
        EXPECT_EQ(read.text, c.text) << c.name;
        EXPECT_EQ(read.missing, c.missing) << c.name;
        EXPECT_EQ(read.failure, c.failure) << c.name;
    }
    EXPECT_EQ(testing_support::ReadFile(dir / "target"), "secret");
}

TEST(ReadFileNoFollowTest, AFileLongerThanTheBoundIsRefused) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir / "four", "abcd");
    struct Case {
        std::size_t maxBytes;
        std::optional<std::string> text;
        std::string failure;
    };
    // The limit is inclusive: four bytes pass at 4 and are refused at 3. Zero is a real limit too,
    // not a way to ask for no limit.
    for (const Case& c : {Case{4, "abcd", ""}, Case{3, std::nullopt, "it holds more than 3 bytes"},
                          Case{0, std::nullopt, "it holds more than 0 bytes"}}) {
        const platform::NoFollowRead read = platform::ReadFileNoFollow(dir / "four", c.maxBytes);
        EXPECT_EQ(read.text, c.text) << c.maxBytes;
        EXPECT_FALSE(read.missing) << c.maxBytes;
        EXPECT_EQ(read.failure, c.failure) << c.maxBytes;
    }
}

}  // namespace
