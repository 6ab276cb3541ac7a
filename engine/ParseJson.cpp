#include "engine/ParseJson.h"

#include "engine/Quote.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// How much of a token an error quotes.
constexpr std::size_t kQuotedToken = 40;

// The offset of the first opening bracket past the depth limit. Brackets inside
// strings do not count; a text that is not JSON is left for the parser to refuse.
std::optional<std::size_t> TooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kJsonDepthLimit) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

// The library's message without its "[json.exception...] " prefix, once with
// the piece of input it repeats (from after `marker`, which ends in "'", to the
// closing "'") quoted and cut, once without that piece and the marker. Its own
// words are plain.
struct Reasons {
    std::string quoting;
    std::string withoutText;
};

Reasons Reason(std::string_view what, std::string_view marker) {
    if (what.starts_with('[')) {
        if (std::size_t end = what.find("] "); end != std::string_view::npos)
            what.remove_prefix(end + 2);
    }
    std::size_t at = what.find(marker);
    if (at == std::string_view::npos) return {std::string(what), std::string(what)};
    std::string_view token = what.substr(at + marker.size());
    // The token may be followed by the library's "; expected ..." part.
    std::size_t close = token.rfind("'; expected ");
    if (close == std::string_view::npos)
        close = token.ends_with('\'') ? token.size() - 1 : token.size();
    const std::string tail(token.substr(std::min(close + 1, token.size())));
    token = token.substr(0, close);
    return {std::string(what.substr(0, at + marker.size() - 1)) + Quote(token, kQuotedToken) + tail,
            std::string(what.substr(0, at)) + tail};
}

}  // namespace

ParsedJson ParseJson(std::string_view text) {
    ParsedJson parsed;
    auto fail = [&](const std::string& prefix, const Reasons& reasons, const char* suffix) {
        parsed.error = prefix + reasons.quoting + suffix;
        parsed.errorWithoutText = prefix + reasons.withoutText + suffix;
    };
    if (auto at = TooDeepAt(text)) {
        const std::string where = "nested deeper than " + std::to_string(kJsonDepthLimit) +
                                  " levels at byte " + std::to_string(*at + 1);
        fail(where, {}, "");
        return parsed;
    }
    try {
        parsed.document = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // "parse error at line 1, column 9: syntax error while parsing value - ..."
        Reasons reasons = Reason(e.what(), "; last read: '");
        for (std::string* reason : {&reasons.quoting, &reasons.withoutText}) {
            if (std::size_t colon = reason->find(": "); colon != std::string::npos)
                reason->erase(0, colon + 2);
            if (reason->starts_with("syntax error ")) reason->erase(0, 13);
        }
        fail("syntax error at byte " + std::to_string(e.byte) + " (", reasons, ")");
    } catch (const nlohmann::json::out_of_range& e) {
        // "number overflow parsing '1e400'"
        fail("a number is out of range (", Reason(e.what(), " parsing '"), ")");
    } catch (const nlohmann::json::exception& e) {
        fail("not readable", {": " + Quote(e.what(), 2 * kQuotedToken), ""}, "");
    }
    return parsed;
}

ParsedJson ParseJsonFile(const std::filesystem::path& file) {
    // The file's name says where; it is no part of its content.
    auto unreadable = [&](const std::string& why) {
        ParsedJson parsed;
        parsed.error = parsed.errorWithoutText = "cannot read " + Quote(file.string()) + why;
        return parsed;
    };
    std::error_code ignored;
    if (std::filesystem::is_directory(file, ignored)) return unreadable(": it is a directory");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) return unreadable("");
    ParsedJson parsed = ParseJson(text.str());
    if (!parsed.document) {
        const std::string where = Quote(file.string()) + ": ";
        parsed.error = where + parsed.error;
        parsed.errorWithoutText = where + parsed.errorWithoutText;
    }
    return parsed;
}

}  // namespace engine
