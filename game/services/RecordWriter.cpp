#include "game/services/RecordWriter.h"

#include "engine/Quote.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace VelmoraSDK {

namespace {
rapidjson::SizeType Length(std::string_view text) {
    return static_cast<rapidjson::SizeType>(text.size());
}

// The letter after the backslash for each byte that JSON text must escape;
// 'u' for the control characters without a short form, 0 for the rest.
constexpr std::array<char, 256> kEscapes = [] {
    std::array<char, 256> escapes{};
    for (int c = 0; c < 0x20; ++c) escapes[c] = 'u';
    escapes['"'] = '"';
    escapes['\\'] = '\\';
    escapes['\b'] = 'b';
    escapes['\f'] = 'f';
    escapes['\n'] = 'n';
    escapes['\r'] = 'r';
    escapes['\t'] = 't';
    return escapes;
}();

// Whether any of the eight bytes is a control character, a quote or a
// backslash. The word tricks can misname which byte, never whether one is.
bool AnyNeedsEscape(std::uint64_t chunk) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    auto zeroByte = [&](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    const std::uint64_t control = (chunk - kOnes * 0x20) & ~chunk & kHigh;
    return (control | zeroByte(chunk ^ (kOnes * '"')) | zeroByte(chunk ^ (kOnes * '\\'))) != 0;
}

// `text` as a JSON string at `out`, which has room for six bytes per byte and
// two: escaped as the streaming writer escapes, but runs that need nothing are
// copied whole, which matters for a record inside an envelope. Returns the end.
char* WriteQuoted(char* out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    *out++ = '"';
    std::size_t run = 0;
    std::size_t i = 0;
    auto flush = [&] {
        std::memcpy(out, text.data() + run, i - run);
        out += i - run;
    };
    while (i < text.size()) {
        if (text.size() - i >= sizeof(std::uint64_t)) {
            std::uint64_t chunk;
            std::memcpy(&chunk, text.data() + i, sizeof chunk);
            if (!AnyNeedsEscape(chunk)) {
                i += sizeof chunk;
                continue;
            }
        }
        // Byte by byte to the end of this chunk, then whole chunks again.
        flush();
        for (const std::size_t end = std::min(i + sizeof(std::uint64_t), text.size()); i < end;
             ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            const char escape = kEscapes[c];
            if (!escape) {
                *out++ = static_cast<char>(c);
                continue;
            }
            *out++ = '\\';
            *out++ = escape;
            if (escape == 'u') {
                *out++ = '0';
                *out++ = '0';
                *out++ = kHex[c >> 4];
                *out++ = kHex[c & 0xF];
            }
        }
        run = i;
    }
    flush();
    *out++ = '"';
    return out;
}
}  // namespace

RecordWriter::RecordWriter(rapidjson::StringBuffer& buffer, spdlog::logger& log)
    : buffer_(buffer), writer_(buffer), log_(log) {}

void RecordWriter::StartObject() { writer_.StartObject(); }
void RecordWriter::EndObject() { writer_.EndObject(); }

void RecordWriter::StartArray(std::string_view name) {
    Key(name);
    writer_.StartArray();
}

void RecordWriter::EndArray() { writer_.EndArray(); }

void RecordWriter::Key(std::string_view name) { writer_.Key(name.data(), Length(name)); }

void RecordWriter::Text(std::string_view name, std::string_view value) {
    Key(name);
    if (engine::IsValidUtf8(value)) {
        Quoted(value);
        return;
    }
    log_.warn("record member \"{}\" is not valid UTF-8; its bad bytes are written as U+FFFD", name);
    Quoted(engine::ValidUtf8(value));
}

void RecordWriter::Quoted(std::string_view text) {
    // The writer places the separator; the text goes straight into the buffer.
    writer_.RawValue("", 0, rapidjson::kStringType);
    const std::size_t room = text.size() * 6 + 2;
    char* start = buffer_.Push(room);
    buffer_.Pop(room - static_cast<std::size_t>(WriteQuoted(start, text) - start));
}

void RecordWriter::Bool(std::string_view name, bool value) {
    Key(name);
    writer_.Bool(value);
}

void RecordWriter::Int(std::string_view name, std::int32_t value) {
    Key(name);
    writer_.Int(value);
}

void RecordWriter::Int64(std::string_view name, std::int64_t value) {
    Key(name);
    writer_.Int64(value);
}

void RecordWriter::Float(std::string_view name, float value) {
    Key(name);
    if (!Finite(name, value)) {
        writer_.Int(0);
        return;
    }
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    writer_.RawValue(text, static_cast<std::size_t>(written.ptr - text), rapidjson::kNumberType);
}

void RecordWriter::Double(std::string_view name, double value) {
    Key(name);
    writer_.Double(Finite(name, value) ? value : 0.0);
}

void RecordWriter::Doubles(std::string_view name, const std::vector<double>& values) {
    StartArray(name);
    for (double value : values) writer_.Double(Finite(name, value) ? value : 0.0);
    EndArray();
}

void RecordWriter::Ints(std::string_view name, const std::vector<std::int32_t>& values) {
    StartArray(name);
    for (std::int32_t value : values) writer_.Int(value);
    EndArray();
}

bool RecordWriter::Finite(std::string_view name, double value) {
    if (std::isfinite(value)) return true;
    log_.warn("record member \"{}\" is not a finite number ({}); it is written as 0", name, value);
    return false;
}

}  // namespace VelmoraSDK
