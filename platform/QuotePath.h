#pragma once

#include <filesystem>
#include <string>

namespace platform {

// A file path in a log line, quoted as outside text but never cut: a cut path
// names no file.
std::string QuotePath(const std::filesystem::path& path);

}  // namespace platform
