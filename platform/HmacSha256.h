#pragma once

#include <string>
#include <string_view>

namespace platform {

// HMAC-SHA256 of `message` keyed with `key`, both taken as bytes, written as
// 64 lowercase hexadecimal digits without separators. Safe from any thread.
std::string HmacSha256(std::string_view key, std::string_view message);

}  // namespace platform
