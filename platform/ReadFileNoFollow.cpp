/*
 * Reads a whole regular file through one descriptor, telling an absent file apart from a failed
 * read.
 */
#include "platform/ReadFileNoFollow.h"

#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace platform {

namespace {

NoFollowRead Failed(std::string why) { return {std::nullopt, false, std::move(why)}; }

std::string ErrorText(int error) { return std::generic_category().message(error); }

}  // namespace

NoFollowRead ReadFileNoFollow(const std::filesystem::path& file) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the type check
    // below. O_NOFOLLOW refuses a link only in the last path component.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return {std::nullopt, true, {}};
        return Failed(error == ELOOP ? "it is a symbolic link" : ErrorText(error));
    }
    struct stat status {};
    // Asks about the open descriptor, not the path, which could name another file by now.
    if (::fstat(fd.Get(), &status) != 0) return Failed(ErrorText(errno));
    if (!S_ISREG(status.st_mode)) return Failed("it is not a regular file");
    std::string text;
    // To the end: no text is longer than the most a string holds.
    if (int error = fd.ReadUpTo(text.max_size() - 1, text)) return Failed(ErrorText(error));
    return {std::move(text), false, {}};
}

}  // namespace platform
