/*
 * Decides who may read the statistics by comparing keyed digests of the token and of what the
 * request presents.
 */
#include "server/StatsAccess.h"

#include "platform/HmacSha256.h"
#include "server/SameText.h"

#include <algorithm>
#include <cctype>
#include <random>

namespace server {

namespace {

std::string RandomKey() {
    std::random_device device;
    std::string key;
    for (int i = 0; i < 32; ++i) key.push_back(static_cast<char>(device() & 0xff));
    return key;
}

}  // namespace

// `key_` is declared before `digest_` and so is initialised first, which the digest relies on.
StatsAccess::StatsAccess(std::string_view token)
    : key_(RandomKey()), digest_(token.empty() ? "" : platform::HmacSha256(key_, token)) {}

StatsAccess::Verdict StatsAccess::Check(std::string_view authorization, bool loopbackOnly) const {
    if (digest_.empty()) return loopbackOnly ? Verdict::Allowed : Verdict::Closed;
    constexpr std::string_view kScheme = "Bearer ";
    const bool bearer =
        authorization.size() >= kScheme.size() &&
        std::equal(kScheme.begin(), kScheme.end(), authorization.begin(), [](char a, char b) {
            // The scheme matches in any case, so "bearer " will do; the casts are there because
            // `tolower` is undefined for negative values.
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
        });
    // Without the scheme an empty text takes the same path through digest and comparison.
    const std::string_view presented = bearer ? authorization.substr(kScheme.size()) : "";
    return SameText(platform::HmacSha256(key_, presented), digest_) ? Verdict::Allowed
                                                                    : Verdict::WrongToken;
}

}  // namespace server
