#pragma once

#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/services/analytics/records/OpenResponse.h"
#include "game/services/consent/ToggleController.h"

#include <vector>

namespace engine {
class Engine;
}

namespace VelmoraSDK {

// What the loader keeps of the consent screen it built.
struct GDPRScreen {
    // "gdpr", filling the screen: the main panel and the three hidden pages.
    engine::SceneObject* root = nullptr;
    // The three consent switches, in option order.
    std::vector<engine::Ref<ToggleController>> toggles;
    // Not usable until the loader finds every switch on.
    engine::Ref<engine::Button> playBtn;
};

// Builds the consent screen from the open answer over the whole screen, on an
// overlay canvas of its own: the body text, three rows of a switch, a label
// and a detail button, the PLAY button, and a page of text behind each detail
// button whose action is "OPEN_PAGE" (any other action opens its data as an
// address).
GDPRScreen BuildGDPRScreen(engine::Engine& world, const OpenResponse& answer);

}  // namespace VelmoraSDK
