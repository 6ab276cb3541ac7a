#include "platform/desktop/HostPlatform.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"

#include <utility>
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/ServiceRegistry.h"
#include "platform/desktop/FilePreferenceStore.h"
#include "platform/desktop/MachineSeconds.h"
#include "platform/simulated/MemoryPreferenceStore.h"
#include "platform/simulated/SimulatedComponents.h"

namespace platform {

HostPlatform HostPlatform::Install(engine::Engine& world, const HostOptions& options) {
    auto log = world.Log("platform");
    HostPlatform host;
    host.device = std::make_shared<SimulatedDevice>(log, options.device);
    host.culture = std::make_shared<Culture>(host.device->DeviceCulture());
    if (!options.dataFolder.empty())
        host.dataFolder = std::make_shared<DataFolder>(options.dataFolder, log);
    // First on the frame's end: what their reports set off (records, rewards)
    // belongs to the frame, and is stored by the commits connected below.
    host.ads =
        std::make_shared<SimulatedAdNetwork>(world, options.ads, options.adSeed, world.Log("ads"));
    host.store =
        std::make_shared<SimulatedStore>(world, options.store, options.adSeed, world.Log("store"));
    host.push = std::make_shared<SimulatedPushNotifications>(world, options.push, world.Log("push"),
                                                             host.dataFolder);
    std::shared_ptr<HttpClient> http = options.httpClient;
    if (!http) {
        host.http = std::make_shared<CurlHttpClient>(world.MainThread(), log, options.http);
        // Connected before the store's hooks, so its quit write comes after the reports.
        world.quitting.Connect([curl = host.http] { curl->Shutdown(); });
        http = host.http;
    }
    const std::function<double()> clock =
        options.machineSeconds ? options.machineSeconds : MachineSeconds;
    std::shared_ptr<FilePreferenceStore> file;
    if (!host.dataFolder) {
        host.prefs = std::make_shared<MemoryPreferenceStore>();
    } else {
        // A second process leaves the outbox to the folder's owner.
        if (auto outboxFile = host.dataFolder->WritableFile(kOutboxFile)) {
            host.outbox =
                SqliteAnalyticsOutbox::Open(*outboxFile, world.Log("VelmoraNative"), clock);
        }
        if (auto outbox = host.outbox) {
            // A frame's requests are durable before the frame's slow writes
            // begin; at quit, after the client's shutdown, so the failures it
            // reports then are kept, and whatever the wait after a refusal.
            world.frameEnded.Connect([outbox] { outbox->Commit(); });
            world.focusChanged.Connect([outbox](bool hasFocus) {
                if (!hasFocus) outbox->Commit();
            });
            world.quitting.Connect([outbox] { outbox->CommitNow(); });
        }
        file = std::make_shared<FilePreferenceStore>(
            host.dataFolder->File(kPreferenceFile).value(), log,
            FilePreferenceStoreOptions{options.preferenceWriteInterval, host.dataFolder});
        host.prefs = file;
    }
    // Before the store's own hooks, so that what a frame changed is in the store's write.
    host.saved = std::make_shared<SavedVariables>(host.prefs, *host.culture, log);
    host.saved->DeferWrites();
    world.frameEnded.Connect([saved = host.saved] { saved->Persist(); });
    world.focusChanged.Connect([saved = host.saved](bool hasFocus) {
        if (!hasFocus) saved->Persist();
    });
    world.quitting.Connect([saved = host.saved] { saved->Persist(); });
    if (file) {
        // The world's signals hold these hooks until its objects are gone and
        // then let go, so the store's last write comes after every OnDestroy.
        world.frameEnded.Connect([file, clock] { file->Tick(clock()); });
        world.focusChanged.Connect([file](bool hasFocus) {
            if (!hasFocus) file->Flush();
        });
        world.quitting.Connect([file] { file->Flush(); });
    }
    if (!options.variableDeclarations.empty())
        host.saved->LoadDeclarations(options.variableDeclarations);
    host.dialogs = std::make_shared<SimulatedNativeDialogs>(log);
    host.analyticsNative = std::make_shared<DesktopAnalyticsNative>(world, http, host.device,
                                                                    host.dialogs, host.outbox);
    host.secrets = std::make_shared<FileSecretStore>(host.dataFolder, log);
    host.haptics = std::make_shared<SimulatedHaptics>(log);
    host.attribution = std::make_shared<SimulatedAttribution>(log, options.attributionDeviceId);
    host.lowMemory = std::make_shared<LowMemoryWarnings>();
    host.crashReports = std::make_shared<SimulatedCrashReports>(options.previousCrash);
    host.social = std::make_shared<SimulatedSocialSdk>(world.MainThread(), log);
    host.sdkVersions = std::make_shared<SdkVersions>();
    host.sdkVersions->Register(std::string(host.ads->Name()), std::string(host.ads->Version()));
    host.browser = std::make_shared<SimulatedBrowser>(log);
    host.generalAnalytics = std::make_shared<RecordingGeneralAnalytics>(world.MainThread());

    RegisterSimulatedComponents(world.Registry());
    auto& services = world.Services();
    services.Provide<Device>(host.device);
    services.Provide<Culture>(host.culture);
    if (host.dataFolder) services.Provide<DataFolder>(host.dataFolder);
    services.Provide<PreferenceStore>(host.prefs);
    services.Provide<SavedVariables>(host.saved);
    services.Provide<PushNotifications>(host.push);
    services.Provide<SimulatedPushNotifications>(host.push);
    services.Provide<HttpClient>(http);
    services.Provide<NativeDialogs>(host.dialogs);
    services.Provide<AnalyticsNative>(host.analyticsNative);
    if (host.outbox) services.Provide<AnalyticsOutbox>(host.outbox);
    services.Provide<SecretStore>(host.secrets);
    services.Provide<Haptics>(host.haptics);
    services.Provide<Attribution>(host.attribution);
    services.Provide<LowMemoryWarnings>(host.lowMemory);
    services.Provide<CrashReports>(host.crashReports);
    services.Provide<SocialSdk>(host.social);
    services.Provide<SdkVersions>(host.sdkVersions);
    services.Provide<Browser>(host.browser);
    services.Provide<GeneralAnalytics>(host.generalAnalytics);
    services.Provide<AdNetwork>(host.ads);
    services.Provide<SimulatedAdNetwork>(host.ads);
    services.Provide<InAppPurchases>(host.store);
    services.Provide<SimulatedStore>(host.store);
    return host;
}

}  // namespace platform
