#pragma once

#include "platform/Culture.h"
#include "platform/DataFolder.h"
#include "platform/PreferenceStore.h"
#include "platform/SavedVariables.h"
#include "platform/simulated/SimulatedDevice.h"
#include "platform/simulated/SimulatedPushNotifications.h"

#include <filesystem>
#include <memory>

namespace engine {
class Engine;
}

namespace platform {

struct HostOptions {
    // Empty: preferences live in memory only (tests, dry runs).
    std::filesystem::path dataFolder;
    // The saved-variable declarations (content/variables.json).
    std::filesystem::path variableDeclarations;
    DeviceProfile device;
    double preferenceWriteInterval = 1.0;
};

// The device services a host hands to one world, each also provided as a
// service of that world under its port's type. A file-backed store is written
// as the frames go by and at once on focus loss and quit.
struct HostPlatform {
    std::shared_ptr<SimulatedDevice> device;
    std::shared_ptr<Culture> culture;
    std::shared_ptr<DataFolder> dataFolder;  // none without a data folder
    std::shared_ptr<PreferenceStore> prefs;
    std::shared_ptr<SavedVariables> saved;
    std::shared_ptr<SimulatedPushNotifications> push;

    static HostPlatform Install(engine::Engine& world, const HostOptions& options);
};

}  // namespace platform
