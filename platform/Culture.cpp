/*
 * Converts numbers to text and back under a culture's separators and signs. Parsing runs in two
 * stages: a scanner checks the text against the allowed styles and splits it into sign, digit
 * strings and exponent, then a converter turns those into an integer or a floating value, so the
 * digits stay exact until the last step. The floating parsers first try the NaN and infinity
 * spellings, which hold no digits for the scanner. Formatting goes the other way, from locale-free
 * digits to which the culture's signs and separators are added. Unreadable or overflowing input
 * yields an empty optional, not an exception.
 */
#include "platform/Culture.h"

#include "engine/FloatFromChars.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

namespace platform {

namespace {

// The same words serve every culture; only the sign before infinity is the culture's own.
constexpr std::string_view kNaN = "NaN";
constexpr std::string_view kInfinity = "Infinity";
constexpr std::string_view kInfinitySign = "\u221E";

// Shortest-form values switch to scientific notation outside this range of
// decimal exponents.
constexpr int kLargestFixedExponent = 14;
// Both bounds are inclusive: 0.00001 has exponent -5 and stays fixed, 0.000001 becomes "1E-06".
constexpr int kSmallestFixedExponent = -5;

// ASCII white space only; a no-break space is not skipped and so makes a number text fail.
bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Folds ASCII letters only, independent of the C locale. The size test comes first because
// std::equal reads as many characters of b as a has.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Expects integer digits without sign or decimals. A separator goes in wherever a multiple of
// three digits remains: for "1234567" that is before the 2 (six left) and the 5 (three left),
// giving "1,234,567".
std::string GroupDigits(std::string_view digits, const std::string& separator) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 * separator.size());
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

// A number text taken apart; the digits are still text so that integers and
// floats can each convert it exactly.
struct ScannedNumber {
    // The value is integerDigits and fractionDigits joined, times ten to the power of exponent
    // minus the number of fraction digits: "-12.5e3" holds "12", "5" and 3, so 125 times 10^2,
    // negated.
    bool negative = false;
    std::string integerDigits;
    std::string fractionDigits;
    long long exponent = 0;
};

// Reads the text once from left to right, so an instance serves a single Scan. It keeps a view of
// the text and a reference to the culture; both must outlive it.
class NumberScanner {
public:
    NumberScanner(std::string_view text, NumberStyles styles, const Culture& culture)
        : text_(text), styles_(styles), culture_(culture) {}

