/*
 * Computes SHA-256 over bytes that may arrive in pieces. Update hands full 64-byte blocks to
 * Compress, which folds each into state_, and keeps a shorter rest in pending_ for the next call.
 * Finish sends the padding through Update as well, then reads the digest out of state_, so one
 * object serves one message.
 */
#include "platform/Sha256.h"

#include "platform/LowercaseHex.h"

#include <algorithm>

namespace platform {

namespace {

constexpr std::array<std::uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Needs bits from 1 to 31, since a shift by 32 is undefined; the callers here pass 2 to 25.
constexpr std::uint32_t RotateRight(std::uint32_t value, int bits) {
    return (value >> bits) | (value << (32 - bits));
}

}  // namespace

void Sha256Hash::Compress(const unsigned char* block) {
    std::array<std::uint32_t, 64> w{};
    // Words are built high byte first on any machine: 61 62 63 80 becomes 0x61626380.
    for (std::size_t i = 0; i < 16; ++i)
        w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
               std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
    for (std::size_t i = 16; i < 64; ++i) {
        const std::uint32_t s0 =
            RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 =
            RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // These are copies, so state_ keeps its old value for the addition after the rounds.
    auto [a, b, c, d, e, f, g, h] = state_;
    for (std::size_t i = 0; i < 64; ++i) {
        const std::uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
        const std::uint32_t choice = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + choice + kRoundConstants[i] + w[i];
        const std::uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + s0 + majority;
    }
    const std::array<std::uint32_t, 8> added{a, b, c, d, e, f, g, h};
    for (std::size_t i = 0; i < 8; ++i) state_[i] += added[i];
}

void Sha256Hash::Update(std::string_view bytes) {
    totalBytes_ += bytes.size();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    // A block begun earlier is completed first, to keep the bytes in order. With 60 pending and 10
    // arriving, 4 complete the block and 6 become the new rest.
    if (pendingSize_ > 0) {
        const std::size_t taken = std::min(left, kBlockSize - pendingSize_);
        std::copy_n(data, taken, pending_.begin() + static_cast<std::ptrdiff_t>(pendingSize_));
        pendingSize_ += taken;
        data += taken;
        left -= taken;
        if (pendingSize_ < kBlockSize) return;
        Compress(pending_.data());
        pendingSize_ = 0;
    }
    for (; left >= kBlockSize; data += kBlockSize, left -= kBlockSize) Compress(data);
    std::copy_n(data, left, pending_.begin());
    pendingSize_ = left;
}

Sha256Hash::Digest Sha256Hash::Finish() {
    // Taken before the padding goes through Update, which would add its own bytes to totalBytes_.
    const std::uint64_t bits = totalBytes_ * 8;
    // A one bit, zeros up to 8 bytes short of a block's end, the length in bits.
    std::array<unsigned char, kBlockSize + 8> tail{0x80};
    // With 3 bytes pending this is 116 % 64 = 52, and 3 + 1 + 52 + 8 fills one block. With 56
    // pending it is 63, and the padding ends a second block at 128. Adding kBlockSize keeps the
    // unsigned subtraction from wrapping.
    const std::size_t zeros = (kBlockSize + 56 - pendingSize_ - 1) % kBlockSize;
    for (std::size_t i = 0; i < 8; ++i)
        tail[1 + zeros + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    // The padded length is a multiple of 64, so Update compresses everything and state_ is final.
    Update(std::string_view(reinterpret_cast<const char*>(tail.data()), 1 + zeros + 8));
    Digest digest{};
    for (std::size_t i = 0; i < 8; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<unsigned char>(state_[i] >> (24 - 8 * j));
    return digest;
}

std::string Sha256(std::string_view bytes) {
    Sha256Hash hash;
    hash.Update(bytes);
    return LowercaseHex(hash.Finish());
}

}  // namespace platform
