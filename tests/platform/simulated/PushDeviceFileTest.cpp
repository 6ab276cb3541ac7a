/*
 * Checks that a push device survives a save and a load, and that a file which cannot hold one
 * yields no device. A PushDeviceFile works through the DataFolder it is given: Load answers
 * nullopt when nothing usable is kept, and Save writes the device. Two DataFolders over one
 * directory play two processes, where the first made owns the files and the later one leaves them
 * as they are.
 */
#include "platform/simulated/PushDeviceFile.h"

#include "engine/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

struct PushDeviceFileTest : ::testing::Test {
    PushDeviceFileTest() { logging.SetConsoleLevel(spdlog::level::off); }

    // Makes a new DataFolder over the same directory on every call, so a second call while the
    // first folder is still alive gives the second process.
    std::shared_ptr<DataFolder> Folder() {
        return std::make_shared<DataFolder>(dir.Path(), logging.Get("platform"));
    }
    fs::path Kept() const { return dir / PushDeviceFile::kName; }

    testing_support::TempDir dir;
    engine::Logging logging;
    // Made from logging, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    std::shared_ptr<engine::LogCapture> log = logging.Capture();
};

TEST_F(PushDeviceFileTest, WhatIsSavedLoadsBackAndNothingKeptIsNoDevice) {
    auto folder = Folder();
    PushDeviceFile file(folder, logging.Get("push"));
    EXPECT_EQ(file.Load(), std::nullopt);
    const PushDevice device{PushPermission::Denied, "3f2b8c1e-6d4a-4e9b-a7c5-0e1d2f3a4b5c"};
    file.Save(device);
    // Loaded through a second PushDeviceFile, so the device cannot come from the memory of the
    // object that saved it.
    EXPECT_EQ(PushDeviceFile(folder, logging.Get("push")).Load(), device);
    EXPECT_TRUE(log->Lines().empty());
}

// What cannot be a kept device is moved aside, so that nothing stored is
// lost, and the device starts as one never asked; a second process leaves it
// where it is and writes nothing over it.
TEST_F(PushDeviceFileTest, AFileThatCannotBeUsedIsSetAsideOrLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"not JSON", [](const fs::path& f) { WriteFile(f, "{\"permission\": 2,"); }},
        {"another shape", [](const fs::path& f) { WriteFile(f, "[2]"); }},
        {"no id", [](const fs::path& f) { WriteFile(f, R"({"permission": 2})"); }},
        {"a permission past 4",
         [](const fs::path& f) { WriteFile(f, R"({"permission": 5, "user_id": ""})"); }},
        {"a fractional permission",
         [](const fs::path& f) { WriteFile(f, R"({"permission": 2.5, "user_id": ""})"); }},
        {"an id that is no text",
         [](const fs::path& f) { WriteFile(f, R"({"permission": 2, "user_id": 7})"); }},
        {"an id no push service gives",
         [](const fs::path& f) {
             // 65 letters are refused, while the 36 characters of the id in the test above are
             // kept.
             WriteFile(f, R"({"permission": 2, "user_id": ")" + std::string(65, 'a') + "\"}");
         }},
        {"too long",
         [](const fs::path& f) {
             WriteFile(f, R"({"permission": 2, "user_id": ")" + std::string(5000, 'a') + "\"}");
         }},
        {"a folder", [](const fs::path& f) { fs::create_directories(f); }},
        {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool owner : {false, true}) {
            SCOPED_TRACE(owner ? "owner" : "second process");
            // Starts from an empty directory, or a file set aside by an earlier case would already
            // hold the name ending in .corrupt-1.
            fs::remove_all(dir.Path());
            fs::create_directories(dir.Path());
            auto folder = Folder();
            // Has to be made after folder and while folder lives, as that order decides which one
            // is the owner.
            auto other = owner ? nullptr : Folder();
            c.make(Kept());
            // Drops what making the folders may have logged, so that the count below covers the
            // load alone.
            log->Clear();
            PushDeviceFile file(owner ? folder : other, logging.Get("push"));
            EXPECT_EQ(file.Load(), std::nullopt);
            EXPECT_EQ(log->Count("push device file"), 1);
            const fs::path aside = Kept().string() + ".corrupt-1";
            EXPECT_EQ(fs::exists(aside), owner);
            EXPECT_EQ(fs::exists(Kept()), !owner);
            file.Save({PushPermission::Authorized, "id"});
            // The owner starts a new file; a second process changes nothing.
            EXPECT_EQ(
                fs::is_regular_file(Kept()) && ReadFile(Kept()).find("\"id\"") != std::string::npos,
                owner);
        }
    }
}

}  // namespace
}  // namespace platform