    // The sign and currency flags are shared by the leading and trailing parts, so each may appear
    // once in the whole text: "-5-" fails even where both sign positions are allowed.
    std::optional<ScannedNumber> Scan() {
        ScannedNumber number;
        bool signSeen = false;
        bool parentheses = false;
        bool currencySeen = false;

        // Leading part: white space, one sign or opening parenthesis, one currency symbol.
        while (pos_ < text_.size()) {
            // After a sign, white space is accepted only once a currency symbol has been seen: "-$
            // 5" can pass, while "- 5" stops here and fails for want of a digit.
            if (IsWhite(text_[pos_]) && Allows(NumberStyles::AllowLeadingWhite) &&
                (!signSeen || currencySeen)) {
                ++pos_;
            } else if (!signSeen && Allows(NumberStyles::AllowLeadingSign) &&
                       Take(culture_.NegativeSign())) {
                signSeen = true;
                number.negative = true;
            } else if (!signSeen && Allows(NumberStyles::AllowLeadingSign) &&
                       Take(culture_.PositiveSign())) {
                signSeen = true;
            } else if (!signSeen && Allows(NumberStyles::AllowParentheses) && Take("(")) {
                // The parenthesis takes the place of the sign, so no other sign may follow; "(5)"
                // reads as -5.
                signSeen = true;
                parentheses = true;
                number.negative = true;
            } else if (!currencySeen && Allows(NumberStyles::AllowCurrencySymbol) &&
                       Take(culture_.CurrencySymbol())) {
                currencySeen = true;
            } else {
                break;
            }
        }

        bool digitsSeen = false;
        bool decimalSeen = false;
        while (pos_ < text_.size()) {
            // Group separators count only after a digit and before the decimal separator, and
            // their spacing is not checked: "1,2,3" reads as 123. Under de-DE with thousands
            // allowed, "1.234" is 1234.
            char c = text_[pos_];
            if (IsDigit(c)) {
                (decimalSeen ? number.fractionDigits : number.integerDigits) += c;
                digitsSeen = true;
                ++pos_;
            } else if (!decimalSeen && Allows(NumberStyles::AllowDecimalPoint) &&
                       Take(culture_.DecimalSeparator())) {
                decimalSeen = true;
            } else if (!decimalSeen && digitsSeen && Allows(NumberStyles::AllowThousands) &&
                       Take(culture_.GroupSeparator())) {
            } else {
                break;
            }
        }
        // Digits on either side of the decimal separator are enough, so ".5" and "5." pass while
        // "." alone does not.
        if (!digitsSeen) return std::nullopt;

        if (Allows(NumberStyles::AllowExponent) && pos_ < text_.size() &&
            (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ScanExponent(number);
        }

        bool closed = false;
        while (pos_ < text_.size()) {
            if (IsWhite(text_[pos_]) && Allows(NumberStyles::AllowTrailingWhite)) {
                ++pos_;
            } else if (!signSeen && Allows(NumberStyles::AllowTrailingSign) &&
                       Take(culture_.NegativeSign())) {
                signSeen = true;
                number.negative = true;
            } else if (!signSeen && Allows(NumberStyles::AllowTrailingSign) &&
                       Take(culture_.PositiveSign())) {
                signSeen = true;
            } else if (parentheses && !closed && Take(")")) {
                closed = true;
            } else if (!currencySeen && Allows(NumberStyles::AllowCurrencySymbol) &&
                       Take(culture_.CurrencySymbol())) {
                currencySeen = true;
            } else {
                break;
            }
        }
        // Whatever the trailing part did not take makes the whole text invalid; a number is never
        // read from a mere prefix. An opened parenthesis must also have been closed.
        if (pos_ != text_.size() || parentheses != closed) return std::nullopt;
        return number;
    }

private:
    bool Allows(NumberStyles flag) const { return HasStyle(styles_, flag); }

    // An empty token never matches. A culture with an empty group separator would otherwise match
    // without advancing, and the digit loop would not end.
    bool Take(std::string_view token) {
        if (token.empty() || text_.substr(pos_, token.size()) != token) return false;
        pos_ += token.size();
        return true;
    }

    // An 'e' without digits after it is not an exponent; it is left for the
    // trailing part to refuse.
    void ScanExponent(ScannedNumber& number) {
        // Kept so that the 'e' and a sign after it can be given back when no digit follows.
        std::size_t start = pos_;
        ++pos_;
        bool negative = false;
        if (Take(culture_.NegativeSign())) {
            negative = true;
        } else {
            Take(culture_.PositiveSign());
        }
        if (pos_ >= text_.size() || !IsDigit(text_[pos_])) {
            pos_ = start;
            return;
        }
        // Saturates: any exponent this large already over- or underflows.
        long long value = 0;
        while (pos_ < text_.size() && IsDigit(text_[pos_])) {
            value = std::min(value * 10 + (text_[pos_] - '0'), 100'000'000LL);
            ++pos_;
        }
        number.exponent = negative ? -value : value;
    }

    std::string_view text_;
    NumberStyles styles_;
    const Culture& culture_;
    // Never passes text_.size(); substr in Take would throw beyond it.
    std::size_t pos_ = 0;
};

// Accepts a fraction or exponent as long as the value is whole: "1.00" gives 1 and "1.5e1" gives
// 15, while "1.5" gives nothing. Works on the digit text, so no large value loses precision
// through a double.
template <typename T>
std::optional<T> ToInteger(const std::optional<ScannedNumber>& scanned) {
    if (!scanned) return std::nullopt;
    std::string digits = scanned->integerDigits + scanned->fractionDigits;
    // The power of ten still to apply to the joined digits; "1.50" becomes "150" with scale -2.
    long long scale = scanned->exponent - static_cast<long long>(scanned->fractionDigits.size());
    if (scale < 0) {
        // Digits moved behind the decimal point must all be zero.
        std::size_t dropped = static_cast<std::size_t>(std::min<long long>(-scale, digits.size()));
        if (digits.find_first_not_of('0', digits.size() - dropped) != std::string::npos) {
            return std::nullopt;
        }
        digits.resize(digits.size() - dropped);
    }
    std::size_t first = digits.find_first_not_of('0');
    // Zero is settled before the scale is looked at, so "0e99" is 0 and not an overflow.
    if (first == std::string::npos) return T{0};
    digits.erase(0, first);
    if (scale > 0) {
        // The first digit is now nonzero, so 21 or more appended zeros exceed even 64 bits. The
        // bound also keeps a huge exponent from building a huge string.
        if (scale > 20) return std::nullopt;
        digits.append(static_cast<std::size_t>(scale), '0');
    }

    using Unsigned = std::make_unsigned_t<T>;
    // A negative value may be one larger in magnitude: 2147483648 against 2147483647 for 32 bits.
    const Unsigned limit = scanned->negative
                               ? Unsigned(Unsigned(std::numeric_limits<T>::max()) + 1u)
                               : Unsigned(std::numeric_limits<T>::max());
    Unsigned magnitude = 0;
    for (char c : digits) {
        Unsigned digit = Unsigned(c - '0');
        // Tests before multiplying, so the unsigned value cannot wrap. With limit 2147483647 and
        // magnitude 214748364, a next digit 7 passes (2147483640 / 10 = 214748364), but 8 fails
        // (2147483639 / 10 = 214748363).
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = Unsigned(magnitude * 10 + digit);
    }
    if (!scanned->negative) return static_cast<T>(magnitude);
    // Negate in the unsigned domain so the most negative value needs no overflow.
    return static_cast<T>(Unsigned(0) - magnitude);
}

// Recognises NaN and infinity; an empty result means only that the text is neither, and the caller
// goes on to scan it as a number.
template <typename T>
std::optional<T> SpecialValue(std::string_view text, NumberStyles styles, const Culture& culture) {
    if (HasStyle(styles, NumberStyles::AllowLeadingWhite)) {
        while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
    }
    if (HasStyle(styles, NumberStyles::AllowTrailingWhite)) {
        while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
    }
    // Tested before the sign is removed, so a signed NaN is not recognised.
    if (EqualsIgnoreCase(text, kNaN)) return std::numeric_limits<T>::quiet_NaN();
    bool negative = false;
    if (!culture.NegativeSign().empty() && text.starts_with(culture.NegativeSign())) {
        negative = true;
        text.remove_prefix(culture.NegativeSign().size());
    } else if (!culture.PositiveSign().empty() && text.starts_with(culture.PositiveSign())) {
        text.remove_prefix(culture.PositiveSign().size());
    }
    if (EqualsIgnoreCase(text, kInfinity) || text == kInfinitySign) {
        return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    }
    return std::nullopt;
}

// Rebuilds the number as plain digits and an exponent without any culture's symbols: "12,5" under
// de-DE becomes "125e-1". The sign is applied afterwards.
template <typename T>
std::optional<T> ToFloating(const std::optional<ScannedNumber>& scanned) {
    if (!scanned) return std::nullopt;
    std::string digits = scanned->integerDigits + scanned->fractionDigits;
    std::size_t first = digits.find_first_not_of('0');
    // Keeps the sign of zero, so "-0" and a negative value that underflows both read as -0.
    const T zero = scanned->negative ? -T{0} : T{0};
    if (first == std::string::npos) return zero;
    digits.erase(0, first);
    long long exponent = scanned->exponent - static_cast<long long>(scanned->fractionDigits.size());

    // One conversion from the decimal digits to the target type, so a float is
    // rounded once and not through a double first.
    std::string normalised = digits + "e" + std::to_string(exponent);
    T value{};
    auto [end, error] =
        engine::FloatFromChars(normalised.data(), normalised.data() + normalised.size(), value);
    if (error == std::errc::result_out_of_range) {
        // A value of at least 1 that is out of range overflowed; anything
        // smaller underflowed, which reads as zero.
        if (static_cast<long long>(digits.size()) + exponent > 0) return std::nullopt;
        return zero;
    }
    if (error != std::errc{} || end != normalised.data() + normalised.size()) return std::nullopt;
    return scanned->negative ? -value : value;
}

// Shortest round-trip digits and the decimal exponent of the first one.
struct ShortestDigits {
    std::string digits;
    int exponent = 0;
};

// Expects a finite magnitude without sign. 123.45 is written as "1.2345e+02" and comes back as
// digits "12345" with exponent 2.
template <typename T>
ShortestDigits Shortest(T magnitude) {
    std::array<char, 64> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                std::chars_format::scientific);
    std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    std::size_t e = text.find('e');
    ShortestDigits out;
    for (char c : text.substr(0, e)) {
        if (IsDigit(c)) out.digits += c;
    }
    std::string_view exponent = text.substr(e + 1);
    bool negative = exponent.front() == '-';
    // from_chars does not accept a plus sign, so the sign is removed and applied by hand.
    exponent.remove_prefix(1);
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), out.exponent);
    if (negative) out.exponent = -out.exponent;
    return out;
}

