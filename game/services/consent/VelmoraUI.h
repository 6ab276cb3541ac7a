#pragma once

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"
#include "engine/Connection.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/services/consent/ToggleController.h"

#include <vector>

namespace VelmoraSDK {

// The start-up scene's loader: it shows the loading indicator while the SDK
// starts, then loads the first game scene, or first builds the consent screen
// when the service asks for the player's consent. `Instance` is the last one
// made in the current world.
class VelmoraUI : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<VelmoraUI>& type);
    static VelmoraUI* Instance();

    // The scene's object "loader", found when the loader starts.
    engine::Ref<engine::SceneObject> loaderUI;
    // The consent screen, once built.
    engine::Ref<engine::SceneObject> gdprUI;
    std::vector<engine::Ref<ToggleController>> toggles;
    engine::Ref<engine::Button> playBtn;

    void Awake() override;
    void Start() override;
    // PLAY is usable exactly while every switch is on.
    void Update() override;

    // Shows the loader, listens to the start-up and starts the SDK.
    void Init();
    void OnInitialized();
    void OnOpen(bool consentNeeded);
    void OnRemoteConfigLoaded();
    void ShowGDPRUI();
    void PlayGame();
    // The player accepted: recorded with the service, then the game loads.
    // Only the first press counts, so the game loads once.
    void AcceptGDPR();

private:
    std::vector<engine::Connection> callbacks_;
    bool accepted_ = false;
};

}  // namespace VelmoraSDK
