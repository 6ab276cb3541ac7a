/*
 * Turns a comma-separated fault text into checked settings, then picks one outcome per call from
 * them. ParseFaults splits the text and refuses a repeated key, ReadItem stores each value under
 * its key, and the sum of the shares is checked after the last item, so item order does not
 * matter. FaultDraws keeps a copy and lays the shares end to end from 0, so that a single random
 * number decides between them.
 */
#include "server/Faults.h"

#include "engine/FloatFromChars.h"
#include "engine/Quote.h"

#include <charconv>
#include <cmath>
#include <set>
#include <type_traits>

namespace server {

namespace {

using engine::Quote;

template <typename Number>
bool ReadNumber(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    std::from_chars_result read;
    if constexpr (std::is_floating_point_v<Number>)
        read = engine::FloatFromChars(text.data(), end, value);
    else
        read = std::from_chars(text.data(), end, value);
    auto [stop, failure] = read;
    // The whole text must be used up: "0.2x" parses as far as the x and is refused.
    return failure == std::errc() && stop == end;
}

bool ReadShare(std::string_view text, double& share) {
    return ReadNumber(text, share) && std::isfinite(share) && share >= 0 && share <= 1;
}

// One "key=value" item into `faults`; false with `error` set when it is not one.
bool ReadItem(std::string_view item, Faults& faults, std::string& error) {
    const auto equals = item.find('=');
    if (equals == std::string_view::npos) {
        error = "fault " + Quote(item) + " is not key=value";
        return false;
    }
    const std::string_view key = item.substr(0, equals);
    const std::string_view value = item.substr(equals + 1);
    bool read = false;
    if (key == "500") {
        read = ReadShare(value, faults.error);
    } else if (key == "drop") {
        read = ReadShare(value, faults.drop);
    } else if (key == "delay") {
        const auto colon = value.find(':');
        const std::string_view duration =
            colon == std::string_view::npos ? std::string_view() : value.substr(colon + 1);
        // "0.05:200ms" gives the share 0.05 and 200 ms. The unit is checked before two characters
        // are cut off, or "2000" would pass as 20.
        read = colon != std::string_view::npos && ReadShare(value.substr(0, colon), faults.delay) &&
               duration.ends_with("ms") &&
               ReadNumber(duration.substr(0, duration.size() - 2), faults.delayMs) &&
               faults.delayMs >= 0 && faults.delayMs <= 60'000;
        if (!read) {
            error = "fault " + Quote(item) + " is not delay=SHARE:MILLISECONDSms (up to 60000ms)";
            return false;
        }
    } else if (key == "seed") {
        // The seed is unsigned, so "-1" is refused, as is a number too large for 64 bits.
        read = ReadNumber(value, faults.seed);
        if (!read) {
            error = "fault " + Quote(item) + " does not give a whole number seed";
            return false;
        }
    } else {
        error = "unknown fault " + Quote(key) + " (known: 500, drop, delay, seed)";
        return false;
    }
    if (!read) error = "fault " + Quote(item) + " does not give a share between 0 and 1";
    return read;
}

}  // namespace

std::optional<Faults> ParseFaults(std::string_view spec, std::string& error) {
    Faults faults;
    std::set<std::string, std::less<>> seen;
    // An empty text skips the loop and keeps the defaults; a trailing comma leaves an empty item,
    // which ReadItem refuses.
    for (bool more = !spec.empty(); more;) {
        const auto comma = spec.find(',');
        const std::string_view item = spec.substr(0, comma);
        more = comma != std::string_view::npos;
        if (more) spec.remove_prefix(comma + 1);
        const std::string key(item.substr(0, item.find('=')));
        if (!seen.insert(key).second) {
            error = "fault " + Quote(key) + " is given twice";
            return std::nullopt;
        }
        if (!ReadItem(item, faults, error)) return std::nullopt;
    }
    // Decimal shares are rounded in binary, so the small margin admits sums that pass 1 by
    // rounding alone.
    if (faults.error + faults.drop + faults.delay > 1 + 1e-9) {
        error = "the fault shares add up to more than 1";
        return std::nullopt;
    }
    return faults;
}

FaultDraws::FaultDraws(const Faults& faults) : faults_(faults), generator_(faults.seed) {}

Fault FaultDraws::Next() {
    double draw;
    {
        // Drawing advances the generator, so it needs the lock; the shares stay fixed after
        // construction and are read without it.
        std::lock_guard lock(mutex_);
        draw = std::uniform_real_distribution<double>(0, 1)(generator_);
    }
    // With shares 0.2, 0.1 and 0.05, a draw of 0.27 fails the first test, becomes 0.07 and gives
    // Drop. A share of 0 is never picked, as the draw is not below 0.
    if (draw < faults_.error) return Fault::Error;
    draw -= faults_.error;
    if (draw < faults_.drop) return Fault::Drop;
    draw -= faults_.drop;
    return draw < faults_.delay ? Fault::Delay : Fault::None;
}

}  // namespace server
