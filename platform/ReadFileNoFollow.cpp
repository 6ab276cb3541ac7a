/*
 * Opens a path, checks what was opened and reads it up to a bound, sorting the outcome into text,
 * missing or a reason. The type check and the read use the one descriptor, so they concern the
 * same file even if the name is replaced meanwhile.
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

NoFollowRead ReadFileNoFollow(const std::filesystem::path& file,
                              std::optional<std::size_t> maxBytes) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) {
        const int error = errno;
        // ENOTDIR means a parent on the path is a plain file, which counts as missing too.
        if (error == ENOENT || error == ENOTDIR) return {std::nullopt, true, {}};
        return Failed(error == ELOOP ? "it is a symbolic link" : ErrorText(error));
    }
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0) return Failed(ErrorText(errno));
    if (!S_ISREG(status.st_mode)) return Failed("it is not a regular file");
    std::string text;
    // Without a bound, to the end: no text is longer than the most a string holds.
    const std::size_t limit = maxBytes.value_or(text.max_size() - 1);
    if (int error = fd.ReadUpTo(limit, text)) return Failed(ErrorText(error));
    // With a bound of 10, a longer file yields 11 bytes and is refused, while one of exactly 10
    // passes.
    if (text.size() > limit)
        return Failed("it holds more than " + std::to_string(limit) + " bytes");
    return {std::move(text), false, {}};
}

}  // namespace platform
