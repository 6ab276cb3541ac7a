/*
 * Sets up a test world in which the game can run without a device: the constructor installs the
 * simulated host, provides the build settings and a secret store as services, registers the game's
 * components and points the resources at the content folder. Tests reach the same state through
 * host, prefs, settings and saved.
 */
#pragma once

#include "engine/ServiceRegistry.h"
#include "support/TestWorld.h"

#include "engine/resources/Resources.h"
#include "game/GameComponents.h"
#include "game/state/BuildSettings.h"
#include "platform/desktop/HostPlatform.h"
#include "platform/simulated/MemoryPreferenceStore.h"
#include "platform/simulated/MemorySecretStore.h"

#include <memory>
#include <string>

namespace testing_support {

// A world with the game's behaviours registered and in-memory stand-ins for
// every device service, the saved variables declared from the game's content.
struct GameWorld : TestWorld {
    // The cast is unchecked and relies on the host having been installed with a
    // MemoryPreferenceStore.
    explicit GameWorld(std::string cultureName = "en-US", engine::EngineOptions options = {})
        : TestWorld(options),
          host(platform::HostPlatform::Install(world, Options(std::move(cultureName)))),
          prefs(std::static_pointer_cast<platform::MemoryPreferenceStore>(host.prefs)),
          settings(std::make_shared<game::BuildSettings>()) {
        settings->pushAppId = "5d0f7c2e-8a41-4b7e-9c3a-2f6e1b9d4a70";
        settings->analyticsBaseUrl = "http://127.0.0.1:8080";
        // The same object stays reachable through `settings`, so ContentWorld can assign new
        // values to it in place.
        world.Services().Provide<game::BuildSettings>(settings);
        game::RegisterGameComponents(world);
        engine::Resources::Of(world).SetFolder(NEARMISS_SOURCE_DIR "/content/resources");
        // What the game's settings resource names, as a fresh data folder would hold it.
        world.Services().Provide<platform::SecretStore>(
            std::make_shared<platform::MemorySecretStore>(
                std::map<std::string, std::string, std::less<>>{
                    {"velmora-development.key", kGameSecret}}));
    }

    static constexpr const char* kGameSecret =
        "4f1c9e2a7b3d8f60c5e1a9b2d7f4c3e8a1b6d9f2c5e8a3b7d0f4c1e9a2b5d8f3";

    static platform::HostOptions Options(std::string cultureName) {
        platform::HostOptions options;
        options.variableDeclarations = NEARMISS_SOURCE_DIR "/content/variables.json";
        options.device.cultureName = std::move(cultureName);
        // value() throws when no settings were loaded, which stops the test during set-up.
        options.store =
            platform::LoadSimulatedStoreSettings(NEARMISS_SOURCE_DIR "/content/products.json")
                .settings.value();
        return options;
    }

    // Has to stay the first of these members: they are initialised in the order of declaration,
    // and prefs and saved are both taken from host.
    platform::HostPlatform host;
    std::shared_ptr<platform::MemoryPreferenceStore> prefs;
    std::shared_ptr<game::BuildSettings> settings;
    platform::SavedVariables& saved = *host.saved;
};

}  // namespace testing_support
