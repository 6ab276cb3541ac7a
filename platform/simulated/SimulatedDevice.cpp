/*
 * Answers device queries from one DeviceProfile held by value, so a change to it shows in the next
 * answer without any notification. The text getters return copies, which later profile changes
 * leave alone. DeviceCulture is the exception: it looks the culture name up and returns a
 * reference, and it remembers the last unknown name for its warning.
 */
#include "platform/simulated/SimulatedDevice.h"

#include <utility>

#include "engine/Quote.h"

namespace platform {

SimulatedDevice::SimulatedDevice(std::shared_ptr<spdlog::logger> logger, DeviceProfile profile)
    : logger_(std::move(logger)), profile_(std::move(profile)) {}

// Replaces the whole profile, so fields the caller did not fill in go back to their defaults;
// MutableProfile changes single fields.
void SimulatedDevice::SetProfile(DeviceProfile profile) { profile_ = std::move(profile); }
DeviceProfile& SimulatedDevice::MutableProfile() { return profile_; }
const DeviceProfile& SimulatedDevice::Profile() const { return profile_; }

std::string SimulatedDevice::Language() const { return profile_.language; }
std::string SimulatedDevice::Model() const { return profile_.model; }
std::string SimulatedDevice::OperatingSystem() const { return profile_.operatingSystem; }
std::string SimulatedDevice::ApplicationVersion() const { return profile_.applicationVersion; }
std::string SimulatedDevice::BundleId() const { return profile_.bundleId; }
std::string SimulatedDevice::BuildNumber() const { return profile_.buildNumber; }
std::string SimulatedDevice::UniqueDeviceId() const { return profile_.uniqueDeviceId; }
std::string SimulatedDevice::AdvertisingId() const { return profile_.advertisingId; }
int SimulatedDevice::SystemMemoryMb() const { return profile_.systemMemoryMb; }
Reachability SimulatedDevice::InternetReachability() const { return profile_.reachability; }
int SimulatedDevice::TimeZoneOffsetMinutes() const { return profile_.timeZoneOffsetMinutes; }

const Culture& SimulatedDevice::DeviceCulture() const {
    if (const Culture* culture = Culture::Find(profile_.cultureName)) return *culture;
    // Only the latest unknown name is remembered: asking twice for unknown A warns once, while A,
    // B, A warns three times.
    if (lastUnknownCulture_ != profile_.cultureName) {
        lastUnknownCulture_ = profile_.cultureName;
        logger_->warn("unknown device culture {}; using the invariant culture",
                      engine::Quote(profile_.cultureName));
    }
    return Culture::Invariant();
}

}  // namespace platform
