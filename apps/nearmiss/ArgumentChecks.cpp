/*
 * Builds a CLI11 validator that accepts an argument only if all of it parses as an integer within
 * the bounds.
 */
#include "apps/nearmiss/ArgumentChecks.h"

#include "engine/Quote.h"

#include <charconv>
#include <string>

namespace cli {

CLI::Validator WholeNumberIn(long long min, long long max) {
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            long long value = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            // Parsing stops at the first character that is no digit, so "12x" leaves end short of
            // the text and is refused.
            if (error != std::errc() || end != text.data() + text.size() || value < min ||
                value > max) {
                return engine::Quote(text) + " is not a whole number from " + std::to_string(min) +
                       " to " + std::to_string(max);
            }
            // An empty string tells CLI11 that the argument is valid.
            return {};
        },
        "");
}

}  // namespace cli
