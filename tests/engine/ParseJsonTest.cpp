/*
 * Checks that ParseJson gives either a document or an error on one line, and that it refuses
 * nesting beyond 64 levels. A failure comes in two wordings: error may quote a cut piece of the
 * input, while errorWithoutText tells the same place and reason with nothing quoted. The tables
 * pair broken texts with the start of the expected message.
 */
#include "engine/ParseJson.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Wraps the inner text in that many arrays: a depth of 2 gives [[1]].
std::string Nested(int depth, const std::string& inner = "1") {
    return std::string(static_cast<std::size_t>(depth), '[') + inner +
           std::string(static_cast<std::size_t>(depth), ']');
}

TEST(ParseJsonTest, DocumentsUpToTheDepthLimitAreRead) {
    // Brackets inside a string are not levels, even behind an escaped quote, so the first and
    // third texts pass. The second stands exactly at the limit.
    for (const std::string& text :
         {std::string(R"({"a": [1, {"b": "[[[[ {{{{"}], "c": null})"), Nested(64),
          std::string(
              R"(["\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["])")}) {
        auto parsed = engine::ParseJson(text);
        EXPECT_TRUE(parsed.document.has_value()) << parsed.error;
        EXPECT_TRUE(parsed.error.empty());
    }
}

TEST(ParseJsonTest, WhatIsNotADocumentComesBackAsOneLineOfError) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Bytes are counted from 1. In the last case the opening part takes 5 bytes and one level, so
    // 63 brackets fill the 64 levels and the 64th, at byte 5 + 64 = 69, is one too many. That is
    // reported before the missing closing brace matters.
    const Case cases[] = {
        {"", "syntax error at byte 1 (while parsing value - unexpected end of input"},
        {R"({"a": 1,})", "syntax error at byte 9 (while parsing object key - unexpected '}'"},
        {"{not",
         "syntax error at byte 3 (while parsing object key - invalid literal; last read: "
         "\"{no\"; expected string literal)"},
        {"\"a\x01\"",
         "syntax error at byte 3 (while parsing value - invalid string: control "
         "character U+0001 (SOH) must be escaped"},
        {"\"\xff\"",
         "syntax error at byte 2 (while parsing value - invalid string: ill-formed "
         "UTF-8 byte; last read: \"\\\"\\xff\")"},
        {R"({"data":{"keys":[],"values":[]},"x":1e400})",
         "a number is out of range (number overflow parsing \"1e400\")"},
        {"[-1e999]", "a number is out of range (number overflow parsing \"-1e999\")"},
        {Nested(65), "nested deeper than 64 levels at byte 65"},
        {Nested(150'000), "nested deeper than 64 levels at byte 65"},
        {R"({"a":)" + Nested(64, "{}"), "nested deeper than 64 levels at byte 69"},
    };
    for (const Case& c : cases) {
        auto parsed = engine::ParseJson(c.text);
        // Cut because one of the texts is 300,001 bytes long.
        EXPECT_FALSE(parsed.document.has_value()) << c.text.substr(0, 80);
        // Compares just as much as the table gives, so a case may leave the tail of a message
        // open.
        EXPECT_EQ(parsed.error.substr(0, c.error.size()), c.error) << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
}

// For a text whose content must stay out of the log: the same where and why,
// and nothing of the text.
TEST(ParseJsonTest, TheErrorWithoutTextQuotesNoneOfIt) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"root:SECRET", "syntax error at byte 1 (while parsing value - invalid literal)"},
        {"{SECRET",
         "syntax error at byte 2 (while parsing object key - invalid literal; expected string "
         "literal)"},
        {"[\"SECRET\xff\"]",
         "syntax error at byte 9 (while parsing value - invalid string: ill-formed UTF-8 byte)"},
        {R"({"SECRET": 1e400})", "a number is out of range (number overflow)"},
        {"[1e4000000000SECRET]", "a number is out of range (number overflow)"},
        {R"(["SECRET", 1,])", "syntax error at byte 14 (while parsing value - unexpected ']'"},
        {Nested(65), "nested deeper than 64 levels at byte 65"},
    };
    for (const Case& c : cases) {
        auto parsed = engine::ParseJson(c.text);
        EXPECT_FALSE(parsed.document.has_value()) << c.text;
        EXPECT_EQ(parsed.errorWithoutText.substr(0, c.error.size()), c.error)
            << parsed.errorWithoutText;
        EXPECT_EQ(parsed.errorWithoutText.find("SECRET"), std::string::npos);
        // These words introduce the quoted input in the full message, so they must go together
        // with the quote.
        EXPECT_EQ(parsed.errorWithoutText.find("last read"), std::string::npos);
    }
}

TEST(ParseJsonTest, AQuotedPieceOfTheTextIsCut) {
    const std::string text = "\"" + std::string(100'000, 'a');  // a string that never ends
    auto parsed = engine::ParseJson(text);
    ASSERT_FALSE(parsed.document.has_value());
    EXPECT_LT(parsed.error.size(), 200u) << parsed.error;
    // The text is 100,001 bytes with its opening quote; 40 are shown and 99,961 counted.
    EXPECT_NE(parsed.error.find("... (99961 more bytes)"), std::string::npos) << parsed.error;

    // A 1 with 400 zeros is beyond the range of a double, so this takes the number error, whose
    // quote must be cut as well.
    auto number = engine::ParseJson("[1" + std::string(400, '0') + "]");
    ASSERT_FALSE(number.document.has_value());
    EXPECT_LT(number.error.size(), 200u) << number.error;
}

}  // namespace
