#pragma once

#include <string_view>

namespace game {

// An analytics hook of the level controller: an operation the screens, the
// level script and the ad manager call by name, and the event it sends with
// the level number, every time it is called.
struct AnalyticsHook {
    std::string_view operation;
    std::string_view event;
};

}  // namespace game
