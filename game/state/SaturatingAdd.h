#pragma once

#include <spdlog/fwd.h>

#include <string_view>

namespace game {

// value + amount for a stored or remote integer (outside input, which may sit
// at the end of the range), held at the nearest bound where plain addition
// would overflow. Holding it is logged with `what` was added to, when there is
// a log.
int SaturatingAdd(int value, int amount, std::string_view what, spdlog::logger* log);

}  // namespace game
