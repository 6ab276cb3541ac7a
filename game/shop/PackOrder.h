#pragma once

namespace game {

// Shop positions the order table ("skinPackReorderv1.7") can hold.
inline constexpr int kPackOrderCapacity = 30;
// Car packs 0 to 8; pack 0 is the starting pack.
inline constexpr int kPackCount = 9;

}  // namespace game
