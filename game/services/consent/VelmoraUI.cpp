/*
 * Drives the start-up scene from SDK start to the first game scene. Start calls Init, which
 * connects handlers to the SDK's callbacks and then starts it. The open callback decides the path:
 * PlayGame at once, or ShowGDPRUI, after which Update ties PLAY to the switches until AcceptGDPR
 * queues the consent record and loads the game. The switches and the PLAY button are filled
 * together when the screen is built, and Update relies on that.
 */
#include "game/services/consent/VelmoraUI.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "engine/WorldInstance.h"
#include "game/services/analytics/Endpoints.h"
#include "game/services/analytics/Velmora.h"
#include "game/services/analytics/VelmoraCallbacks.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/services/analytics/VelmoraState.h"
#include "game/services/analytics/records/GDPRRequest.h"
#include "game/services/consent/GDPRScreen.h"

#include <algorithm>

namespace VelmoraSDK {

namespace {

// The first game scene, after the start-up scene.
constexpr int kFirstGameScene = 1;
constexpr int kTargetFrameRate = 60;

void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown) {
    // An unset object is skipped, which lets Init hide a consent screen that has not been built
    // yet.
    if (object) object->SetActive(shown);
}

}  // namespace

void VelmoraUI::Describe(engine::ComponentTypeBuilder<VelmoraUI>& type) {
    type.Operation("ShowGDPRUI", &VelmoraUI::ShowGDPRUI)
        .Operation("PlayGame", &VelmoraUI::PlayGame)
        .Operation("AcceptGDPR", &VelmoraUI::AcceptGDPR);
}

VelmoraUI* VelmoraUI::Instance() { return engine::WorldInstance<VelmoraUI>::Instance(); }

// The last screen made is the instance.
void VelmoraUI::Awake() { engine::WorldInstance<VelmoraUI>::Replace(World(), *this); }

void VelmoraUI::Start() {
    World().SetTargetFrameRate(kTargetFrameRate);
    Init();
}

void VelmoraUI::Update() {
    // Until the consent screen exists there is no button and nothing to do.
    if (!playBtn) return;
    // A switch that no longer exists counts as off. An empty list would count as all on, so
    // `toggles` must be filled whenever `playBtn` is.
    playBtn->interactable = std::all_of(toggles.begin(), toggles.end(),
                                        [](const auto& toggle) { return toggle && toggle->isOn; });
}

void VelmoraUI::Init() {
    loaderUI = World().Objects().Find("loader");
    if (!loaderUI) World().Log("Velmora")->warn("the start-up scene has no object \"loader\"");
    SetShown(gdprUI, false);
    SetShown(loaderUI, true);
    auto& callbacks = VelmoraState::Of(World()).callbacks;
    // Dropping the old connections first keeps a repeated Init from handling each callback twice.
    callbacks_.clear();
    callbacks_.push_back(callbacks.onInitialized.ConnectScoped([this] { OnInitialized(); }));
    callbacks_.push_back(
        callbacks.onOpen.ConnectScoped([this](bool consentNeeded) { OnOpen(consentNeeded); }));
    callbacks_.push_back(
        callbacks.onRemoteConfigLoaded.ConnectScoped([this] { OnRemoteConfigLoaded(); }));
    // Comes last so that a callback raised during the SDK's start already finds its handler
    // connected.
    Velmora::Init(false, true);
}

void VelmoraUI::OnInitialized() { World().Log("Velmora")->info("Velmora Initialized"); }

void VelmoraUI::OnOpen(bool consentNeeded) {
    World().Log("Velmora")->info("Velmora Open Result, we can start the game or show gdpr -> {}",
                                 consentNeeded ? "True" : "False");
    if (consentNeeded)
        ShowGDPRUI();
    else
        PlayGame();
}

void VelmoraUI::OnRemoteConfigLoaded() {
    World().Log("Velmora")->info(
        "Velmora Remote Config Loaded, we can retrieve configuration params via "
        "RemoteConfig.GetInstance().Get() or other variant methods..");
}

void VelmoraUI::ShowGDPRUI() {
    // Built once: the screen is not shown again in this run.
    if (!gdprUI) {
        const VelmoraCore* core = VelmoraCore::Instance();
        if (!core)
            World().Log("Velmora")->warn("no analytics core: the consent screen shows no texts");
        // Without a core the screen is built from a default answer, so its switches and PLAY are
        // still there and the player can go on.
        GDPRScreen screen =
            BuildGDPRScreen(World(), core ? core->GetOpenResponse() : OpenResponse{});
        gdprUI = screen.root;
        toggles = std::move(screen.toggles);
        playBtn = screen.playBtn;
    }
    SetShown(loaderUI, false);
    SetShown(gdprUI, true);
}

void VelmoraUI::PlayGame() { World().Scenes().LoadScene(kFirstGameScene); }

void VelmoraUI::AcceptGDPR() {
    if (accepted_) {
        World().Log("Velmora")->debug("PLAY pressed again; the consent is already recorded");
        return;
    }
    // Set before any work, so a second call returns early even when no core was there to record
    // the first.
    accepted_ = true;
    if (VelmoraCore* core = VelmoraCore::Instance()) {
        core->AcceptGDPR();
        GDPRRequest record;
        core->Stamp(record);
        // The switches are not read here: all three consents are written as true on the strength
        // of PLAY being usable only while every switch is on.
        record.gdpr_ad_consent = true;
        record.gdpr_analytics_consent = true;
        record.gdpr_privacy_consent = true;
        core->AddToQueue(record, Endpoints::kGdpr);
    } else {
        World().Log("Velmora")->warn("no analytics core: the consent is not recorded");
    }
    // Runs with or without a core, so a consent that could not be recorded does not keep the
    // player from the game.
    SetShown(gdprUI, false);
    PlayGame();
}

}  // namespace VelmoraSDK
