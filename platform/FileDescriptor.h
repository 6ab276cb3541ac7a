#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// An open file, closed when this goes. The calls answer 0 or the errno of
// what failed, for log lines that say why.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }

    // Writes all of it, however many calls the system takes.
    int WriteAll(std::string_view content);
    // Reads to the end, or to `limit` bytes and one more, so that the caller
    // can tell a longer file.
    int ReadUpTo(std::size_t limit, std::string& content);
    // Waits until what was written is on the disk.
    int Sync();
    // Closing reports the last deferred write error on some file systems.
    int Close();

private:
    int fd_;
};

}  // namespace platform
