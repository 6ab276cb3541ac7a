#include "platform/desktop/PreferenceDocument.h"

#include <spdlog/fmt/fmt.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "engine/Quote.h"

namespace platform {

namespace {

using Json = nlohmann::json;

// The parser stops at a number past a double's range although the text is
// JSON; such a number is blanked out and the text read again, this often.
constexpr int kMaxOutOfRangeNumbers = 16;
// nlohmann's code for "number overflow".
constexpr int kNumberOverflow = 406;

enum class Section { None, Ints, Strings };

Section SectionNamed(std::string_view name) {
    if (name == "ints") return Section::Ints;
    if (name == "strings") return Section::Strings;
    return Section::None;
}

std::optional<int> Int32(std::int64_t value) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// Builds the document from parser events without a tree, so depth costs no
// stack: only the top two levels are looked at, anything below is counted
// past. Depth 1 is the document's members, depth 2 the entries of a section.
class DocumentReader {
public:
    explicit DocumentReader(PreferenceDocument& document) : document_(document) {}

    bool null() { return Value(); }
    bool boolean(bool) { return Value(); }
    bool number_integer(std::int64_t value) { return Value(Int32(value)); }
    bool number_unsigned(std::uint64_t value) {
        return Value(value <= std::uint64_t(std::numeric_limits<int>::max())
                         ? std::optional<int>(static_cast<int>(value))
                         : std::nullopt);
    }
    bool number_float(double, const std::string&) { return Value(); }
    bool string(std::string& value) { return Value(std::nullopt, &value); }
    bool binary(Json::binary_t&) { return Value(); }

    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(std::string& name) {
        if (depth_ == 1) member_ = std::move(name);
        if (depth_ == 2) entry_ = std::move(name);
        return true;
    }

    bool parse_error(std::size_t position, const std::string& token, const Json::exception& error) {
        failure_ = Failure{position, token.size(), error.id};
        return false;
    }

    struct Failure {
        std::size_t end = 0;  // the byte after the token the parser stopped at
        std::size_t length = 0;
        int id = 0;
    };
    const std::optional<Failure>& ParseFailure() const { return failure_; }
    bool NotAnObject() const { return notAnObject_; }

private:
    bool Open(bool isObject) {
        if (depth_ == 0) {
            notAnObject_ = !isObject;
            if (notAnObject_) return false;
        } else if (depth_ == 1 && isObject) {
            section_ = SectionNamed(member_);
        } else {
            Value();
        }
        ++depth_;
        return true;
    }

    bool Close() {
        if (--depth_ == 1) section_ = Section::None;
        return true;
    }

    // A value where one is looked at: a member or an entry. A container of
    // the wrong kind arrives here too, and what is inside it is never looked at.
    bool Value(std::optional<int> number = std::nullopt, std::string* text = nullptr) {
        if (depth_ == 0) {
            notAnObject_ = true;
            return false;
        }
        if (depth_ == 1 && SectionNamed(member_) != Section::None) {
            document_.badEntries.push_back(engine::Quote(member_) + " is not an object");
        } else if (depth_ == 2 && section_ == Section::Ints) {
            if (number) {
                document_.ints.insert_or_assign(entry_, *number);
            } else {
                Bad("\"ints\"", "a 32-bit integer");
            }
        } else if (depth_ == 2 && section_ == Section::Strings) {
            if (text) {
                document_.strings.insert_or_assign(entry_, std::move(*text));
            } else {
                Bad("\"strings\"", "a text");
            }
        }
        return true;
    }

    void Bad(std::string_view section, std::string_view wanted) {
        document_.badEntries.push_back(
            fmt::format("{} entry {} is not {}", section, engine::Quote(entry_), wanted));
    }

    PreferenceDocument& document_;
    std::size_t depth_ = 0;
    Section section_ = Section::None;
    std::string member_;
    std::string entry_;
    bool notAnObject_ = false;
    std::optional<Failure> failure_;
};

}  // namespace

std::variant<PreferenceDocument, std::string> ParsePreferenceDocument(std::string_view text) {
    std::string blanked;  // a copy only once a number has to be blanked out
    for (int blanks = 0;; ++blanks) {
        std::string_view input = blanked.empty() ? text : std::string_view(blanked);
        PreferenceDocument document;
        DocumentReader reader(document);
        bool parsed = false;
        try {
            parsed = Json::sax_parse(input.begin(), input.end(), &reader);
        } catch (const Json::exception& error) {
            return "not valid JSON (" + engine::Quote(error.what()) + ")";
        }
        if (parsed) return document;
        if (reader.NotAnObject()) return std::string("the document is not a JSON object");

        const auto failure = reader.ParseFailure().value_or(DocumentReader::Failure{});
        const bool outOfRange = failure.id == kNumberOverflow && failure.length >= 4 &&
                                failure.length <= failure.end && failure.end <= input.size();
        if (!outOfRange) return fmt::format("not valid JSON at byte {}", failure.end);
        if (blanks == kMaxOutOfRangeNumbers)
            return fmt::format("more than {} numbers out of range", kMaxOutOfRangeNumbers);
        // Same length, so the later positions stay where they are. The entry then
        // reads as null: not a number and not a text, so it is left out as bad.
        if (blanked.empty()) blanked = text;
        blanked.replace(failure.end - failure.length, failure.length,
                        "null" + std::string(failure.length - 4, ' '));
    }
}

std::string SerialisePreferenceDocument(const MemoryPreferenceStore& values) {
    Json document = {{"ints", Json::object()}, {"strings", Json::object()}};
    for (const auto& [key, value] : values.Ints()) document["ints"][key] = value;
    for (const auto& [key, value] : values.Strings()) document["strings"][key] = value;
    // Replacing invalid UTF-8 keeps one odd text from blocking every later write.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace platform
