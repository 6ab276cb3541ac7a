#pragma once

#include <span>
#include <string>

namespace platform {

// Two lowercase hexadecimal digits per byte, without separators.
std::string LowercaseHex(std::span<const unsigned char> bytes);

}  // namespace platform
