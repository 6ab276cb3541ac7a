/*
 * Owns one POSIX descriptor and turns the raw calls on it into results that carry errno, retrying
 * reads and writes that a signal interrupts.
 */
#include "platform/FileDescriptor.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::WriteAll(std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd_, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write may take only part: of 10 bytes with 4 written, 6 remain for the next turn.
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int FileDescriptor::ReadUpTo(std::size_t limit, std::string& content) {
    content.clear();
    char buffer[4096];
    while (content.size() <= limit) {
        const ssize_t got = ::read(fd_, buffer, sizeof(buffer));
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    // Whole blocks can overshoot: with limit 10, a 50-byte file is cut to 11 bytes, one past the
    // limit.
    if (content.size() > limit + 1) content.resize(limit + 1);
    return 0;
}

int FileDescriptor::Sync() { return ::fsync(fd_) == 0 ? 0 : errno; }

int FileDescriptor::Close() {
    const int result = ::close(fd_);
    // Forgotten even when closing fails, so the destructor cannot close a reused number.
    fd_ = -1;
    return result == 0 ? 0 : errno;
}

}  // namespace platform
