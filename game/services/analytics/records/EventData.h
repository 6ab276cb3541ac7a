#pragma once

#include "game/services/analytics/records/BaseData.h"

#include <array>
#include <cstdint>
#include <string>

namespace VelmoraSDK {

class Params;

// An event: the header, the event's name and level, four slots per parameter
// type and the custom text. Slots no parameter fills carry "" and 0.
struct EventData : BaseData {
    static constexpr std::size_t kSlots = 4;

    std::string type;
    std::int32_t level = 0;
    std::array<std::string, kSlots> key_string;
    std::array<std::string, kSlots> value_string;
    std::array<std::string, kSlots> key_int;
    std::array<std::int32_t, kSlots> value_int{};
    std::array<std::string, kSlots> key_double;
    std::array<double, kSlots> value_double{};
    std::string custom_data;

    // Copies the bag's values to the slots from the first, in the bag's order.
    void SetParams(const Params& params);

    void WriteMembers(RecordWriter& writer) const override;
};

}  // namespace VelmoraSDK
