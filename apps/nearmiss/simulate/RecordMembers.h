#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace cli {

// The top-level members of one JSON record that a reader asks for by name,
// read as a parser of the whole document would read them (the last of a
// repeated name counts), without building that document: simulate reads
// every record a player makes, and most of each is of no use to it.
class RecordMembers {
public:
    // None unless `text` is one well-formed JSON object.
    static std::optional<RecordMembers> Read(std::string_view text,
                                             std::initializer_list<std::string_view> names);

    // The member's text, or empty when it is missing or not a text.
    std::string Text(std::string_view name) const;
    // The member as an int, when it is a whole number.
    std::optional<int> Integer(std::string_view name) const;
    // The member as a double, when it is a number.
    std::optional<double> Number(std::string_view name) const;

private:
    // Anything but a text or a number is kept as none, so that it hides an earlier value.
    using Value = std::variant<std::monostate, std::string, std::int64_t, std::uint64_t, double>;
    std::map<std::string, Value, std::less<>> members_;
};

}  // namespace cli
