#include "game/services/analytics/VelmoraFiles.h"

#include "engine/Engine.h"
#include "engine/Quote.h"
#include "engine/ServiceRegistry.h"
#include "platform/AtomicFile.h"
#include "platform/DataFolder.h"
#include "platform/ReadFileNoFollow.h"

#include <cstring>
#include <utility>

namespace VelmoraSDK {

VelmoraFiles::VelmoraFiles(engine::Engine& world, spdlog::logger& log)
    : folder_(world.Services().Find<platform::DataFolder>()), log_(log) {}

std::optional<std::filesystem::path> VelmoraFiles::PathOf(std::string_view name) const {
    if (!folder_) return std::nullopt;
    return folder_->File(name);
}

bool VelmoraFiles::Exists(std::string_view name) const {
    auto file = PathOf(name);
    std::error_code ignored;
    // The error_code overload keeps a failed lookup from throwing; it counts as not existing.
    return file && std::filesystem::exists(*file, ignored);
}

std::optional<std::string> VelmoraFiles::Read(std::string_view name, std::size_t maxBytes) {
    auto file = PathOf(name);
    if (!file) return std::nullopt;
    platform::NoFollowRead read = platform::ReadFileNoFollow(*file, maxBytes);
    if (!read.text && !read.missing) SetAside(name, read.failure);
    return std::move(read.text);
}

void VelmoraFiles::SetAside(std::string_view name, std::string_view why) {
    if (!PathOf(name)) return;
    // Moving needs a writable path, which may be absent even when the file can be read; then it
    // stays in place and is only logged.
    const auto file = folder_->WritableFile(name);
    if (!file) {
        log_.error("{} cannot be used ({}); it is treated as missing", engine::Quote(name), why);
        return;
    }
    const platform::MovedAside moved = platform::MoveAside(*file, "unreadable");
    if (moved.to) {
        log_.error("{} cannot be used ({}); moved it to {} and treated it as missing",
                   engine::Quote(name), why, engine::Quote(moved.to->filename().string()));
    } else {
        log_.error(
            "{} cannot be used ({}) and cannot be moved aside ({}); it is treated as missing",
            engine::Quote(name), why, std::strerror(moved.error));
    }
}

void VelmoraFiles::Write(std::string_view name, std::string_view text) {
    const auto file = folder_ ? folder_->WritableFile(name) : std::nullopt;
    if (!file) return;
    if (auto failure = platform::WriteFileAtomically(*file, text)) {
        log_.error("{} cannot be written ({}: {}); it keeps its earlier text", engine::Quote(name),
                   failure->step, std::strerror(failure->error));
    }
}

}  // namespace VelmoraSDK
