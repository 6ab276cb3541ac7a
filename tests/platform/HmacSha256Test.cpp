#include "platform/HmacSha256.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

struct HmacCase {
    std::string key;
    std::string message;
    std::string expected;
};

TEST(HmacSha256Test, KnownValues) {
    const HmacCase cases[] = {
        // RFC 4231, test case 2.
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
        // RFC 4231, test case 6: a key longer than the block is hashed first.
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const HmacCase& c : cases) EXPECT_EQ(platform::HmacSha256(c.key, c.message), c.expected);
}

// An empty key after a long one must not sign with the long one, and a key
// must not leak into another thread.
TEST(HmacSha256Test, EveryCallUsesItsOwnKey) {
    const std::string empty = platform::HmacSha256("", "");
    platform::HmacSha256("Jefe", "what do ya want for nothing?");
    EXPECT_EQ(platform::HmacSha256("", ""), empty);

    std::string fromThread;
    std::thread other([&] { fromThread = platform::HmacSha256("", ""); });
    other.join();
    EXPECT_EQ(fromThread, empty);
}

}  // namespace
