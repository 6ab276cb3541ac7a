/*
 * Checks the helpers that make text from outside fit to print. Quote escapes and shortens it,
 * ValidUtf8 puts a replacement character in place of bytes that are not UTF-8, and IsValidUtf8
 * tells whether such a mend would change anything.
 */
#include "engine/Quote.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(QuoteTest, OutsideTextStaysOnOneLineAndReadsBack) {
    struct Case {
        std::string text, quoted;
    };
    // Well-formed multibyte characters pass unchanged, while control and ill-formed bytes become
    // \x and two digits. The length of 14 is given because a plain literal would end at its zero
    // byte.
    const Case cases[] = {
        {"raceRewards", "\"raceRewards\""},
        {"a\nb\r\tc", "\"a\\nb\\r\\tc\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {std::string("nul\0bell\x07 del\x7f", 14), "\"nul\\x00bell\\x07 del\\x7f\""},
        {"\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\""},
        {"\xff\xc3", "\"\\xff\\xc3\""},
        {"\xe9"
         "1",
         "\"\\xe91\""},
        {"\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},  // a surrogate is not a character
    };
    for (const Case& c : cases) EXPECT_EQ(engine::Quote(c.text), c.quoted) << c.quoted;
}

TEST(QuoteTest, LongTextIsCutAtAWholeCharacterWithTheRestCounted) {
    // The limit counts characters but the remainder counts bytes: with a limit of 3 below, 6 of
    // the 8 bytes are kept and 2 remain.
    EXPECT_EQ(engine::Quote("abcdef", 4), "\"abcd\"... (2 more bytes)");
    // Four characters of two bytes each; the cut never splits one.
    EXPECT_EQ(engine::Quote("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 3),
              "\"\xc3\xa9\xc3\xa9\xc3\xa9\"... (2 more bytes)");
    // No limit is given, so the default of 80 applies: two quotes, 80 characters and the note.
    EXPECT_EQ(engine::Quote(std::string(10'000'000, 'x')).size(),
              2 + 80 + std::string("... (9999920 more bytes)").size());
}

TEST(QuoteTest, InvalidBytesBecomeReplacementCharacters) {
    EXPECT_EQ(engine::ValidUtf8("ok \xc3\xa9"), "ok \xc3\xa9");
    EXPECT_EQ(engine::ValidUtf8("\xff"
                                "a\xc3"),
              "\xEF\xBF\xBD"
              "a\xEF\xBF\xBD");
    EXPECT_EQ(engine::ValidUtf8("\xc0\xaf"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // overlong
}

TEST(QuoteTest, ValidityCheckAgreesWithTheMend) {
    const std::string ascii(20, 'a');
    // The bad byte stands first, last, eighth or ninth, so a check that takes eight bytes at a
    // time would be tried on both sides of its edge.
    for (const std::string& text :
         {std::string(), ascii, ascii + "\xc3\xa9" + ascii, ascii + "\xff", "\xff" + ascii,
          ascii.substr(0, 7) + "\xc3", ascii.substr(0, 8) + "\xc3" + ascii,
          std::string("\xf0\x9f\x98\x80"), std::string("\xed\xa0\x80"), std::string("\xc0\xaf"),
          std::string("nul\0in", 6)}) {
        EXPECT_EQ(engine::IsValidUtf8(text), engine::ValidUtf8(text) == text)
            << engine::Quote(text);
    }
}

}  // namespace
