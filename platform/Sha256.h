#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// SHA-256 in portable C++, so the ports and the game's signing need no
// cryptography library a phone's toolchain may lack.
class Sha256Hash {
public:
    static constexpr std::size_t kBlockSize = 64;
    using Digest = std::array<unsigned char, 32>;

    void Update(std::string_view bytes);
    // Pads and finishes; the hash is spent afterwards.
    Digest Finish();

private:
    void Compress(const unsigned char* block);

    std::array<std::uint32_t, 8> state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<unsigned char, kBlockSize> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t totalBytes_ = 0;
};

// SHA-256 of `bytes`, written as 64 lowercase hexadecimal digits without
// separators. Safe from any thread.
std::string Sha256(std::string_view bytes);

}  // namespace platform
