/*
 * Writes an event as the shared header, its type and level, a flat set of numbered key and value
 * slots and the custom text. SetParams copies the bag's three typed lists into fixed arrays
 * through CopySlots, and WriteMembers then puts out each slot, filled or not.
 */
#include "game/services/analytics/records/EventData.h"

#include "game/services/analytics/Params.h"
#include "game/services/analytics/records/RecordWriter.h"

#include <string_view>

namespace VelmoraSDK {

namespace {

using SlotNames = std::array<std::string_view, EventData::kSlots>;

// Index 0 holds the name ending in 1, so array slot i goes out under number i + 1 in all six
// tables.
constexpr SlotNames kKeyString = {"key_string1", "key_string2", "key_string3", "key_string4"};
constexpr SlotNames kValueString = {"value_string1", "value_string2", "value_string3",
                                    "value_string4"};
constexpr SlotNames kKeyInt = {"key_int1", "key_int2", "key_int3", "key_int4"};
constexpr SlotNames kValueInt = {"value_int1", "value_int2", "value_int3", "value_int4"};
constexpr SlotNames kKeyDouble = {"key_double1", "key_double2", "key_double3", "key_double4"};
constexpr SlotNames kValueDouble = {"value_double1", "value_double2", "value_double3",
                                    "value_double4"};

// A bag holds no more than the slots (Params refuses a fifth value).
static_assert(ParamValues<int>::kLimit == EventData::kSlots);

// Has no bounds check of its own and relies on the bag's limit of four. Two entries fill slots 0
// and 1; slots 2 and 3 keep what they held.
template <class T>
void CopySlots(const ParamValues<T>& values, std::array<std::string, EventData::kSlots>& keys,
               std::array<T, EventData::kSlots>& slots) {
    std::size_t slot = 0;
    for (const auto& [key, value] : values.Entries()) {
        keys[slot] = key;
        slots[slot] = value;
        ++slot;
    }
}

}  // namespace

void EventData::SetParams(const Params& params) {
    // A bag without custom text leaves custom_data as it was.
    if (params.customData) custom_data = *params.customData;
    CopySlots(params.stringVals, key_string, value_string);
    CopySlots(params.intVals, key_int, value_int);
    CopySlots(params.doubleVals, key_double, value_double);
}

void EventData::WriteMembers(RecordWriter& writer) const {
    BaseData::WriteMembers(writer);
    writer.Text("type", type);
    writer.Int("level", level);
    // Each key is followed by its value, as key_string1, value_string1, key_string2; the integer
    // pairs come after all the text pairs, and the doubles last.
    for (std::size_t i = 0; i < kSlots; ++i) {
        writer.Text(kKeyString[i], key_string[i]);
        writer.Text(kValueString[i], value_string[i]);
    }
    for (std::size_t i = 0; i < kSlots; ++i) {
        writer.Text(kKeyInt[i], key_int[i]);
        writer.Int(kValueInt[i], value_int[i]);
    }
    for (std::size_t i = 0; i < kSlots; ++i) {
        writer.Text(kKeyDouble[i], key_double[i]);
        writer.Double(kValueDouble[i], value_double[i]);
    }
    writer.Text("custom_data", custom_data);
}

}  // namespace VelmoraSDK
