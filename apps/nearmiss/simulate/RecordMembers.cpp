/*
 * Pulls a few top-level members out of a JSON record without building a document tree. The parser
 * calls Picker for each token; Picker tracks the nesting depth and stores the wanted values in the
 * record's map, and the accessors then read that map by type. A name the record lacks has no
 * entry, while one whose value is of no use here has an empty one.
 */
#include "apps/nearmiss/simulate/RecordMembers.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace cli {

namespace {

using Json = nlohmann::json;

// Follows the parse, keeping the values of the names asked for at the top level.
class Picker final : public nlohmann::json_sax<Json> {
public:
    using Value = std::variant<std::monostate, std::string, std::int64_t, std::uint64_t, double>;

    Picker(std::initializer_list<std::string_view> names,
           std::map<std::string, Value, std::less<>>& out)
        : names_(names), out_(out) {}

    bool IsObject() const { return topIsObject_; }

    // Null, booleans and binary values are stored as monostate, so the accessors treat them as if
    // the member were absent.
    bool null() override { return Keep({}); }
    bool boolean(bool) override { return Keep({}); }
    // The parser reports negative integers here and the others as unsigned, which is why the
    // accessors look for both.
    bool number_integer(number_integer_t v) override { return Keep(std::int64_t{v}); }
    bool number_unsigned(number_unsigned_t v) override { return Keep(std::uint64_t{v}); }
    bool number_float(number_float_t v, const string_t&) override { return Keep(double{v}); }
    bool string(string_t& v) override { return Keep(std::move(v)); }
    bool binary(binary_t&) override { return Keep({}); }
    bool start_object(std::size_t) override { return Open(true); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    // Names inside nested objects are skipped. With "b" asked for, {"a":{"b":1},"b":2} yields 2.
    bool key(string_t& name) override {
        if (depth_ == 1)
            wanted_ = std::find(names_.begin(), names_.end(), name) != names_.end()
                          ? std::optional<std::string>(name)
                          : std::nullopt;
        return true;
    }
    // Returning false makes sax_parse fail, and Read then discards whatever was gathered so far.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // Assignment replaces an earlier value, so the last of duplicate members wins.
    bool Keep(Value value) {
        if (depth_ == 1 && wanted_) out_[*wanted_] = std::move(value);
        return true;
    }
    bool Open(bool object) {
        if (depth_ == 0) topIsObject_ = object;
        // A wanted member that holds an object or array is recorded as empty, which also clears an
        // earlier duplicate. This must come before the depth rises, since its contents are then at
        // depth 2, where Keep ignores them.
        if (depth_ == 1 && wanted_) out_[*wanted_] = std::monostate{};
        ++depth_;
        return true;
    }
    bool Close() {
        --depth_;
        return true;
    }

    // Views only: the names must stay alive for the whole parse.
    std::vector<std::string_view> names_;
    std::map<std::string, Value, std::less<>>& out_;
    int depth_ = 0;
    bool topIsObject_ = false;
    // The name of the top-level member being read, when it is one asked for.
    std::optional<std::string> wanted_;
};

}  // namespace

std::optional<RecordMembers> RecordMembers::Read(std::string_view text,
                                                 std::initializer_list<std::string_view> names) {
    RecordMembers record;
    Picker picker(names, record.members_);
    // An array or a bare value at the top is valid JSON but not a record, so it is refused too.
    if (!Json::sax_parse(text, &picker) || !picker.IsObject()) return std::nullopt;
    return record;
}

// Absent, not a string and an empty string all give the same empty result.
std::string RecordMembers::Text(std::string_view name) const {
    const auto found = members_.find(name);
    if (found == members_.end()) return {};
    const auto* text = std::get_if<std::string>(&found->second);
    return text ? *text : std::string();
}

// A number written with a fraction or exponent is held as a double and gives none, even 2.0.
std::optional<int> RecordMembers::Integer(std::string_view name) const {
    const auto found = members_.find(name);
    if (found == members_.end()) return std::nullopt;
    if (const auto* v = std::get_if<std::int64_t>(&found->second)) return static_cast<int>(*v);
    if (const auto* v = std::get_if<std::uint64_t>(&found->second)) return static_cast<int>(*v);
    return std::nullopt;
}

// Integers are accepted too, so a figure written as 3 reads as 3.0.
std::optional<double> RecordMembers::Number(std::string_view name) const {
    const auto found = members_.find(name);
    if (found == members_.end()) return std::nullopt;
    if (const auto* v = std::get_if<double>(&found->second)) return *v;
    if (const auto* v = std::get_if<std::int64_t>(&found->second)) return static_cast<double>(*v);
    if (const auto* v = std::get_if<std::uint64_t>(&found->second)) return static_cast<double>(*v);
    return std::nullopt;
}

}  // namespace cli
