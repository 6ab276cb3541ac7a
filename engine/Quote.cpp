/*
 * Walks text one UTF-8 character at a time and either escapes it for a single line, replaces its
 * malformed bytes, or reports whether it is well formed. Every walk relies on the same character
 * check, which returns 0 for a malformed start. The callers then deal with exactly one byte and
 * try again at the next, so each walk always advances and picks up the next good character.
 */
#include "engine/Quote.h"

#include <cstdint>
#include <cstring>

namespace engine {

namespace {

// The length of the well-formed UTF-8 character at the start of `text`, or 0.
std::size_t CharacterLength(std::string_view text) {
    // The cast matters because char may be signed, and a negative value would fail the range tests
    // below. The text must not be empty, since the lead byte is read unchecked.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        // Reached by stray continuation bytes (0x80 to 0xBF), by 0xC0 and 0xC1, which could only
        // start overlong forms, and by anything above 0xF4.
        return 0;
    }
    // A character cut off by the end of the text is malformed; this check also keeps the reads
    // below in bounds.
    if (text.size() < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

// Always writes two digits, so 0x07 becomes \x07.
void AppendHex(std::string& out, std::uint8_t value) {
    constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[value >> 4];
    out += kDigits[value & 0xF];
}

// Appends one character escaped; returns how many bytes of `text` it used.
std::size_t AppendEscaped(std::string& out, std::string_view text) {
    const std::size_t length = CharacterLength(text);
    if (length == 0) {
        AppendHex(out, static_cast<std::uint8_t>(text[0]));
        return 1;
    }
    // Well-formed multi-byte characters pass through unescaped.
    if (length > 1) {
        out.append(text.substr(0, length));
        return length;
    }
    const char c = text[0];
    switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (static_cast<std::uint8_t>(c) < 0x20 || c == 0x7F)
                AppendHex(out, static_cast<std::uint8_t>(c));
            else
                out += c;
    }
    return 1;
}

}  // namespace

std::string EscapeControl(std::string_view text) {
    std::string out;
    // Escaping never shortens text, so this is a lower bound.
    out.reserve(text.size());
    while (!text.empty()) text.remove_prefix(AppendEscaped(out, text));
    return out;
}

std::string Quote(std::string_view text, std::size_t limit) {
    std::string out = "\"";
    std::size_t characters = 0;
    // The limit counts characters of the input, not of the output: an escape such as \x07 counts
    // once. With limit 4, abcdef gives "abcd"... (2 more bytes).
    while (!text.empty() && characters < limit) {
        text.remove_prefix(AppendEscaped(out, text));
        ++characters;
    }
    out += '"';
    if (!text.empty()) out += "... (" + std::to_string(text.size()) + " more bytes)";
    return out;
}

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = CharacterLength(text);
        if (length == 0) {
            // U+FFFD in UTF-8, once per bad byte: a text ending in the cut-off pair E2 82 gets
            // two.
            out += "\xEF\xBF\xBD";
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return out;
}

bool IsValidUtf8(std::string_view text) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint64_t chunk = 0;
        if (text.size() - i >= sizeof chunk) {
            // Copying with memcpy allows any alignment, and the mask test gives the same answer in
            // either byte order.
            std::memcpy(&chunk, text.data() + i, sizeof chunk);
            if ((chunk & kHighBits) == 0) {
                i += sizeof chunk;
                continue;
            }
        }
        // Handles one character, ASCII or not, then the loop tries eight bytes again.
        const std::size_t length = CharacterLength(text.substr(i));
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace engine
