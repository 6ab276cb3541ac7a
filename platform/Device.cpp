#include "platform/Device.h"

#include <utility>

namespace platform {

Device::~Device() = default;

HostDevice::HostDevice(std::shared_ptr<spdlog::logger> logger, DeviceProfile profile)
    : logger_(std::move(logger)), profile_(std::move(profile)) {}

void HostDevice::SetProfile(DeviceProfile profile) { profile_ = std::move(profile); }
DeviceProfile& HostDevice::MutableProfile() { return profile_; }
const DeviceProfile& HostDevice::Profile() const { return profile_; }

std::string HostDevice::Language() const { return profile_.language; }
std::string HostDevice::Model() const { return profile_.model; }
std::string HostDevice::OperatingSystem() const { return profile_.operatingSystem; }
std::string HostDevice::ApplicationVersion() const { return profile_.applicationVersion; }
std::string HostDevice::BundleId() const { return profile_.bundleId; }
std::string HostDevice::BuildNumber() const { return profile_.buildNumber; }
std::string HostDevice::UniqueDeviceId() const { return profile_.uniqueDeviceId; }
int HostDevice::SystemMemoryMb() const { return profile_.systemMemoryMb; }
Reachability HostDevice::InternetReachability() const { return profile_.reachability; }
int HostDevice::TimeZoneOffsetMinutes() const { return profile_.timeZoneOffsetMinutes; }

const Culture& HostDevice::DeviceCulture() const {
    if (const Culture* culture = Culture::Find(profile_.cultureName)) return *culture;
    if (lastUnknownCulture_ != profile_.cultureName) {
        lastUnknownCulture_ = profile_.cultureName;
        logger_->warn("unknown device culture \"{}\"; using the invariant culture",
                      profile_.cultureName);
    }
    return Culture::Invariant();
}

}  // namespace platform
