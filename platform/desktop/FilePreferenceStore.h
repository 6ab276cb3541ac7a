#pragma once

#include <spdlog/logger.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/DataFolder.h"
#include "platform/PreferenceStore.h"
#include "platform/simulated/MemoryPreferenceStore.h"

namespace platform {

struct FilePreferenceStoreOptions {
    // Seconds of real time between two writes; changes in between are coalesced.
    double writeInterval = 1.0;
    // The data folder the file is in, kept (and so its lock held) as long as
    // the store lives. When the folder is not Writable() the store runs in
    // memory: it loads the file as usual (good entries in, bad ones logged)
    // but never creates, replaces, moves or removes anything there, so a file
    // with bad entries stays where it is; changes are read back for this run
    // and lost at exit, Tick and Flush write nothing and Dirty() stays true.
    std::shared_ptr<const DataFolder> folder;
};

// The desktop preference store: a JSON file replaced atomically, so a kill at
// any moment leaves the last completed write on disk. It never reads a clock:
// the host passes real time to Tick and calls Flush on focus loss and quit.
class FilePreferenceStore : public PreferenceStore {
public:
    using Options = FilePreferenceStoreOptions;

    FilePreferenceStore(std::filesystem::path file, std::shared_ptr<spdlog::logger> logger,
                        Options options = {});
    // Writes what is still pending, so a normal shutdown loses nothing.
    ~FilePreferenceStore() override;

    FilePreferenceStore(const FilePreferenceStore&) = delete;
    FilePreferenceStore& operator=(const FilePreferenceStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;

    // Writes when there are changes and the write interval has passed since the last write.
    void Tick(double realSeconds);
    // Writes at once when there are changes.
    void Flush();

    bool Dirty() const;
    // False when the file on disk could not be read or moved aside, or the
    // data folder is not writable: the file is then never written over and
    // the values live in memory only.
    bool Persistent() const;
    const std::filesystem::path& Path() const;

private:
    void Load();
    // `start` says what the store starts from, e.g. "from defaults".
    void SetAsideCorruptFile(std::string_view reason, std::string_view start);
    void Write();
    void LogFailureOnce(const std::string& kind, const std::string& message);

    std::filesystem::path file_;
    std::shared_ptr<spdlog::logger> logger_;
    Options options_;
    MemoryPreferenceStore values_;
    bool dirty_ = false;
    bool persistent_ = true;
    double now_ = 0.0;
    std::optional<double> lastWrite_;
    std::set<std::string> loggedFailures_;
};

}  // namespace platform