// Chooses the layout by the exponent of the first digit: 1500 has digits "15" and exponent 3, so
// two zeros are appended; 12.5 has exponent 1 and is split after two digits.
template <typename T>
std::string FloatingText(T value, const Culture& culture) {
    // Checked before the sign bit is read, so NaN is never written with a sign.
    if (std::isnan(value)) return std::string(kNaN);
    std::string sign = std::signbit(value) ? culture.NegativeSign() : std::string();
    if (std::isinf(value)) return sign + std::string(kInfinity);

    ShortestDigits shortest = Shortest(std::fabs(value));
    const std::string& digits = shortest.digits;
    const int exponent = shortest.exponent;
    std::string out = sign;
    if (exponent > kLargestFixedExponent || exponent < kSmallestFixedExponent) {
        out += digits[0];
        if (digits.size() > 1) out += culture.DecimalSeparator() + digits.substr(1);
        out += exponent < 0 ? "E-" : "E+";
        // The exponent has at least two digits, as in "1E+15" and "1E-06".
        if (std::abs(exponent) < 10) out += '0';
        out += std::to_string(std::abs(exponent));
    } else if (exponent >= 0) {
        std::size_t integerLength = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= integerLength) {
            out += digits + std::string(integerLength - digits.size(), '0');
        } else {
            out += digits.substr(0, integerLength) + culture.DecimalSeparator() +
                   digits.substr(integerLength);
        }
    } else {
        // Exponent -3 puts two zeros after the separator: 0.0015 is "0", the separator, "00" and
        // "15".
        out += "0" + culture.DecimalSeparator() +
               std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return out;
}

