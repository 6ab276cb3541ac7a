#include "platform/DataFolder.h"

#include "platform/QuotePath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace platform {

namespace {

// Permission bits say little (a root process ignores them, a read-only mount
// overrides them), so the folder is tried for real with a file of our own.
std::error_code ProbeWrite(const std::filesystem::path& folder) {
    std::filesystem::path probe = folder / (".write-probe-" + std::to_string(::getpid()));
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return {errno, std::generic_category()};
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

}  // namespace

DataFolder::DataFolder(std::filesystem::path path, std::shared_ptr<spdlog::logger> logger)
    : path_(std::move(path)) {
    std::error_code error;
    std::filesystem::create_directories(path_, error);
    if (!error && !std::filesystem::is_directory(path_, error)) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) {
        logger->error("data folder {} cannot be created ({}); files will not be kept",
                      QuotePath(path_), error.message());
        return;
    }
    if (auto probe = ProbeWrite(path_)) {
        logger->error("data folder {} is not writable ({}); files will not be kept",
                      QuotePath(path_), probe.message());
        return;
    }
    writable_ = true;
}

const std::filesystem::path& DataFolder::Path() const { return path_; }

bool DataFolder::Writable() const { return writable_; }

std::filesystem::path DataFolder::File(std::string_view name) const {
    // A rooted name would replace the folder in the join and escape it.
    return path_ / std::filesystem::path(name).relative_path();
}

}  // namespace platform
