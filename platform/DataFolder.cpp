#include "platform/DataFolder.h"

#include "engine/Quote.h"
#include "platform/AtomicFile.h"
#include "platform/QuotePath.h"

#include <fcntl.h>
#include <sys/file.h>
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
    std::filesystem::path probe = folder / DataFolder::kProbePrefix;
    probe += std::to_string(::getpid());
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return {errno, std::generic_category()};
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

// An advisory lock that belongs to the open file, not the process, so a second
// holder in the same process is refused too. Returns the descriptor, or -1
// with errno set.
int Lock(const std::filesystem::path& folder) {
    // Lives in the folder for good: removing it would let a newcomer lock a
    // fresh file while an owner still holds the old one.
    const std::filesystem::path file = folder / DataFolder::kLockFile;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

}  // namespace

DataFolder::DataFolder(std::filesystem::path path, std::shared_ptr<spdlog::logger> logger)
    : path_(std::move(path)), logger_(std::move(logger)) {
    std::error_code error;
    std::filesystem::create_directories(path_, error);
    if (!error && !std::filesystem::is_directory(path_, error)) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) {
        refusal_ = "cannot be created (" + error.message() + ")";
        logger_->error("data folder {} {}; files will not be kept", QuotePath(path_), refusal_);
        return;
    }
    lockFd_ = Lock(path_);
    if (lockFd_ < 0) {
        const int lockError = errno;
        const bool inUse = lockError == EWOULDBLOCK;
        refusal_ = inUse ? "is in use by another process"
                         : "cannot be locked (" + std::generic_category().message(lockError) + ")";
        logger_->log(inUse ? spdlog::level::warn : spdlog::level::err,
                     "data folder {} {}; running in memory: what is stored there is read, nothing "
                     "is written",
                     QuotePath(path_), refusal_);
        return;
    }
    // Only the owner probes: a second process leaves no trace in the folder.
    if (auto probe = ProbeWrite(path_)) {
        refusal_ = "is not writable (" + probe.message() + ")";
        logger_->error("data folder {} {}; files will not be kept", QuotePath(path_), refusal_);
        return;
    }
    writable_ = true;
    // No writer of ours is at work in the folder before its owner is.
    RemoveStaleTemporariesIn(path_);
}

DataFolder::~DataFolder() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

const std::filesystem::path& DataFolder::Path() const { return path_; }

bool DataFolder::Writable() const { return writable_; }

const std::string& DataFolder::Refusal() const { return refusal_; }

std::optional<std::filesystem::path> DataFolder::File(std::string_view name) const {
    const std::filesystem::path relative = std::filesystem::path(name).lexically_normal();
    // A rooted name would replace the folder in the join; what is left of the
    // name after ".." steps must still start inside the folder.
    if (relative.empty() || relative.has_root_path() || relative == "." ||
        *relative.begin() == "..") {
        logger_->error("data folder {}: file name {} does not stay inside the folder; refused",
                       QuotePath(path_), engine::Quote(name));
        return std::nullopt;
    }
    return path_ / relative;
}

std::optional<std::filesystem::path> DataFolder::WritableFile(std::string_view name) const {
    if (!writable_) return std::nullopt;
    return File(name);
}

}  // namespace platform