// The 24 characters hold any 64-bit value, at most 20 with its sign. The minus from to_chars is
// replaced by the culture's sign.
template <typename T>
std::string IntegerText(T value, const Culture& culture) {
    std::array<char, 24> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    if (text.front() == '-') return culture.NegativeSign() + std::string(text.substr(1));
    return std::string(text);
}

}  // namespace

Culture::Culture(std::string name, std::string decimalSeparator, std::string groupSeparator,
                 std::string negativeSign, std::string positiveSign, std::string currencySymbol)
    : name_(std::move(name)),
      decimalSeparator_(std::move(decimalSeparator)),
      groupSeparator_(std::move(groupSeparator)),
      negativeSign_(std::move(negativeSign)),
      positiveSign_(std::move(positiveSign)),
      currencySymbol_(std::move(currencySymbol)) {}

// Built on first use and kept for the rest of the process, like the other two cultures, so
// references to them and the pointers from Find can be stored.
const Culture& Culture::Invariant() {
    static const Culture culture("", ".", ",", "-", "+", "\u00A4");
    return culture;
}

const Culture& Culture::EnUs() {
    static const Culture culture("en-US", ".", ",", "-", "+", "$");
    return culture;
}

const Culture& Culture::DeDe() {
    static const Culture culture("de-DE", ",", ".", "-", "+", "\u20AC");
    return culture;
}

// Returns null for a name other than these three; there is no fallback to a related culture.
const Culture* Culture::Find(std::string_view name) {
    for (const Culture* culture : {&Invariant(), &EnUs(), &DeDe()}) {
        if (EqualsIgnoreCase(culture->Name(), name)) return culture;
    }
    return nullptr;
}

