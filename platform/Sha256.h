#pragma once

#include <string>
#include <string_view>

namespace platform {

// SHA-256 of `bytes`, written as 64 lowercase hexadecimal digits without
// separators. Safe from any thread.
std::string Sha256(std::string_view bytes);

}  // namespace platform
