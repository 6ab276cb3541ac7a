/*
 * Gathers the version strings of the build and its host and writes them as one JSON object. Three
 * come from constants; the others depend on services the world may lack, and then stay "".
 */
#include "game/services/analytics/records/VersionData.h"

#include "engine/Engine.h"
#include "engine/Version.h"
#include "game/ads/Version.h"
#include "game/services/analytics/VelmoraVersion.h"
#include "game/services/analytics/records/RecordWriter.h"
#include "platform/Device.h"
#include "platform/SdkVersions.h"

namespace VelmoraSDK {

VersionData VersionData::Collect(engine::Engine& world) {
    VersionData versions;
    versions.sdkVersion = VelmoraVersion::SDK_VERSION;
    versions.adsSdkVersion = QuillonGames::Advertisements::Version::SDK_VERSION;
    versions.engineVersion = engine::kEngineVersion;
    if (const auto* device = world.Services().Find<platform::Device>()) {
        versions.appVersion = device->ApplicationVersion();
        versions.osVersion = device->OperatingSystem();
    }
    const auto* linked = world.Services().Find<platform::SdkVersions>();
    // Name and version are set together, only when a version is found, so a record never names a
    // mediation SDK that the lookup didn't find.
    if (auto mediation = linked ? linked->Find(kMediationSdkName) : std::nullopt) {
        versions.mediationName = kMediationSdkName;
        versions.mediationVersion = *mediation;
    }
    return versions;
}

std::string VersionData::ToJson(spdlog::logger& log) const {
    // `WriteJson` asks its argument only for a `WriteMembers`, which this local type supplies for
    // `VersionData`. The reference it holds is used only during the call.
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
