/*
 * Computes the HMAC in two nested SHA-256 passes: the key is brought to one block and mixed with
 * two constants, then the digest of inner pad and message is hashed again behind the outer pad. It
 * works on locals alone, so calls share no state.
 */
#include "platform/HmacSha256.h"

#include "platform/LowercaseHex.h"
#include "platform/Sha256.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

// The view borrows the block, so the array must outlive it.
std::string_view Bytes(const std::array<unsigned char, Sha256Hash::kBlockSize>& block) {
    return {reinterpret_cast<const char*>(block.data()), block.size()};
}

}  // namespace

std::string HmacSha256(std::string_view key, std::string_view message) {
    // A key longer than a block is hashed first; a shorter one is padded with zeros.
    std::array<unsigned char, Sha256Hash::kBlockSize> padded{};
    // Strictly longer: a 64-byte key is used as it is, while a 65-byte key becomes its 32-byte
    // digest followed by 32 zeros.
    if (key.size() > padded.size()) {
        Sha256Hash keyHash;
        keyHash.Update(key);
        const Sha256Hash::Digest digest = keyHash.Finish();
        std::copy(digest.begin(), digest.end(), padded.begin());
    } else {
        std::copy(key.begin(), key.end(), padded.begin());
    }
    std::array<unsigned char, Sha256Hash::kBlockSize> innerPad{}, outerPad{};
    for (std::size_t i = 0; i < padded.size(); ++i) {
        innerPad[i] = padded[i] ^ 0x36;
        outerPad[i] = padded[i] ^ 0x5c;
    }
    Sha256Hash inner;
    inner.Update(Bytes(innerPad));
    inner.Update(message);
    const Sha256Hash::Digest innerDigest = inner.Finish();
    Sha256Hash outer;
    outer.Update(Bytes(outerPad));
    outer.Update(
        std::string_view(reinterpret_cast<const char*>(innerDigest.data()), innerDigest.size()));
    return LowercaseHex(outer.Finish());
}

}  // namespace platform
