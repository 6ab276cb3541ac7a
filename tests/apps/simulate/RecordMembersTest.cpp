#include "apps/nearmiss/simulate/RecordMembers.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using cli::RecordMembers;

struct Case {
    const char* text;
    // What a parser of the whole document finds under "a" at the top level.
    std::string textOfA;
    std::optional<int> integerOfA;
    std::optional<double> numberOfA;
};

const Case kCases[] = {
    {R"({"a":"x","b":1})", "x", std::nullopt, std::nullopt},
    {R"({"a":7})", "", 7, 7.0},
    {R"({"a":18446744073709551615})", "", static_cast<int>(18446744073709551615ULL),
     18446744073709551615.0},
    {R"({"a":-2.5})", "", std::nullopt, -2.5},
    // The last of a repeated name counts, whatever it is.
    {R"({"a":"x","a":"y"})", "y", std::nullopt, std::nullopt},
    {R"({"a":"x","a":null})", "", std::nullopt, std::nullopt},
    {R"({"a":"x","a":{"a":"z"}})", "", std::nullopt, std::nullopt},
    {R"({"a":"x","a":[1]})", "", std::nullopt, std::nullopt},
    // Only the top level is read.
    {R"({"b":{"a":"z"},"c":["a","z"]})", "", std::nullopt, std::nullopt},
    {R"({"b":{"a":"z"},"a":3})", "", 3, 3.0},
};

// The members read are those the whole document holds.
TEST(RecordMembersTest, ReadsWhatTheWholeDocumentHolds) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const auto whole = nlohmann::json::parse(c.text);
        ASSERT_TRUE(whole.is_object());
        const std::optional<RecordMembers> read = RecordMembers::Read(c.text, {"a"});
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Text("a"), c.textOfA);
        EXPECT_EQ(read->Integer("a"), c.integerOfA);
        EXPECT_EQ(read->Number("a"), c.numberOfA);
        EXPECT_EQ(read->Text("b"), "") << "a name not asked for is not kept";
    }
}

// A record that is not one JSON object has no members.
TEST(RecordMembersTest, ReadsNothingFromWhatIsNoObject) {
    for (const char* text : {"", "[1]", "\"a\"", "{\"a\":1", "{\"a\":1} x", "{\"a\":1}{}"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(RecordMembers::Read(text, {"a"}));
    }
}

}  // namespace
