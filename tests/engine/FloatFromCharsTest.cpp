#include "engine/FloatFromChars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <system_error>

namespace {

constexpr double kUntouched = 42.0;

// Both standard libraries' builds run these, so the reading is the same on each.
TEST(FloatFromCharsTest, ReadsAsFromCharsDoesAndSaysWhereItStopped) {
    struct Case {
        std::string text;
        std::errc error;
        std::size_t read;  // characters taken
        double value;      // kUntouched: left alone
    };
    const Case cases[] = {
        {"7.125", std::errc(), 5, 7.125},
        {"-0.5e2", std::errc(), 6, -50.0},
        {"2.5abc", std::errc(), 3, 2.5},
        {"1,5", std::errc(), 1, 1.0},  // the C locale's point, whatever the process's
        {"0x1p3", std::errc(), 1, 0.0},
        {"1e400", std::errc::result_out_of_range, 5, kUntouched},
        {"", std::errc::invalid_argument, 0, kUntouched},
        {" 1", std::errc::invalid_argument, 0, kUntouched},
        {"+1", std::errc::invalid_argument, 0, kUntouched},
        {"e5", std::errc::invalid_argument, 0, kUntouched},
    };
    for (const Case& c : cases) {
        double value = kUntouched;
        const auto [end, error] =
            engine::FloatFromChars(c.text.data(), c.text.data() + c.text.size(), value);
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(end - c.text.data(), static_cast<std::ptrdiff_t>(c.read)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(FloatFromCharsTest, AFloatIsRoundedOnceAndTheRangeEndsAreKept) {
    // Halfway between two floats and a hair: through a double first, the hair
    // is lost and the tie goes to 16777216.
    const std::string text = "16777217.000000000000000000001";
    float value = 0;
    auto read = engine::FloatFromChars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(read.ec, std::errc());
    EXPECT_EQ(value, 16777218.0f);
    // Only the given range is read, though digits follow it.
    const std::string longer = "12345";
    read = engine::FloatFromChars(longer.data(), longer.data() + 2, value);
    EXPECT_EQ(read.ptr, longer.data() + 2);
    EXPECT_EQ(value, 12.0f);
    EXPECT_EQ(engine::FloatFromChars(text.data(), text.data(), value).ec,
              std::errc::invalid_argument);
}

}  // namespace
