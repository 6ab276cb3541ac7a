#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VelmoraSDK {

// Values of one type by key, in the order the keys were first set.
template <class T>
class ParamValues {
public:
    // An event has four slots per type.
    static constexpr std::size_t kLimit = 4;
    using Entry = std::pair<std::string, T>;

    // Stores the value, replacing an earlier one in place. Refused once four
    // entries are held, even for a key already among them.
    bool Set(std::string_view key, T value) {
        if (entries_.size() >= kLimit) return false;
        for (Entry& entry : entries_) {
            if (entry.first == key) {
                entry.second = std::move(value);
                return true;
            }
        }
        // Room for all four at once: a bag is usually filled to the brim.
        if (entries_.empty()) entries_.reserve(kLimit);
        entries_.emplace_back(std::string(key), std::move(value));
        return true;
    }

    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

// The parameter bag of one event, filled by chained calls:
// Params::New().Set("pack", "city").Set("cash", 120).CustomString(json).
// A refused value is noted and the chain goes on with the same bag; the
// core logs what was refused when it sends the event.
class Params {
public:
    static Params New() { return Params(); }

    Params& Set(std::string_view key, std::string_view value);
    Params& Set(std::string_view key, std::int32_t value);
    Params& Set(std::string_view key, double value);
    Params& CustomString(std::string_view text);

    ParamValues<std::string> stringVals;
    ParamValues<std::int32_t> intVals;
    ParamValues<double> doubleVals;
    std::optional<std::string> customData;
    // The lines saying what was refused, in order.
    std::vector<std::string_view> refusals;
};

}  // namespace VelmoraSDK
