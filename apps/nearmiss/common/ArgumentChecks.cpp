/*
 * Checks command-line text before a command uses it. The validators answer CLI11 with an empty
 * string to accept or a one-line message to refuse, and leave the text itself as typed. The number
 * checks also require parsing to end exactly where the text does, so trailing characters are
 * refused.
 */
#include "apps/nearmiss/common/ArgumentChecks.h"

#include "engine/FloatFromChars.h"
#include "engine/Quote.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>

namespace cli {

std::optional<long long> WholeNumber(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use: "12x" yields 12 with end at the x,
    // which the second test refuses. Empty text and values too large for long long arrive as an
    // error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

CLI::Validator WholeNumberIn(long long min, long long max) {
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            const std::optional<long long> value = WholeNumber(text);
            if (!value || *value < min || *value > max) {
                return engine::Quote(text) + " is not a whole number from " + std::to_string(min) +
                       " to " + std::to_string(max);
            }
            return {};
        },
        "");
}

CLI::Validator SeedNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // An unsigned target makes from_chars refuse a minus sign, so "-1" is an error and
            // does not become 2^64 - 1.
            std::uint64_t value = 0;
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), value);
            if (error != std::errc() || end != text.data() + text.size())
                return engine::Quote(text) + " is not a whole number from 0 to " +
                       std::to_string(std::numeric_limits<std::uint64_t>::max());
            return {};
        },
        "");
}

CLI::Validator NumberIn(double min, double max) {
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            double value = 0;
            const auto [end, error] =
                engine::FloatFromChars(text.data(), text.data() + text.size(), value);
            // The comparisons are negated so that NaN, which fails both, is refused too.
            if (error != std::errc() || end != text.data() + text.size() || !(value >= min) ||
                !(value <= max)) {
                // A stream writes a bound of 0.5 as "0.5", where std::to_string would give
                // "0.500000".
                std::ostringstream bounds;
                bounds << " is not a number from " << min << " to " << max;
                return engine::Quote(text) + bounds.str();
            }
            return {};
        },
        "");
}

CLI::Validator FolderPath() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::error_code error;
            // The nearest part that exists decides: below it, folders can be made.
            for (std::filesystem::path part = text; !part.empty(); part = part.parent_path()) {
                const auto status = std::filesystem::status(part, error);
                if (status.type() == std::filesystem::file_type::not_found) {
                    // The parent of a root is the root itself, so without this stop a root that is
                    // not found would loop forever.
                    if (part == part.parent_path()) break;
                    continue;
                }
                if (status.type() == std::filesystem::file_type::directory) return {};
                // With a file at "a/b", the text "a/b" gets the first message. "a/b/c" is not
                // found, so the walk steps up to "a/b" and gives the second.
                return engine::Quote(text) + (part == text ? " is a file, not a folder"
                                                           : " lies under a file, not a folder");
            }
            // A relative path such as "new/logs" ends here when neither part exists, because the
            // parent of "new" is empty.
            return {};
        },
        "");
}

std::optional<std::string> AnalyticsAddress(std::string_view url, std::string& error) {
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        error = "--analytics: " + engine::Quote(std::string(url)) +
                " is not an http:// or https:// address";
        return std::nullopt;
    }
    while (url.ends_with('/')) url.remove_suffix(1);
    return std::string(url);
}

}  // namespace cli
