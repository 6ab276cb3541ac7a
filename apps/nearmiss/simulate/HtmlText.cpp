/*
 * Turns outside text and computed numbers into strings a report page can hold. Both functions are
 * pure and depend on neither the locale nor each other.
 */
#include "apps/nearmiss/simulate/HtmlText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace cli {

std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A single pass, so the ampersand of an entity just written is not escaped again. Bytes of
    // multi-byte UTF-8 characters go through unchanged.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                // Control characters would make the page invalid, so they show as spaces.
                out += (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') ? ' ' : c;
        }
    }
    return out;
}

std::string FigureText(double value) {
    if (!std::isfinite(value)) return "no data";
    std::array<char, 64> buffer{};
    const double magnitude = std::fabs(value);
    // to_chars ignores the locale, which printf and streams would not.
    if (std::trunc(value) == value && magnitude < 1e15) {
        // Whole values below 1e15 fit a 64-bit integer exactly, so the cast loses nothing.
        auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                    static_cast<std::int64_t>(value));
        std::string text(buffer.data(), result.ptr);
        return text == "-0" ? "0" : text;
    }
    // The power of ten of the leading digit: 12.5 gives 1, 0.01234 gives -2.
    const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    if (exponent < -6 || exponent >= 15) {
        auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::scientific, 3);
        return std::string(buffer.data(), result.ptr);
    }
    // Four significant digits: 0.01234 gets 3 + 2 = 5 decimals, 1234.6 gets none and becomes
    // "1235".
    const int decimals = exponent >= 3 ? 0 : 3 - exponent;
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                std::chars_format::fixed, decimals);
    std::string text(buffer.data(), result.ptr);
    // Zeros are trimmed only behind a point, or "1230" would lose one. 9.99996 becomes "10.000",
    // then "10.", then "10".
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

}  // namespace cli
