#pragma once

#include <string>

#include "platform/Culture.h"

namespace platform {

enum class Reachability { NotReachable, ReachableViaCarrier, ReachableViaLocalArea };

// The platform the game was built for.
enum class RuntimePlatform { Android, IPhonePlayer, Desktop };

// Device queries as the game asks them.
class Device {
public:
    virtual ~Device();

    // The language's name as the platform reports it: "English", "German",
    // "Hebrew", "ChineseSimplified", "ChineseTraditional", ..., "Unknown".
    virtual std::string Language() const = 0;
    virtual std::string Model() const = 0;
    virtual std::string OperatingSystem() const = 0;
    virtual std::string ApplicationVersion() const = 0;
    virtual std::string BundleId() const = 0;
    virtual std::string BuildNumber() const = 0;
    virtual std::string UniqueDeviceId() const = 0;
    // The advertising identifier the ad and analytics services see.
    virtual std::string AdvertisingId() const = 0;
    virtual int SystemMemoryMb() const = 0;
    virtual Reachability InternetReachability() const = 0;
    virtual int TimeZoneOffsetMinutes() const = 0;
    virtual const Culture& DeviceCulture() const = 0;
    virtual RuntimePlatform Platform() const = 0;
};

}  // namespace platform
