#pragma once

#include <spdlog/logger.h>

#include <filesystem>
#include <memory>
#include <string_view>

namespace platform {

// The application's private folder for files that survive restarts.
class DataFolder {
public:
    // Creates the folder when missing and checks once that files can be made in it.
    DataFolder(std::filesystem::path path, std::shared_ptr<spdlog::logger> logger);

    const std::filesystem::path& Path() const;
    bool Writable() const;
    std::filesystem::path File(std::string_view name) const;

private:
    std::filesystem::path path_;
    bool writable_ = false;
};

}  // namespace platform
