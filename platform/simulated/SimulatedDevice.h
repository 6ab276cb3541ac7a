#pragma once

#include <spdlog/logger.h>

#include <memory>
#include <string>

#include "platform/Device.h"

namespace platform {

// What the device says about itself. The defaults describe a plain desktop run.
struct DeviceProfile {
    std::string language = "English";
    std::string model = "Desktop";
    std::string operatingSystem = "Linux";
    std::string applicationVersion = "1.0";
    std::string bundleId = "com.nearmiss.game";
    std::string buildNumber = "1";
    std::string uniqueDeviceId = "00000000-0000-4000-8000-000000000000";
    // Fixed, so that development runs report one advertising identity.
    std::string advertisingId = "00000000-0000-4000-8000-0000000000ad";
    int systemMemoryMb = 8192;
    Reachability reachability = Reachability::ReachableViaLocalArea;
    int timeZoneOffsetMinutes = 0;
    std::string cultureName = "en-US";
    // The phone the game ships on, whatever machine runs it.
    RuntimePlatform platform = RuntimePlatform::Android;
};

// A device whose answers the host sets, e.g. to go offline in the middle of a test.
class SimulatedDevice : public Device {
public:
    explicit SimulatedDevice(std::shared_ptr<spdlog::logger> logger, DeviceProfile profile = {});

    void SetProfile(DeviceProfile profile);
    // Changes made here are seen by the next query; a changed culture name by the
    // next DeviceCulture().
    DeviceProfile& MutableProfile();
    const DeviceProfile& Profile() const;

    std::string Language() const override;
    std::string Model() const override;
    std::string OperatingSystem() const override;
    std::string ApplicationVersion() const override;
    std::string BundleId() const override;
    std::string BuildNumber() const override;
    std::string UniqueDeviceId() const override;
    std::string AdvertisingId() const override;
    int SystemMemoryMb() const override;
    Reachability InternetReachability() const override;
    int TimeZoneOffsetMinutes() const override;
    // An unknown culture name falls back to the invariant culture, logged once until the name
    // changes.
    const Culture& DeviceCulture() const override;
    RuntimePlatform Platform() const override { return profile_.platform; }

private:
    std::shared_ptr<spdlog::logger> logger_;
    DeviceProfile profile_;
    mutable std::string lastUnknownCulture_;
};

}  // namespace platform
