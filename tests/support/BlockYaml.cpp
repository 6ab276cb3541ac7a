/*
 * Turns a small subset of YAML into JSON values by recursive descent over lines. ReadBlockYaml
 * cuts the text at "---" lines and gives each part to a Reader of its own, whose Document() picks
 * a sequence or a mapping from the first line and recurses by indent. The parsing methods share
 * one position, at_, and leave it on the first line that isn't theirs; the caller compares that
 * line's indent with its own to decide whether to go on. Input outside the subset ends in Fail(),
 * which throws.
 */
#include "support/BlockYaml.h"

#include <sstream>
#include <stdexcept>
#include <string>

namespace testing_support {

namespace {

using nlohmann::json;

class Reader {
public:
    explicit Reader(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    // Gives null for a part without content, which Add() then drops. The first content line sets
    // the top indent, so a whole document may be indented.
    json Document() {
        if (!SkipToContent()) return json();
        json node = Node(Indent(lines_[at_]));
        if (SkipToContent()) Fail("more than one top-level node");
        return node;
    }

private:
    // Needs a line that holds something other than spaces; for an empty one the result would be
    // -1.
    static int Indent(const std::string& line) {
        return static_cast<int>(line.find_first_not_of(' '));
    }
    static bool Blank(const std::string& line) {
        const std::size_t first = line.find_first_not_of(' ');
        return first == std::string::npos || line[first] == '#';
    }

    // Moves to the next line that holds something; false at the end.
    bool SkipToContent() {
        while (at_ < lines_.size() && Blank(lines_[at_])) ++at_;
        return at_ < lines_.size();
    }

    // at_ counts from 0 and the message from 1, starting at the first line of this Reader's
    // document.
    [[noreturn]] void Fail(const std::string& why) const {
        throw std::runtime_error("line " + std::to_string(at_ + 1) + ": " + why);
    }

    // Expects at_ on a content line whose indent is `indent`; that line alone decides the kind of
    // node.
    json Node(int indent) {
        const std::string& line = lines_[at_];
        if (line.find('\t') != std::string::npos) Fail("a tab");
        return IsItem(line.substr(static_cast<std::size_t>(indent))) ? Sequence(indent)
                                                                     : Mapping(indent);
    }

    // The space is required, so "-5" is a text and not an item.
    static bool IsItem(std::string_view text) { return text == "-" || text.starts_with("- "); }

    json Sequence(int indent) {
        json list = json::array();
        while (SkipToContent() && Indent(lines_[at_]) == indent &&
               IsItem(lines_[at_].substr(static_cast<std::size_t>(indent)))) {
            // A reference, because an item that opens a mapping is rewritten in place: "- name: x"
            // becomes "  name: x", and Mapping() reads it again together with the keys aligned
            // below it.
            std::string& line = lines_[at_];
            const std::string rest = line.size() > static_cast<std::size_t>(indent) + 2
                                         ? line.substr(static_cast<std::size_t>(indent) + 2)
                                         : std::string();
            if (rest.find_first_not_of(' ') == std::string::npos) {
                ++at_;
                // A lone dash must be followed by something deeper; unlike a key without a value,
                // it does not become null.
                if (!SkipToContent() || Indent(lines_[at_]) <= indent) Fail("an empty item");
                list.push_back(Node(Indent(lines_[at_])));
            } else if (Trimmed(StripComment(rest)) == "|") {
                ++at_;
                list.push_back(Literal(indent));
            } else if (KeyEnd(rest) != std::string::npos) {
                // "- key: value" opens a mapping two columns in.
                line = std::string(static_cast<std::size_t>(indent) + 2, ' ') + rest;
                // The key has to stand exactly two columns after the dash. With more spaces
                // Mapping() finds a deeper line than it expects and fails.
                list.push_back(Mapping(indent + 2));
            } else {
                // Read before at_ moves on, so that an error names the item's own line.
                list.push_back(Scalar(rest));
                ++at_;
            }
        }
        return list;
    }

    // Where "key:" ends in a mapping line, or npos when the line is no key.
    static std::size_t KeyEnd(std::string_view text) {
        // Quoted text is taken as a value, even with a colon inside.
        if (text.starts_with('"') || text.starts_with('\'')) return std::string::npos;
        const std::size_t colon = text.find(": ");
        if (colon != std::string::npos) return colon;
        return text.ends_with(':') ? text.size() - 1 : std::string::npos;
    }

    json Mapping(int indent) {
        json map = json::object();
        while (SkipToContent() && Indent(lines_[at_]) == indent) {
            const std::string text = lines_[at_].substr(static_cast<std::size_t>(indent));
            const std::size_t end = KeyEnd(text);
            if (end == std::string::npos) Fail("neither a key nor an item: " + text);
            const std::string key = text.substr(0, end);
            if (map.contains(key)) Fail("a second " + key);
            // The space after the colon is kept for StripComment, which looks for " #": "key: #
            // note" thus leaves an empty value.
            const std::string value = Trimmed(StripComment(text.substr(end + 1)));
            // Moves on first, since the following line decides what an empty value means: a nested
            // node, a list at the same column, or null.
            ++at_;
            if (value == "|") {
                map[key] = Literal(indent);
            } else if (!value.empty()) {
                map[key] = Scalar(value);
            } else if (!SkipToContent() || Indent(lines_[at_]) < indent) {
                map[key] = nullptr;
            } else if (Indent(lines_[at_]) > indent) {
                map[key] = Node(Indent(lines_[at_]));
            } else if (IsItem(lines_[at_].substr(static_cast<std::size_t>(indent)))) {
                map[key] = Sequence(indent);  // a list may sit at its key's own column
            } else {
                map[key] = nullptr;
            }
        }
        // A shallower line belongs to a caller, but a deeper one has no owner: "a: 1" followed by
        // "  b: 2" ends here.
        if (SkipToContent() && Indent(lines_[at_]) > indent) Fail("an indent that fits no node");
        return map;
    }

    // The lines of a "|" block deeper than its key or dash, less the block's indent,
    // each ending in a newline.
    std::string Literal(int ownerIndent) {
        std::string text;
        // Stays -1 until the first line with text sets the block's indent.
        int indent = -1;
        while (at_ < lines_.size()) {
            const std::string& line = lines_[at_];
            // Blank() is not used here, because a line starting with '#' is text inside a literal
            // block.
            const bool empty = line.find_first_not_of(' ') == std::string::npos;
            if (!empty && Indent(line) <= ownerIndent) break;
            if (!empty && indent < 0) indent = Indent(line);
            if (!empty && Indent(line) < indent) Fail("a literal line left of its block");
            text += empty ? "" : line.substr(static_cast<std::size_t>(indent));
            text += '\n';
            ++at_;
        }
        while (text.ends_with("\n\n")) text.pop_back();
        // Empty lines at the end have been reduced to one newline: "a\n\n\n" is returned as "a\n".
        return text;
    }

    // A '#' starts a comment only after a space, so "a#b" stays whole and "a #b" becomes "a". Text
    // that opens with a quote is returned untouched, as its '#' may be part of the value.
    static std::string StripComment(const std::string& text) {
        if (text.find_first_not_of(' ') != std::string::npos &&
            (Trimmed(text).starts_with('"') || Trimmed(text).starts_with('\'')))
            return text;
        const std::size_t hash = text.find(" #");
        return hash == std::string::npos ? text : text.substr(0, hash);
    }

    static std::string Trimmed(const std::string& text) {
        const std::size_t first = text.find_first_not_of(' ');
        // Without this, text of spaces alone would pass npos to substr, which throws.
        if (first == std::string::npos) return {};
        return text.substr(first, text.find_last_not_of(' ') - first + 1);
    }

    json Scalar(const std::string& raw) const {
        const std::string text = Trimmed(StripComment(raw));
        if (text.empty()) return nullptr;
        const char first = text.front();
        if (first == '[' || first == '{' || first == '&' || first == '*' || first == '>' ||
            first == '!')
            Fail("a form this reader leaves out: " + text);
        if (first != '"' && first != '\'') return text;
        // The size check catches a single quote character, which would otherwise count as its own
        // closing quote.
        if (text.size() < 2 || text.back() != first) Fail("an unclosed quote: " + text);
        std::string value;
        for (std::size_t i = 1; i + 1 < text.size(); ++i) {
            const char c = text[i];
            // Takes the character after the backslash as it is, so "a\"b" yields a"b. The bound on
            // i keeps the closing quote from being taken as the escaped character.
            if (first == '"' && c == '\\' && i + 2 < text.size()) {
                value += text[++i];
            } else if (first == '\'' && c == '\'' && text[i + 1] == '\'') {
                // A doubled quote stands for one, so 'it''s' gives it's; the extra ++i skips the
                // second.
                value += c;
                ++i;
            } else {
                value += c;
            }
        }
        return value;
    }

    std::vector<std::string> lines_;
    // The next line to read; it only moves forward.
    std::size_t at_ = 0;
};

// A document of comments alone is none.
void Add(std::vector<json>& documents, std::vector<std::string> lines) {
    json document = Reader(std::move(lines)).Document();
    if (!document.is_null()) documents.push_back(std::move(document));
}

}  // namespace

std::vector<json> ReadBlockYaml(std::string_view text) {
    std::vector<json> documents;
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        if (line == "---") {
            Add(documents, std::move(lines));
            // A moved-from vector has no specified content, so it is cleared before it is filled
            // again.
            lines.clear();
        } else {
            lines.push_back(line);
        }
    }
    // The last document has no "---" after it. A "---" at the very top only makes an empty part,
    // which Add() leaves out.
    Add(documents, std::move(lines));
    return documents;
}

}  // namespace testing_support
