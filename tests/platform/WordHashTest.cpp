#include "platform/WordHash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform {
namespace {

TEST(WordHashTest, TextsThatDifferKeyApart) {
    using namespace std::string_literals;
    // Lengths around a word, a zero byte at the end, one bit anywhere.
    const std::string texts[] = {"",
                                 "\0"s,
                                 "\0\0"s,
                                 "a",
                                 "a\0"s,
                                 "1234567",
                                 "12345678",
                                 "123456789",
                                 "12345679",
                                 "223456789",
                                 "123456788",
                                 "1234567812345678",
                                 "1234567812345679"};
    std::set<std::uint64_t> keys;
    for (const std::string& text : texts) keys.insert(WordHash(text));
    EXPECT_EQ(keys.size(), std::size(texts));
    EXPECT_NE(WordHash("b", WordHash("a")), WordHash("", WordHash("ab")));
}

TEST(WordHashTest, AStoredKeyStaysTheSameInEveryBuild) {
    EXPECT_EQ(WordHash(""), 10723405418788926240ull);
    EXPECT_EQ(WordHash("{\"event\":\"rw_offerSuccess\"}", WordHash("/v2/event")),
              6785771967093649692ull);
    // Bytes past ASCII in the tail: plain char is signed on a desktop, unsigned on a phone.
    EXPECT_EQ(WordHash("r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC"), 10740173449581016236ull);
}

}  // namespace
}  // namespace platform
