#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Which parts a number text may have, as a bit set; the composites are the usual
// combinations a device runtime parses with.
enum class NumberStyles : unsigned {
    None = 0,
    AllowLeadingWhite = 1u << 0,
    AllowTrailingWhite = 1u << 1,
    AllowLeadingSign = 1u << 2,
    AllowTrailingSign = 1u << 3,
    AllowParentheses = 1u << 4,
    AllowDecimalPoint = 1u << 5,
    AllowThousands = 1u << 6,
    AllowExponent = 1u << 7,
    AllowCurrencySymbol = 1u << 8,

    Integer = AllowLeadingWhite | AllowTrailingWhite | AllowLeadingSign,
    Float = Integer | AllowDecimalPoint | AllowExponent,
    Number = Integer | AllowTrailingSign | AllowDecimalPoint | AllowThousands,
    Any = Number | AllowParentheses | AllowExponent | AllowCurrencySymbol,
};

constexpr NumberStyles operator|(NumberStyles a, NumberStyles b) {
    return static_cast<NumberStyles>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

constexpr NumberStyles operator&(NumberStyles a, NumberStyles b) {
    return static_cast<NumberStyles>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}

constexpr bool HasStyle(NumberStyles styles, NumberStyles flag) { return (styles & flag) == flag; }

// How the device writes and reads numbers. Values that go through text (money,
// upgrade levels) are formatted and parsed here, so a decimal-comma device
// behaves as it would on a phone.
class Culture {
public:
    Culture(std::string name, std::string decimalSeparator, std::string groupSeparator,
            std::string negativeSign = "-", std::string positiveSign = "+",
            std::string currencySymbol = "\u00A4");

    static const Culture& Invariant();
    static const Culture& EnUs();
    static const Culture& DeDe();
    // Case-insensitive, as culture names are; "" is the invariant culture.
    static const Culture* Find(std::string_view name);

    const std::string& Name() const;
    const std::string& DecimalSeparator() const;
    const std::string& GroupSeparator() const;
    const std::string& NegativeSign() const;
    const std::string& PositiveSign() const;
    const std::string& CurrencySymbol() const;

    // Two decimals, rounded half away from zero, groups of three digits.
    std::string FormatN2(double value) const;

    // The shortest text that reads back to the same value.
    std::string ToText(float value) const;
    std::string ToText(double value) const;
    std::string ToText(int value) const;
    std::string ToText(std::int64_t value) const;

    std::optional<std::int32_t> ParseInt(std::string_view text,
                                         NumberStyles styles = NumberStyles::Integer) const;
    std::optional<std::int64_t> ParseLong(std::string_view text,
                                          NumberStyles styles = NumberStyles::Integer) const;
    std::optional<float> ParseFloat(std::string_view text,
                                    NumberStyles styles = NumberStyles::Float |
                                                          NumberStyles::AllowThousands) const;
    std::optional<double> ParseDouble(std::string_view text,
                                      NumberStyles styles = NumberStyles::Float |
                                                            NumberStyles::AllowThousands) const;

private:
    std::string name_;
    std::string decimalSeparator_;
    std::string groupSeparator_;
    std::string negativeSign_;
    std::string positiveSign_;
    std::string currencySymbol_;
};

}  // namespace platform