const std::string& Culture::Name() const { return name_; }
const std::string& Culture::DecimalSeparator() const { return decimalSeparator_; }
const std::string& Culture::GroupSeparator() const { return groupSeparator_; }
const std::string& Culture::NegativeSign() const { return negativeSign_; }
const std::string& Culture::PositiveSign() const { return positiveSign_; }
const std::string& Culture::CurrencySymbol() const { return currencySymbol_; }

// Rounds on decimal text: 0.125 becomes the digits "012" with a 5 following, so "013" and 0.13.
// The double nearest 2.675 lies just below it, its third decimal is 4, and the result is 2.67.
std::string Culture::FormatN2(double value) const {
    if (std::isnan(value)) return std::string(kNaN);
    if (std::isinf(value))
        return (value < 0 ? negativeSign_ : std::string()) + std::string(kInfinity);

    // Enough fraction digits to write the binary value exactly, so rounding
    // sees the true value and not an already rounded one.
    double magnitude = std::fabs(value);
    int binaryExponent = 0;
    std::frexp(magnitude, &binaryExponent);
    // The lowest of the 53 mantissa bits is worth 2^(binaryExponent - 53), which takes 53 -
    // binaryExponent decimals to write exactly. At least 3 are needed because the third decides
    // the rounding; the smallest double needs 1126.
    int precision = std::clamp(53 - binaryExponent, 3, 1130);
    std::string exact(1500, '\0');
    auto result = std::to_chars(exact.data(), exact.data() + exact.size(), magnitude,
                                std::chars_format::fixed, precision);
    exact.resize(static_cast<std::size_t>(result.ptr - exact.data()));

    std::size_t point = exact.find('.');
    // Integer part and two decimals without the point, so a carry can run from the cents into the
    // integer digits.
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, 2);
    if (exact[point + 3] >= '5') {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        // Every digit was a 9: 9.999 gives "999", turns to "000" and gains a leading 1, which ends
        // as 10.00.
        if (i == 0) {
            digits = std::string(1, '1') + digits;
        } else {
            ++digits[i - 1];
        }
    }
    // The sign is decided after rounding, so -0.001 is written as zero without a sign.
    bool zero = digits.find_first_not_of('0') == std::string::npos;
    std::string out = (std::signbit(value) && !zero) ? negativeSign_ : std::string();
    // The last two digits are the decimals; to_chars writes at least one integer digit, so the
    // part before them is never empty.
    out += GroupDigits(std::string_view(digits).substr(0, digits.size() - 2), groupSeparator_);
    out += decimalSeparator_;
    out += digits.substr(digits.size() - 2);
    return out;
}

// Stays a float throughout: 0.1f gives "0.1", where widening it to double first would give
// 0.10000000149011612.
std::string Culture::ToText(float value) const { return FloatingText(value, *this); }
std::string Culture::ToText(double value) const { return FloatingText(value, *this); }
std::string Culture::ToText(int value) const { return IntegerText(value, *this); }
std::string Culture::ToText(std::int64_t value) const { return IntegerText(value, *this); }

std::optional<std::int32_t> Culture::ParseInt(std::string_view text, NumberStyles styles) const {
    return ToInteger<std::int32_t>(NumberScanner(text, styles, *this).Scan());
}

std::optional<std::int64_t> Culture::ParseLong(std::string_view text, NumberStyles styles) const {
    return ToInteger<std::int64_t>(NumberScanner(text, styles, *this).Scan());
}

std::optional<float> Culture::ParseFloat(std::string_view text, NumberStyles styles) const {
    // Must come before the scan, which refuses any text without a digit.
    if (auto special = SpecialValue<float>(text, styles, *this)) return special;
    return ToFloating<float>(NumberScanner(text, styles, *this).Scan());
}

std::optional<double> Culture::ParseDouble(std::string_view text, NumberStyles styles) const {
    if (auto special = SpecialValue<double>(text, styles, *this)) return special;
    return ToFloating<double>(NumberScanner(text, styles, *this).Scan());
}

}  // namespace platform
