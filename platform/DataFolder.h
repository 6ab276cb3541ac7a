#pragma once

#include <spdlog/logger.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {

// The application's private folder for files that survive restarts.
class DataFolder {
public:
    // Creates the folder when missing and checks once that files can be made in it.
    DataFolder(std::filesystem::path path, std::shared_ptr<spdlog::logger> logger);

    const std::filesystem::path& Path() const;
    bool Writable() const;
    // The path of a file in the folder; none, and a log line, for a name that
    // would leave it (absolute, or climbing out with "..").
    std::optional<std::filesystem::path> File(std::string_view name) const;

private:
    std::filesystem::path path_;
    std::shared_ptr<spdlog::logger> logger_;
    bool writable_ = false;
};

}  // namespace platform
