/*
 * Checks that SaturatingCast drops the fraction of a double, stops at the target type's bounds and
 * turns NaN into 0, first over a table for int, then for a wider and a narrower type.
 */
#include "engine/SaturatingCast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(SaturatingCastTest, TruncatesTowardZeroAndStopsAtTheBounds) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int expected;
    };
    for (const Case& c :
         {Case{3.9, 3}, Case{-3.9, -3}, Case{-0.5, 0}, Case{2147483647.0, kMax},
          Case{2147483647.9, kMax}, Case{2147483648.0, kMax}, Case{3e9, kMax}, Case{kInf, kMax},
          Case{-2147483648.0, kMin}, Case{-2147483648.9, kMin}, Case{-3e9, kMin}, Case{-kInf, kMin},
          Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        EXPECT_EQ(engine::SaturatingCast<int>(c.value), c.expected) << c.value;
    }
    EXPECT_EQ(engine::SaturatingCast<std::int64_t>(1e19), std::numeric_limits<std::int64_t>::max());
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the literal has already become
    // 9007199254740992 before the cast sees it.
    EXPECT_EQ(engine::SaturatingCast<std::int64_t>(9007199254740993.0), 9007199254740992);
    EXPECT_EQ(engine::SaturatingCast<std::uint8_t>(-4.0), 0);
    EXPECT_EQ(engine::SaturatingCast<std::uint8_t>(300.0), 255);
}

}  // namespace
