#pragma once

#include <spdlog/logger.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace platform {
class DataFolder;
}

namespace VelmoraSDK {

// The start-up's files in the data folder, each plain text.
inline constexpr std::string_view REMOTE_CONFIG_FILE = "VELMORA_REMOTE_CONFIG_DATA";
inline constexpr std::string_view USER_ID_FILE = "USER_DB_ID";
inline constexpr std::string_view CACHED_OPEN_RESPONSE_FILE = "CACHED_OPEN_RESPONSE";
// Left by an earlier generation of the SDK; only its existence counts.
inline constexpr std::string_view OLD_USER_FILE = "velmora.json";

// The cached settings and answer come from one answer of the service, which
// is never near this long; a longer file is no cache of ours.
inline constexpr std::size_t kMaxCachedFileBytes = 4 << 20;

// The SDK's own files in the world's data folder. Without a folder every file
// is missing and writes are skipped.
class VelmoraFiles {
public:
    VelmoraFiles(engine::Engine& world, spdlog::logger& log);

    bool Exists(std::string_view name) const;
    // The text; none when missing. A link is never followed: it, a file that
    // cannot be read and one longer than `maxBytes` are logged and moved
    // aside, so that they are not read again.
    std::optional<std::string> Read(std::string_view name, std::size_t maxBytes);
    // A file whose content is unusable, logged with why and moved aside.
    void SetAside(std::string_view name, std::string_view why);
    // Replaced whole through a temporary, so a kill leaves the old or the new text.
    void Write(std::string_view name, std::string_view text);

private:
    std::optional<std::filesystem::path> PathOf(std::string_view name) const;

    platform::DataFolder* folder_;
    spdlog::logger& log_;
};

}  // namespace VelmoraSDK
