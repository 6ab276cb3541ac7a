#pragma once

#include <charconv>

namespace engine {

// std::from_chars for floating point, in its general format and the C
// locale's decimal point, on standard libraries that have it and on those
// that do not yet (libc++ before 17). Same contract: on failure `value` is
// left alone and the result says why.
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);

}  // namespace engine
