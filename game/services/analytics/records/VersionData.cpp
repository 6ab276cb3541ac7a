/*
 * Collects version texts into one flat record and turns it into JSON. Collect fills the fields
 * from constants and from two services looked up in the engine's registry, and a field whose
 * source is absent stays an empty string. ToJson writes whatever the fields hold by then, empty
 * ones included.
 */
#include "game/services/analytics/records/VersionData.h"

#include "engine/Engine.h"
#include "engine/ServiceRegistry.h"
#include "engine/Version.h"
#include "game/services/analytics/VelmoraVersion.h"
#include "game/services/analytics/records/RecordWriter.h"
#include "platform/Device.h"
#include "platform/SdkVersions.h"

namespace VelmoraSDK {

std::optional<std::string> LinkedVersion(engine::Engine& world, std::string_view name) {
    const auto* linked = world.Services().Find<platform::SdkVersions>();
    // A host without the SdkVersions service gives the same empty result as a name nobody
    // registered.
    return linked ? linked->Find(name) : std::nullopt;
}

VersionData VersionData::Collect(engine::Engine& world) {
    VersionData versions;
    versions.sdkVersion = VelmoraVersion::SDK_VERSION;
    versions.adsSdkVersion = LinkedVersion(world, kAdSdkName).value_or(std::string());
    versions.engineVersion = engine::kEngineVersion;
    if (const auto* device = world.Services().Find<platform::Device>()) {
        versions.appVersion = device->ApplicationVersion();
        versions.osVersion = device->OperatingSystem();
    }
    // Name and version are set together, so a filled mediationName means a version was registered
    // under it.
    if (auto mediation = LinkedVersion(world, kMediationSdkName)) {
        versions.mediationName = kMediationSdkName;
        versions.mediationVersion = *mediation;
    }
    return versions;
}

std::string VersionData::ToJson(spdlog::logger& log) const {
    // This adapter holds a reference, not a copy, so it must not outlive the call below.
    struct Members {
        const VersionData& v;
        void WriteMembers(RecordWriter& writer) const {
            writer.Text("appVersion", v.appVersion);
            writer.Text("sdkVersion", v.sdkVersion);
            writer.Text("osVersion", v.osVersion);
            writer.Text("adsSdkVersion", v.adsSdkVersion);
            writer.Text("mediationVersion", v.mediationVersion);
            writer.Text("engineVersion", v.engineVersion);
            writer.Text("mediationName", v.mediationName);
        }
    };
    return WriteJson(Members{*this}, log);
}

}  // namespace VelmoraSDK
