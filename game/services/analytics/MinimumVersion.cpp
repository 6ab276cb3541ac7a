/*
 * Decides whether one dotted version is older than another. Each text loses its "_internal" marks,
 * is split at the dots into integers, and the two lists are compared from the left until a pair
 * differs. Bad input never fails: it counts as 0.
 */
#include "game/services/analytics/MinimumVersion.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace VelmoraSDK {

namespace {

std::string WithoutInternal(std::string_view version) {
    std::string text(version);
    constexpr std::string_view kMark = "_internal";
    // Searches from the beginning after each removal, so a mark formed by joining the text around
    // an erased one goes too.
    for (auto at = text.find(kMark); at != std::string::npos; at = text.find(kMark))
        text.erase(at, kMark.size());
    return text;
}

// A piece as an integer in any number style the invariant culture reads:
// surrounding blanks, a sign, group commas; 0 when it is none.
std::int64_t Piece(std::string_view piece) {
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!piece.empty() && blank(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && blank(piece.back())) piece.remove_suffix(1);
    bool negative = false;
    if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
        negative = piece.front() == '-';
        piece.remove_prefix(1);
    }
    if (piece.empty() || !std::isdigit(static_cast<unsigned char>(piece.front()))) return 0;
    std::int64_t value = 0;
    for (char c : piece) {
        if (c == ',') continue;
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        // Tests before multiplying, so `value` stays within 32 bits: 2147483647 is accepted, while
        // 2147483648 makes the whole piece 0.
        if (value > (std::numeric_limits<std::int32_t>::max() - (c - '0')) / 10) return 0;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

std::vector<std::int64_t> Pieces(std::string_view version) {
    std::vector<std::int64_t> pieces;
    const std::string text = WithoutInternal(version);
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        // For the last piece `dot` is npos and the length is huge; substr cuts it to what is left.
        // A trailing dot adds an empty piece, read as 0.
        pieces.push_back(Piece(std::string_view(text).substr(start, dot - start)));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return pieces;
}

}  // namespace

bool NeedsUpdate(std::string_view appVersion, std::string_view minimum) {
    if (appVersion.empty() || minimum.empty()) return false;
    const auto app = Pieces(appVersion), least = Pieces(minimum);
    for (std::size_t i = 0; i < std::max(app.size(), least.size()); ++i) {
        // Padding with 0 makes "1.2" equal to "1.2.0" but lower than "1.2.1".
        const std::int64_t a = i < app.size() ? app[i] : 0;
        const std::int64_t m = i < least.size() ? least[i] : 0;
        if (a != m) return a < m;
    }
    return false;
}

}  // namespace VelmoraSDK
