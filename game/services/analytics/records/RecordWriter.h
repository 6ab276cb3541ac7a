#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <spdlog/logger.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace VelmoraSDK {

// Writes the SDK's records as JSON text, member by member in the order given.
// What JSON cannot carry is mended with a warning naming the member: bytes that
// are not UTF-8 become U+FFFD, a number that is not finite becomes 0. So every
// text the SDK sends or saves reads back as a document.
class RecordWriter {
public:
    RecordWriter(rapidjson::StringBuffer& buffer, spdlog::logger& log);

    void StartObject();
    void EndObject();
    void StartArray(std::string_view name);
    void EndArray();

    void Text(std::string_view name, std::string_view value);
    void Bool(std::string_view name, bool value);
    void Int(std::string_view name, std::int32_t value);
    void Int64(std::string_view name, std::int64_t value);
    // The shortest text that reads back as the same float (0.1f is 0.1).
    void Float(std::string_view name, float value);
    void Double(std::string_view name, double value);
    void Doubles(std::string_view name, const std::vector<double>& values);
    void Ints(std::string_view name, const std::vector<std::int32_t>& values);

private:
    void Key(std::string_view name);
    // True when the value can be written; otherwise warns and the caller writes 0.
    bool Finite(std::string_view name, double value);

    rapidjson::Writer<rapidjson::StringBuffer> writer_;
    spdlog::logger& log_;
};

// The most record text a thread's buffer holds on to between records.
inline constexpr std::size_t kKeptRecordBuffer = 16 * 1024;

// A record's JSON object: its WriteMembers(RecordWriter&) between braces.
template <class Record>
std::string WriteJson(const Record& record, spdlog::logger& log) {
    // Kept from record to record, so that writing one seldom allocates.
    thread_local rapidjson::StringBuffer buffer;
    buffer.Clear();
    RecordWriter writer(buffer, log);
    writer.StartObject();
    record.WriteMembers(writer);
    writer.EndObject();
    std::string json(buffer.GetString(), buffer.GetSize());
    // A rare huge record (a long impression text) does not hold its memory for good.
    if (buffer.GetSize() > kKeptRecordBuffer) {
        buffer.Clear();
        buffer.ShrinkToFit();
    }
    return json;
}

}  // namespace VelmoraSDK
