/*
 * Empties a data folder in two passes: the first checks every entry and collects those to delete,
 * the second deletes them. An unknown entry therefore stops the work before anything is gone.
 * Entries are recognised by name alone, against a fixed list extended with journal suffixes and
 * writers' leftovers, and the folder is held open throughout.
 */
#include "apps/nearmiss/play/FreshStart.h"

#include "apps/nearmiss/common/EmbeddedService.h"
#include "engine/Quote.h"
#include "game/services/analytics/VelmoraFiles.h"
#include "game/services/analytics/records/QueueData.h"
#include "platform/AtomicFile.h"
#include "platform/DataFolder.h"
#include "platform/desktop/HostPlatform.h"
#include "platform/desktop/SqliteDatabase.h"

#include <spdlog/sinks/null_sink.h>

#include <string_view>
#include <vector>

namespace cli {

namespace {

namespace fs = std::filesystem;

// A file the game starts to write must be added here as well; otherwise --fresh refuses every
// folder that contains it.
constexpr std::string_view kGameFiles[] = {
    platform::kPreferenceFile,       platform::kOutboxFile,
    platform::PushDeviceFile::kName, EmbeddedService::kDatabaseFile,
    VelmoraSDK::QUEUE_DATA_FILE,     VelmoraSDK::REMOTE_CONFIG_FILE,
    VelmoraSDK::USER_ID_FILE,        VelmoraSDK::CACHED_OPEN_RESPONSE_FILE,
    VelmoraSDK::OLD_USER_FILE,
};

bool Written(std::string_view name, std::string_view file) {
    return name == file || platform::IsLeftBeside(name, file);
}

// A file of ours, its database journals, or what its writers leave beside either.
bool GameFile(std::string_view name) {
    if (name.starts_with(platform::DataFolder::kProbePrefix)) return true;
    for (const std::string_view file : kGameFiles) {
        if (Written(name, file)) return true;
        // The journal suffixes are tried on every listed name, not just on the databases, so the
        // list need not say which files are databases.
        for (const std::string_view journal : platform::kSqliteJournalSuffixes) {
            if (Written(name, std::string(file) + std::string(journal))) return true;
        }
    }
    return false;
}

// Any name ending in ".key" stays, whatever comes before it.
bool Kept(std::string_view name) {
    return name == platform::DataFolder::kLockFile || name.ends_with(".key");
}

}  // namespace

bool EmptyGameFiles(const fs::path& dir, std::string& error) {
    std::error_code code;
    // A folder that does not exist is as good as new, and returning here avoids opening a
    // DataFolder on it.
    if (!fs::exists(dir, code)) return true;
    auto log =
        std::make_shared<spdlog::logger>("fresh", std::make_shared<spdlog::sinks::null_sink_mt>());
    // Kept until the function returns, so the folder stays held through both the check and the
    // removal.
    platform::DataFolder folder(dir, log);
    if (!folder.Writable()) {
        error = "--fresh: " + engine::Quote(dir.string()) +
                " is in use by another run, or cannot be written";
        return false;
    }
    std::vector<fs::path> ours;
    for (const auto& entry : fs::directory_iterator(dir, code)) {
        const std::string name = entry.path().filename().string();
        // A directory with a kept name, say "old.key", does not pass here and is refused by the
        // next test, as is any other subfolder.
        if (Kept(name) && entry.is_regular_file()) continue;
        if (!GameFile(name) || !entry.is_regular_file()) {
            error = "--fresh: " + engine::Quote(dir.string()) +
                    " holds what the game did not write (" + engine::Quote(name) +
                    "); refused, nothing removed";
            return false;
        }
        ours.push_back(entry.path());
    }
    // A folder that cannot be opened gives a loop of no rounds with the code set; without this
    // test it would pass for an empty one.
    if (code) {
        error = "--fresh: " + engine::Quote(dir.string()) + " cannot be listed: " + code.message();
        return false;
    }
    for (const fs::path& file : ours) {
        // The folder is asked for each file again just before its removal. Unlike the refusals
        // above, a failure here can come after some files are already gone.
        if (auto writable = folder.WritableFile(file.filename().string());
            !writable || !fs::remove(*writable, code)) {
            error =
                "--fresh: cannot remove " + engine::Quote(file.string()) + ": " + code.message();
            return false;
        }
    }
    return true;
}

}  // namespace cli
