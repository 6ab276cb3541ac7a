/*
 * Turns bytes into hexadecimal text, two digits each.
 */
#include "platform/LowercaseHex.h"

namespace platform {

std::string LowercaseHex(std::span<const unsigned char> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(2 * bytes.size(), '0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // High half first: 0x3F splits into 3 and 15, giving "3f".
        hex[2 * i] = kDigits[bytes[i] >> 4];
        hex[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    return hex;
}

}  // namespace platform
