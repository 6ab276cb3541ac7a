#pragma once

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

#include <string>

namespace VelmoraSDK {

// What a clickable element of the consent screen does. Scene files write it as 0, 1 or 2.
enum class GDPRButtonAction { PLAY = 0, OPEN_PAGE = 1, OPEN_URL = 2 };

// One clickable element of the consent screen: it listens to the button on its
// own object. PLAY accepts through the screen, OPEN_PAGE hides `currentPage`
// and shows `page`, OPEN_URL opens `url` in the device's browser when it is a
// web address.
class GDPRNavigationButton : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<GDPRNavigationButton>& type);

    GDPRButtonAction action = GDPRButtonAction::PLAY;
    engine::Ref<engine::SceneObject> currentPage;
    engine::Ref<engine::SceneObject> page;
    std::string url;

    void Awake() override;
    void OnClick();

private:
    void OpenPage();
    void OpenUrl();
};

}  // namespace VelmoraSDK
