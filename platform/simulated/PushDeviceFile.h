#pragma once

#include "platform/DataFolder.h"
#include "platform/PushNotifications.h"

#include <spdlog/logger.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What a phone keeps of the game's push registration from one run to the
// next: the permission the player gave and the id the push service gave it.
struct PushDevice {
    PushPermission permission = PushPermission::NotDetermined;
    // "" before the device is registered.
    std::string userId;

    bool operator==(const PushDevice&) const = default;
};

// What the file holds: the device, or none with the problem that keeps it
// from being read (empty when there is no file).
struct ReadPushDevice {
    std::optional<PushDevice> device;
    std::string problem;
};
// Reads without changing anything; never blocks on what is not a regular file.
ReadPushDevice ReadPushDeviceFile(const std::filesystem::path& file);

// The simulated device's push state in the data folder, one small JSON
// object replaced whole on every change. Only the folder's owner writes it.
class PushDeviceFile {
public:
    static constexpr std::string_view kName = "push-device.json";

    PushDeviceFile(std::shared_ptr<const DataFolder> folder,
                   std::shared_ptr<spdlog::logger> logger);

    // What an earlier run kept; none for a device that has kept nothing yet.
    // A file that cannot be used is logged and moved aside, or, when it
    // cannot be moved, left as it is and never written over.
    std::optional<PushDevice> Load();
    // Logged when it cannot be written; the device goes on as it is.
    void Save(const PushDevice& device);

private:
    std::shared_ptr<const DataFolder> folder_;
    std::shared_ptr<spdlog::logger> logger_;
    bool writable_ = true;
};

}  // namespace platform
