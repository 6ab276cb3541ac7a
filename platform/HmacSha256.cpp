#include "platform/HmacSha256.h"

#include "platform/LowercaseHex.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace platform {

namespace {

struct MacDeleter {
    void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
    void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};

// Fetching the algorithm and its digest costs as much as signing a short
// body, so each thread keeps one context set to SHA-256 and only re-keys it.
EVP_MAC_CTX* ThreadContext() {
    thread_local std::unique_ptr<EVP_MAC_CTX, MacDeleter> context = [] {
        std::unique_ptr<EVP_MAC, MacDeleter> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
        std::unique_ptr<EVP_MAC_CTX, MacDeleter> made(mac ? EVP_MAC_CTX_new(mac.get()) : nullptr);
        char digest[] = "SHA256";
        const OSSL_PARAM params[] = {
            OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
            OSSL_PARAM_construct_end()};
        if (made && EVP_MAC_CTX_set_params(made.get(), params) != 1) made.reset();
        return made;
    }();
    if (!context) throw std::runtime_error("OpenSSL offers no HMAC-SHA256");
    return context.get();
}

}  // namespace

std::string HmacSha256(std::string_view key, std::string_view message) {
    EVP_MAC_CTX* context = ThreadContext();
    // A null key would mean "keep the last one"; an empty key must still be a key.
    static const unsigned char kNoBytes = 0;
    const auto* keyBytes =
        key.empty() ? &kNoBytes : reinterpret_cast<const unsigned char*>(key.data());
    std::array<unsigned char, 32> mac{};
    std::size_t length = 0;
    if (EVP_MAC_init(context, keyBytes, key.size(), nullptr) != 1 ||
        EVP_MAC_update(context, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1 ||
        EVP_MAC_final(context, mac.data(), &length, mac.size()) != 1 || length != mac.size())
        throw std::runtime_error("HMAC-SHA256 failed in OpenSSL");

    return LowercaseHex(mac);
}

}  // namespace platform
