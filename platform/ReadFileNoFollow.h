#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// What reading a file without following a link found.
struct NoFollowRead {
    // The whole text, when the name is a regular file that could be read.
    std::optional<std::string> text;
    // No file by that name (or no folder on the way to it).
    bool missing = false;
    // Otherwise why it was not read, quoting none of it: a symbolic link, not
    // a regular file, longer than the most asked for, or the system's reason.
    std::string failure;
};

// Opens the name itself, never what a symbolic link there points at, and
// without blocking, so that a pipe planted under the name cannot hold the
// game; reads it only when it is a regular file, and then no more than
// `maxBytes` and one byte over, so that a huge file is refused, not held.
NoFollowRead ReadFileNoFollow(const std::filesystem::path& file,
                              std::optional<std::size_t> maxBytes = std::nullopt);

}  // namespace platform
