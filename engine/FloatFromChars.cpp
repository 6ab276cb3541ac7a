#include "engine/FloatFromChars.h"

#if !defined(__cpp_lib_to_chars)
#include <locale.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#endif

namespace engine {

namespace {

#if defined(__cpp_lib_to_chars)

template <typename T>
std::from_chars_result Read(const char* first, const char* last, T& value) {
    return std::from_chars(first, last, value);
}

#else

// strto*_l in the C locale, held to what from_chars accepts: no leading
// space or plus sign, and no hexadecimal, of which only the "0" is read.
template <typename T>
std::from_chars_result Read(const char* first, const char* last, T& value) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (first == last || *first == '+' || std::isspace(static_cast<unsigned char>(*first)) ||
        c == locale_t{})
        return {first, std::errc::invalid_argument};
    const char* digits = *first == '-' ? first + 1 : first;
    if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        value = first == digits ? T{0} : -T{0};
        return {digits + 1, std::errc()};
    }
    // strto*_l reads up to a terminating zero, which the range need not have.
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    T read;
    if constexpr (sizeof(T) == sizeof(float))
        read = strtof_l(text.c_str(), &end, c);
    else
        read = strtod_l(text.c_str(), &end, c);
    const char* stop = first + (end - text.c_str());
    if (stop == first) return {first, std::errc::invalid_argument};
    // ERANGE comes with a subnormal too, which from_chars reads.
    if (errno == ERANGE && (std::isinf(read) || read == 0))
        return {stop, std::errc::result_out_of_range};
    value = read;
    return {stop, std::errc()};
}

#endif

}  // namespace

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return Read(first, last, value);
}

std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
    return Read(first, last, value);
}

}  // namespace engine
