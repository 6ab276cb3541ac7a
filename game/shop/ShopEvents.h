#pragma once

#include "engine/Signal.h"

#include <optional>

namespace engine {
class Engine;
}

namespace game {

// A pack the open shop shows owned that it did not before: the claim's
// grant. `inUse` when the grant also made it the pack in use, which `from`
// was (none when that held no whole number).
struct PackClaim {
    int pack = 0;
    bool inUse = false;
    std::optional<int> from;
};

// The pack in use changed while the shop was open, by other means than a
// claim: a select press.
struct PackSelection {
    int pack = 0;
    std::optional<int> from;
};

// What the shop of a world announces, for hosts that watch a run. The shop
// tells of a change once it shows it, in its refresh (HandleChildrenNodes).
struct ShopEvents {
    engine::Signal<const PackClaim&> packClaimed{"packClaimed"};
    engine::Signal<const PackSelection&> packSelected{"packSelected"};

    static ShopEvents& Of(engine::Engine& world);
};

}  // namespace game
