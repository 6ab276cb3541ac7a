#pragma once

#include <spdlog/logger.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The application's private folder for files that survive restarts. One
// process at a time owns it, through a lock held for the object's life: two
// writers sharing its files would undo each other's writes. Every writer asks
// for its path through WritableFile, so a process without the lock changes
// nothing there. The owner removes, at the start, the temporaries of writes
// that a killed process left.
class DataFolder {
public:
    // Creates the folder when missing, takes its lock without waiting and
    // then checks once that files can be made in it. What keeps it from
    // being written is logged here, once.
    DataFolder(std::filesystem::path path, std::shared_ptr<spdlog::logger> logger);
    ~DataFolder();

    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    const std::filesystem::path& Path() const;
    // False when files cannot be made in the folder or another owner holds
    // it: what is stored there may be read, but nothing may be written.
    bool Writable() const;
    // Why not, as the log line says it after the folder's name ("is in use
    // by another process", "is not writable (...)"); empty while Writable().
    const std::string& Refusal() const;
    // The path of a file in the folder, to read; none, and a log line, for a
    // name that would leave it (absolute, or climbing out with "..").
    std::optional<std::filesystem::path> File(std::string_view name) const;
    // The same path to create, replace, move or remove the file; none while
    // the folder is not Writable().
    std::optional<std::filesystem::path> WritableFile(std::string_view name) const;

    // The files the folder itself keeps there: its lock, and the probe a
    // killed process may leave.
    static constexpr std::string_view kLockFile = ".lock";
    static constexpr std::string_view kProbePrefix = ".write-probe-";

private:
    std::filesystem::path path_;
    std::shared_ptr<spdlog::logger> logger_;
    bool writable_ = false;
    std::string refusal_;
    int lockFd_ = -1;
};

}  // namespace platform
