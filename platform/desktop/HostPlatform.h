#pragma once

#include "platform/Culture.h"
#include "platform/DataFolder.h"
#include "platform/LowMemoryWarnings.h"
#include "platform/PreferenceStore.h"
#include "platform/SavedVariables.h"
#include "platform/SdkVersions.h"
#include "platform/desktop/CurlHttpClient.h"
#include "platform/desktop/DesktopAnalyticsNative.h"
#include "platform/desktop/FileSecretStore.h"
#include "platform/desktop/SqliteAnalyticsOutbox.h"
#include "platform/simulated/RecordingGeneralAnalytics.h"
#include "platform/simulated/SimulatedAdNetwork.h"
#include "platform/simulated/SimulatedAttribution.h"
#include "platform/simulated/SimulatedBrowser.h"
#include "platform/simulated/SimulatedCrashReports.h"
#include "platform/simulated/SimulatedDevice.h"
#include "platform/simulated/SimulatedHaptics.h"
#include "platform/simulated/SimulatedNativeDialogs.h"
#include "platform/simulated/SimulatedPushNotifications.h"
#include "platform/simulated/SimulatedSocialSdk.h"
#include "platform/simulated/SimulatedStore.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Engine;
}

namespace platform {

// The host's files in the data folder.
inline constexpr std::string_view kPreferenceFile = "preferences.json";
inline constexpr std::string_view kOutboxFile = "velmora-outbox.db";

struct HostOptions {
    // Empty: preferences live in memory only (tests, dry runs).
    std::filesystem::path dataFolder;
    // The saved-variable declarations (content/variables.json).
    std::filesystem::path variableDeclarations;
    DeviceProfile device;
    // Seconds of the machine's clock between two preference writes; a frame
    // may be any length of game time, and the disk pays in real seconds.
    double preferenceWriteInterval = 1.0;
    // The machine's monotonic clock in seconds; none: the steady clock.
    std::function<double()> machineSeconds;
    // Connect 3 s, a whole transfer 10 s, 4 transfers at once, 2 s at quit
    // for what is still in flight.
    CurlHttpClientOptions http;
    // Another HTTP client in its place (one that answers without a network);
    // none: libcurl's, on a thread of its own.
    std::shared_ptr<HttpClient> httpClient;
    // The id the attribution service knows this device by; "" as before it has one.
    std::string attributionDeviceId;
    // The crash the previous run left, as the platform would report it; none.
    std::optional<CrashReport> previousCrash;
    // How the simulated ad network fills and plays, and the seed of its draws.
    SimulatedAdSettings ads;
    std::uint64_t adSeed = 1;
    // The simulated store's catalogue and behaviour (content/products.json);
    // its draws share the ad network's seed.
    SimulatedStoreSettings store;
    // How the player answers the push prompt, and the device's push id; what
    // the data folder keeps of the device wins.
    SimulatedPushSettings push;
};

// The device services a host hands to one world, each also provided as a
// service of that world under its port's type. A file-backed store is written
// as the frames go by and at once on focus loss and quit. When the world
// quits, the HTTP client shuts down first: the posts it could not finish are
// reported as failed before the store's last write, so what their callers
// keep is stored. A world that dies without quitting stops the client with
// its other threads, and nobody is called back.
struct HostPlatform {
    std::shared_ptr<SimulatedDevice> device;
    std::shared_ptr<Culture> culture;
    std::shared_ptr<DataFolder> dataFolder;  // none without a data folder
    std::shared_ptr<PreferenceStore> prefs;
    std::shared_ptr<SavedVariables> saved;
    // Provided as the PushNotifications port and as itself, for a host that
    // opens the game through a notification.
    std::shared_ptr<SimulatedPushNotifications> push;
    // Provided as the HttpClient port; none when the options gave another client.
    std::shared_ptr<CurlHttpClient> http;
    std::shared_ptr<SimulatedNativeDialogs> dialogs;
    std::shared_ptr<DesktopAnalyticsNative> analyticsNative;
    // The analytics requests not yet accepted; none without a data folder.
    std::shared_ptr<SqliteAnalyticsOutbox> outbox;
    std::shared_ptr<FileSecretStore> secrets;  // has no secrets without a data folder
    std::shared_ptr<SimulatedHaptics> haptics;
    std::shared_ptr<SimulatedAttribution> attribution;
    // The host raises its signal to warn of low memory.
    std::shared_ptr<LowMemoryWarnings> lowMemory;
    std::shared_ptr<SimulatedCrashReports> crashReports;
    std::shared_ptr<SimulatedSocialSdk> social;
    // The vendor SDKs this host links: the ad network.
    std::shared_ptr<SdkVersions> sdkVersions;
    std::shared_ptr<SimulatedBrowser> browser;
    std::shared_ptr<RecordingGeneralAnalytics> generalAnalytics;
    // Provided as the AdNetwork port and as itself, for a host's viewer.
    std::shared_ptr<SimulatedAdNetwork> ads;
    // Provided as the InAppPurchases port and as itself.
    std::shared_ptr<SimulatedStore> store;

    static HostPlatform Install(engine::Engine& world, const HostOptions& options);
};

}  // namespace platform
