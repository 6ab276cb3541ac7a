/*
 * Reads a settings file into a JSON document and words the reasons why a time, a text or a list
 * goes past the shared limits. The checks return an empty string when the value fits, so that
 * callers can test the result and pass it on as the error.
 */
#include "platform/simulated/SettingsFile.h"

#include "engine/ParseJson.h"
#include "platform/ReadFileNoFollow.h"

#include <system_error>

namespace platform {

std::optional<nlohmann::json> ReadSettingsDocument(const std::filesystem::path& file,
                                                   std::string& error) {
    const std::string name = engine::Quote(file.string());
    // The user named the file, so a link is theirs: what it leads to is read.
    std::error_code failed;
    // Resolves every link first, so that the read below, which follows none, gets a plain path. It
    // fails for a missing file, and the system's message then becomes the reason.
    const std::filesystem::path target = std::filesystem::canonical(file, failed);
    NoFollowRead read;
    if (failed)
        read.failure = failed.message();
    else
        read = ReadFileNoFollow(target, kMaxSettingsFileBytes);
    if (!read.text) {
        error = fmt::format("cannot read {}: {}", name,
                            read.missing ? "there is no such file" : read.failure);
        return std::nullopt;
    }
    engine::ParsedJson parsed = engine::ParseJson(*read.text);
    // On success error is left untouched; the returned document is what tells the two cases apart.
    if (!parsed.document) error = fmt::format("{}: {}", name, parsed.errorWithoutText);
    return std::move(parsed.document);
}

std::string TimeProblem(std::string_view name, double seconds) {
    // Written so that NaN fails too.
    if (seconds >= 0 && seconds <= kMaxSettingsSeconds) return {};
    return fmt::format("{} is {}, not a time of 0 to {} s", name, seconds, kMaxSettingsSeconds);
}

std::string TextProblem(std::string_view name, std::string_view text) {
    // Counts bytes, not characters: 128 two-byte letters are the most that fit.
    if (text.size() <= kMaxSettingsTextBytes) return {};
    return fmt::format("{} is longer than {} bytes", name, kMaxSettingsTextBytes);
}

std::string ListProblem(std::string_view name, std::size_t length) {
    if (length <= kMaxSettingsListLength) return {};
    return fmt::format("{} holds {} items, more than {}", name, length, kMaxSettingsListLength);
}

}  // namespace platform
