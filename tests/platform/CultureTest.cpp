/*
 * Checks how numbers are written and read in the invariant, German and US cultures. Formatting
 * comes in two kinds: FormatN2, with two decimals and grouped digits, and ToText, the shortest
 * text that reads back to the same value. Parsing takes a set of style flags that decide which
 * signs, separators, exponents and currency symbols are accepted, and gives an empty optional for
 * a refused text. Most tests walk a table of cases, and round trips tie the two directions
 * together.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "platform/Culture.h"

namespace platform {
namespace {

using Styles = NumberStyles;

const Culture& Inv() { return Culture::Invariant(); }
const Culture& De() { return Culture::DeDe(); }
const Culture& Us() { return Culture::EnUs(); }

TEST(CultureTest, KnownCulturesAreFoundByNameIgnoringCase) {
    // Addresses are compared: Find returns the shared instance, whatever the case of the name, and
    // a null pointer for a name it does not know.
    EXPECT_EQ(Culture::Find("de-DE"), &De());
    EXPECT_EQ(Culture::Find("DE-de"), &De());
    EXPECT_EQ(Culture::Find("en-us"), &Us());
    EXPECT_EQ(Culture::Find(""), &Inv());
    EXPECT_EQ(Culture::Find("xx-XX"), nullptr);
    EXPECT_EQ(De().DecimalSeparator(), ",");
    EXPECT_EQ(De().GroupSeparator(), ".");
    EXPECT_EQ(Inv().CurrencySymbol(), "\u00A4");
}

struct N2Case {
    const Culture* culture;
    // Floats in the table widen to double without change, so 7.126f arrives as about 7.1259999 and
    // is rounded from there.
    double value;
    std::string expected;
};

TEST(CultureTest, FormatN2RoundsTheExactBinaryValueHalfAwayFromZero) {
    // Rounding looks at the stored binary value, not at the decimal literal. 7.125 is stored
    // exactly, so it is a true tie and goes away from zero to 7.13, where rounding to even would
    // give 7.12. 1.005 is stored slightly low and gives 1.00. A result that rounds to zero loses
    // its sign, so -0.004 is "0.00", and 999.995 carries into a new digit group.
    const std::vector<N2Case> cases = {
        {&Inv(), 0.0, "0.00"},
        {&Inv(), 7.125, "7.13"},  // an exact tie in binary
        {&Inv(), 7.126f, "7.13"},
        {&Inv(), -0.125, "-0.13"},
        {&Inv(), 1.005, "1.00"},  // just below 1.005 in binary
        {&Inv(), 2.675, "2.67"},
        {&Inv(), 0.005, "0.01"},  // just above 0.005 in binary
        {&Inv(), 999.995, "1,000.00"},
        {&Inv(), 1234567.891, "1,234,567.89"},
        {&Inv(), -1234.5, "-1,234.50"},
        {&Inv(), 100.0, "100.00"},
        {&Inv(), -0.004, "0.00"},
        {&Inv(), -0.0, "0.00"},
        {&Inv(), 1e21, "1,000,000,000,000,000,000,000.00"},
        {&Inv(), 5e-324, "0.00"},
        {&Inv(), std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {&Inv(), -std::numeric_limits<double>::infinity(), "-Infinity"},
        {&De(), 1234567.891, "1.234.567,89"},
        {&De(), 7.126f, "7,13"},
        {&De(), -0.004, "0,00"},
        {&Us(), 1000.0, "1,000.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.culture->FormatN2(c.value), c.expected)
            << c.value << " in \"" << c.culture->Name() << "\"";
    }
}

TEST(CultureTest, N2FormReadsBackInItsOwnCulture) {
    for (const Culture* culture : {&Inv(), &De(), &Us()}) {
        // Two decimals lose digits, so 7.126f comes back as 7.13f and not as itself.
        EXPECT_EQ(culture->ParseFloat(culture->FormatN2(7.126f)), 7.13f) << culture->Name();
        // Floats of this size are 0.125 apart, so the literal is stored as 1234567.875. It is
        // written with .88 at the end, and the float nearest to that is 1234567.875 again.
        EXPECT_EQ(culture->ParseFloat(culture->FormatN2(1234567.891f)), 1234567.875f)
            << culture->Name();
    }
}

struct TextCase {
    const Culture* culture;
    // The type has to be kept, because the shortest text depends on it: 0.1f needs just "0.1",
    // though as a double the same value would need many more digits.
    std::variant<float, double, int, std::int64_t> value;
    std::string expected;
};

TEST(CultureTest, ToTextGivesTheShortestFormInTheCulture) {
    // The exponent form starts at different sizes: a double of 1e14 is written out and 1e15 is
    // not. On the small side 0.0001 is written out and 1e-6 is not. The exponent has a sign and at
    // least two digits, as in "1E-06". Unlike FormatN2, negative zero keeps its sign here. The
    // culture changes the decimal separator but adds no grouping.
    const std::vector<TextCase> cases = {
        {&Inv(), 3.0f, "3"},
        {&Inv(), 7.126f, "7.126"},
        {&Inv(), 0.1f, "0.1"},
        {&Inv(), -2.5f, "-2.5"},
        {&Inv(), 123456.789f, "123456.79"},
        {&Inv(), 16777216.0f, "16777216"},
        {&Inv(), 1234567.0f, "1234567"},  // never grouped
        {&Inv(), 1e20f, "1E+20"},
        {&Inv(), 1.5e-7f, "1.5E-07"},
        {&Inv(), 0.0001f, "0.0001"},
        {&Inv(), -0.0f, "-0"},
        {&Inv(), std::numeric_limits<float>::max(), "3.4028235E+38"},
        {&Inv(), std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {&Inv(), -std::numeric_limits<float>::infinity(), "-Infinity"},
        {&Inv(), 0.1 + 0.2, "0.30000000000000004"},
        {&Inv(), 1e14, "100000000000000"},
        {&Inv(), 1e15, "1E+15"},
        {&Inv(), 1.5e300, "1.5E+300"},
        {&Inv(), 1e-6, "1E-06"},
        {&Inv(), 42, "42"},
        {&Inv(), std::numeric_limits<int>::min(), "-2147483648"},
        {&Inv(), std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {&De(), 7.126f, "7,126"},
        {&De(), 1.5e-7f, "1,5E-07"},
        {&De(), 1234.5, "1234,5"},
        {&De(), 3.0f, "3"},
        {&De(), -12, "-12"},
    };
    for (const auto& c : cases) {
        // The visitor calls ToText with the type held in the variant, so each case reaches the
        // overload for its own type.
        std::string text = std::visit([&](auto v) { return c.culture->ToText(v); }, c.value);
        EXPECT_EQ(text, c.expected) << "in \"" << c.culture->Name() << "\"";
    }
}

TEST(CultureTest, TextFormReadsBackToTheSameBits) {
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(20240611);
    // Edge values first: the smallest subnormal, the smallest normal number, the largest float,
    // and a negative value just below the normal range.
    std::vector<float> floats = {0.1f,
                                 7.126f,
                                 1e-45f,
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::max(),
                                 -1.17549421e-38f,
                                 1e7f};
    std::vector<double> doubles = {0.1, 5e-324, std::numeric_limits<double>::max(), 1e15, -2.5e-5};
    for (int i = 0; i < 2000; ++i) {
        // Random bit patterns spread over all exponents, which random values from an interval
        // would not do. Infinities and NaN are left out, as the bits of a NaN are not carried by
        // its text.
        float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        double d = std::bit_cast<double>((std::uint64_t(random()) << 32) | random());
        if (std::isfinite(f)) floats.push_back(f);
        if (std::isfinite(d)) doubles.push_back(d);
    }
    for (const Culture* culture : {&Inv(), &De()}) {
        for (float f : floats) {
            auto back = culture->ParseFloat(culture->ToText(f));
            // Must be an ASSERT, since the value is dereferenced next.
            ASSERT_TRUE(back) << culture->ToText(f);
            // Bits are compared because == would let -0 pass for 0.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(f))
                << culture->ToText(f);
        }
        for (double d : doubles) {
            auto back = culture->ParseDouble(culture->ToText(d));
            ASSERT_TRUE(back) << culture->ToText(d);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(d))
                << culture->ToText(d);
        }
    }
}

struct IntCase {
    const Culture* culture;
    std::string text;
    Styles styles;
    // Wide enough for the ParseLong table as well, which shares this type.
    std::optional<std::int64_t> expected;  // nullopt: refused
};

TEST(CultureTest, ParseIntAcceptsExactlyWhatItsStylesAllow) {
    // Each set adds one permission to Integer, so a text that passes in one and fails in another
    // shows what the flag does: "1,000" needs thousands and "3.0" needs decimals.
    const Styles integer = Styles::Integer;
    const Styles thousands = Styles::Integer | Styles::AllowThousands;
    const Styles decimals = Styles::Integer | Styles::AllowDecimalPoint;
    // Group separators are ignored wherever they stand after the first digit, so "1,,0,00" is
    // 1000, but ",100" is refused. With decimals or exponents the value itself must be whole:
    // "1.5e1" is 15 and passes, "1.25e1" is 12.5 and does not, and "1500e-2" is 15 again. A number
    // may have one sign, leading, trailing or as parentheses, so "-5-" and "(-5)" fail. In German
    // the separators swap roles, which makes "1.000" a thousand and "3.0" a refusal under
    // decimals.
    const std::vector<IntCase> cases = {
        {&Inv(), "42", integer, 42},
        {&Inv(), " \t\r\n\v\f-42 \n", integer, -42},
        {&Inv(), "+7", integer, 7},
        {&Inv(), "0042", integer, 42},
        {&Inv(), "-0", integer, 0},
        {&Inv(), "2147483647", integer, 2147483647},
        {&Inv(), "-2147483648", integer, -2147483648LL},
        {&Inv(), "2147483648", integer, std::nullopt},
        {&Inv(), "-2147483649", integer, std::nullopt},
        {&Inv(), "", integer, std::nullopt},
        {&Inv(), "  ", integer, std::nullopt},
        {&Inv(), "-", integer, std::nullopt},
        {&Inv(), "+", integer, std::nullopt},
        {&Inv(), "--5", integer, std::nullopt},
        {&Inv(), "+-5", integer, std::nullopt},
        {&Inv(), "- 5", integer, std::nullopt},
        {&Inv(), "5-", integer, std::nullopt},
        {&Inv(), "4 2", integer, std::nullopt},
        {&Inv(), "1,5", integer, std::nullopt},
        {&Inv(), "3.0", integer, std::nullopt},
        {&Inv(), "1e3", integer, std::nullopt},
        {&Inv(), "(5)", integer, std::nullopt},
        {&Inv(), "\u00A45", integer, std::nullopt},
        {&Inv(), "12a", integer, std::nullopt},
        {&Inv(), "0x10", integer, std::nullopt},
        {&Inv(), " 5", Styles::None, std::nullopt},
        {&Inv(), "-5", Styles::None, std::nullopt},
        {&Inv(), "5", Styles::None, 5},

        {&Inv(), "1,000", thousands, 1000},
        {&Inv(), "1,,0,00", thousands, 1000},
        {&Inv(), ",100", thousands, std::nullopt},
        {&Inv(), "3.0", decimals, 3},
        {&Inv(), "3.", decimals, 3},
        {&Inv(), ".0", decimals, 0},
        {&Inv(), "3.5", decimals, std::nullopt},
        {&Inv(), "3.0.0", decimals, std::nullopt},
        {&Inv(), ".", decimals, std::nullopt},
        {&Inv(), "5-", Styles::Number, -5},
        {&Inv(), "5+", Styles::Number, 5},
        {&Inv(), "-5-", Styles::Number, std::nullopt},
        {&Inv(), "1,234.00", Styles::Number, 1234},
        {&Inv(), "1e3", Styles::Float, 1000},
        {&Inv(), "1e", Styles::Float, std::nullopt},
        {&Inv(), "1.5e1", Styles::Any, 15},
        {&Inv(), "1.25e1", Styles::Any, std::nullopt},
        {&Inv(), "1500e-2", Styles::Any, 15},
        {&Inv(), "(5)", Styles::Any, -5},
        {&Inv(), "(-5)", Styles::Any, std::nullopt},
        {&Inv(), "(5", Styles::Any, std::nullopt},
        {&Inv(), "5)", Styles::Any, std::nullopt},
        {&Us(), "$5", Styles::Any, 5},
        {&Us(), "5$", Styles::Any, 5},
        {&Us(), "-$ 5", Styles::Any, -5},
        {&Us(), "$5$", Styles::Any, std::nullopt},

        {&De(), "1.000", thousands, 1000},
        {&De(), "1,000", thousands, std::nullopt},
        {&De(), "3,0", decimals, 3},
        {&De(), "3.0", decimals, std::nullopt},
        {&De(), "1.234,00", Styles::Number, 1234},
        {&De(), "5 \u20AC", Styles::Any, 5},
        {&De(), "\u20AC5", Styles::Any, 5},
    };
    for (const auto& c : cases) {
        auto parsed = c.culture->ParseInt(c.text, c.styles);
        if (c.expected) {
            // The cast loses nothing, because the accepted values in this table fit 32 bits; it
            // gives both sides the same optional type.
            EXPECT_EQ(parsed, std::optional<std::int32_t>(static_cast<std::int32_t>(*c.expected)))
                << "\"" << c.text << "\" in \"" << c.culture->Name() << "\"";
        } else {
            EXPECT_EQ(parsed, std::nullopt)
                << "\"" << c.text << "\" in \"" << c.culture->Name() << "\"";
        }
    }
}

TEST(CultureTest, ParseLongChecksTheRangeExactly) {
    // Both limits are read and the next number beyond each is refused. Length alone is no reason
    // to refuse: leading zeros do not count towards the range. "0e99999999999" is 0, although its
    // exponent would not fit 32 bits, while 1e19 is past the maximum of about 9.22e18.
    const std::vector<IntCase> cases = {
        {&Inv(), "9223372036854775807", Styles::Integer, std::numeric_limits<std::int64_t>::max()},
        {&Inv(), "-9223372036854775808", Styles::Integer, std::numeric_limits<std::int64_t>::min()},
        {&Inv(), "9223372036854775808", Styles::Integer, std::nullopt},
        {&Inv(), "-9223372036854775809", Styles::Integer, std::nullopt},
        {&Inv(), "99999999999999999999999", Styles::Integer, std::nullopt},
        {&Inv(), "000000000000000000000000001", Styles::Integer, 1},
        {&Inv(), "1e18", Styles::Any, 1000000000000000000LL},
        {&Inv(), "1e19", Styles::Any, std::nullopt},
        {&Inv(), "0e99999999999", Styles::Any, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.culture->ParseLong(c.text, c.styles), c.expected) << "\"" << c.text << "\"";
    }
}

struct FloatCase {
    const Culture* culture;
    std::string text;
    std::optional<float> expected;
    // Cases that name no styles allow grouping; those that pass Float alone show the same text
    // refused without it.
    Styles styles = Styles::Float | Styles::AllowThousands;
};

TEST(CultureTest, ParseFloatAcceptsCultureTextsAndRefusesTheRest) {
    const float maxFloat = std::numeric_limits<float>::max();
    const float infinity = std::numeric_limits<float>::infinity();
    // 16777217 lies midway between two floats and goes to the even one, 16777216. At the top,
    // 3.4028235e38 rounds to the largest float, while 3.4028236e38 is beyond the point that still
    // rounds down to it and is refused. Too small is treated differently from too large: 1e-50
    // becomes 0 and is accepted.
    const std::vector<FloatCase> cases = {
        {&Inv(), "1.5", 1.5f},
        {&Inv(), "  -2.25 ", -2.25f},
        {&Inv(), "1,234.5", 1234.5f},
        {&Inv(), ".5", 0.5f},
        {&Inv(), "5.", 5.0f},
        {&Inv(), "+3", 3.0f},
        {&Inv(), "1e3", 1000.0f},
        {&Inv(), "1E+3", 1000.0f},
        {&Inv(), "1.5e-7", 1.5e-7f},
        {&Inv(), "0.1", 0.1f},
        {&Inv(), "16777217", 16777216.0f},
        // Just above the midpoint between 1 and the next float: rounding
        // through a double first would land on the midpoint and give 1.
        {&Inv(), "1.00000005960464477550", std::nextafter(1.0f, 2.0f)},
        {&Inv(), "3.4028235e38", maxFloat},
        {&Inv(), "-Infinity", -infinity},
        {&Inv(), "infinity", infinity},
        {&Inv(), "1e-50", 0.0f},
        {&Inv(), "1,5", std::nullopt, Styles::Float},
        {&Inv(), "1e39", std::nullopt},
        {&Inv(), "3.4028236e38", std::nullopt},
        {&Inv(), "", std::nullopt},
        {&Inv(), "-", std::nullopt},
        {&Inv(), ".", std::nullopt},
        {&Inv(), "e5", std::nullopt},
        {&Inv(), "1e", std::nullopt},
        {&Inv(), "1.2.3", std::nullopt},
        {&Inv(), "1 2", std::nullopt},
        {&Inv(), "abc", std::nullopt},
        {&Inv(), "True", std::nullopt},
        {&De(), "1,5", 1.5f},
        {&De(), "1.234,5", 1234.5f},
        {&De(), "1.5", 15.0f},  // the dot groups digits here
        {&De(), "1,5e2", 150.0f},
        {&De(), "1,2,3", std::nullopt},
        {&De(), "1.5", std::nullopt, Styles::Float},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.culture->ParseFloat(c.text, c.styles), c.expected)
            << "\"" << c.text << "\" in \"" << c.culture->Name() << "\"";
    }
    // NaN is not equal to itself, so it cannot be a row of the table. A refusal would turn into 0
    // here and fail the check.
    EXPECT_TRUE(std::isnan(Inv().ParseFloat("NaN").value_or(0.0f)));
    auto negativeZero = Inv().ParseFloat("-1e-50");
    ASSERT_TRUE(negativeZero);
    // The value underflows to zero but keeps its minus, which == cannot see.
    EXPECT_TRUE(std::signbit(*negativeZero));
}

TEST(CultureTest, ParseDoubleUsesTheWholeDoubleRange) {
    // The limits are those of double: 1e308 fits and 1e309 does not. 5e-324 is the smallest
    // positive double, and 1e-400 underflows to 0 instead of being refused.
    EXPECT_EQ(Inv().ParseDouble("0.1"), 0.1);
    EXPECT_EQ(Inv().ParseDouble("1e308"), 1e308);
    EXPECT_EQ(Inv().ParseDouble("1e309"), std::nullopt);
    EXPECT_EQ(Inv().ParseDouble("4.9406564584124654e-324"), 5e-324);
    EXPECT_EQ(Inv().ParseDouble("1e-400"), 0.0);
    EXPECT_EQ(De().ParseDouble("1.000.000,25"), 1000000.25);
}

}  // namespace
}  // namespace platform
