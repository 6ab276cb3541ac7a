/*
 * Puts names and values into a RapidJSON writer, which adds the commas and escapes. A method that
 * writes a key must follow it with one value even for bad input, or the text would stop being
 * JSON; so `Text` mends its bytes and the floating-point methods fall back to 0. Named members
 * need an open object around them, and each start needs its matching end.
 */
#include "game/services/analytics/records/RecordWriter.h"

#include "engine/Quote.h"

#include <charconv>
#include <cmath>

namespace VelmoraSDK {

namespace {
rapidjson::SizeType Length(std::string_view text) {
    return static_cast<rapidjson::SizeType>(text.size());
}
}  // namespace

RecordWriter::RecordWriter(rapidjson::StringBuffer& buffer, spdlog::logger& log)
    : writer_(buffer), log_(log) {}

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
    // RapidJSON's writer doesn't check encoding by default, so the test is made here; the mended
    // copy is built only for bad text.
    if (engine::IsValidUtf8(value)) {
        writer_.String(value.data(), Length(value));
        return;
    }
    log_.warn("record member \"{}\" is not valid UTF-8; its bad bytes are written as U+FFFD", name);
    const std::string mended = engine::ValidUtf8(value);
    writer_.String(mended.data(), Length(mended));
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
    // Going through `double` would print 0.1f as 0.10000000149011612, where `to_chars` gives
    // `0.1`. It adds no closing zero, so the length comes from `written.ptr`.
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
    // A bad sample is replaced, not left out, so the later ones keep their index.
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
