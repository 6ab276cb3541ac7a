#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Outside text (a key, a tag, a value, an argument) as it goes into one line of
// a log, a warning or an error: in double quotes, control characters, quotes,
// backslashes and bytes that are not UTF-8 escaped ("\n", "\"", "\\", "\xff"),
// and cut after `limit` characters, never inside one, with the count of bytes
// left out. The result is always valid UTF-8 on a single line.
std::string Quote(std::string_view text, std::size_t limit = 80);

// The same escaping without the quotes and without a cut.
std::string EscapeControl(std::string_view text);

// Text made valid UTF-8 by replacing every byte that does not belong to a
// well-formed character with U+FFFD (for JSON written by the program).
std::string ValidUtf8(std::string_view text);

// Whether the text is well-formed UTF-8 already, so that writers copy only the
// rare text that needs mending. Runs of ASCII are checked eight bytes at a time.
bool IsValidUtf8(std::string_view text);

}  // namespace engine
