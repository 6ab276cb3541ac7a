/*
 * Tests the simulated device, which answers the game's questions from a profile that the host can
 * swap whole or edit in place. The getters follow the profile as it stands at the call, so a
 * change shows at once. The culture is looked up by name, with the invariant culture as the answer
 * for an unknown name.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "platform/simulated/SimulatedDevice.h"

namespace platform {
namespace {

class DeviceTest : public ::testing::Test {
protected:
    DeviceTest() { logging.SetConsoleLevel(spdlog::level::off); }

    engine::Logging logging;
    // Declared after logging because it is made from it; members are initialized in the order of
    // declaration.
    std::shared_ptr<engine::LogCapture> log = logging.Capture();
};

TEST_F(DeviceTest, HostSetsWhatTheDeviceReports) {
    SimulatedDevice device(logging.Get("platform"));
    EXPECT_FALSE(device.UniqueDeviceId().empty());
    EXPECT_EQ(device.Language(), "English");
    EXPECT_FALSE(device.AdvertisingId().empty());
    EXPECT_GT(device.SystemMemoryMb(), 0);
    // Compares addresses, not contents: the device has to return the shared culture object itself.
    EXPECT_EQ(&device.DeviceCulture(), &Culture::EnUs());

    DeviceProfile phone;
    phone.language = "German";
    phone.model = "Pixel 7";
    phone.operatingSystem = "Android OS 13 / API-33";
    phone.applicationVersion = "1.7";
    phone.bundleId = "com.example.car";
    phone.buildNumber = "42";
    phone.uniqueDeviceId = "abc";
    phone.advertisingId = "ad-7";
    phone.systemMemoryMb = 7680;
    phone.reachability = Reachability::ReachableViaCarrier;
    phone.timeZoneOffsetMinutes = 120;
    phone.cultureName = "de-DE";
    device.SetProfile(phone);
    EXPECT_EQ(device.Language(), "German");
    EXPECT_EQ(device.Model(), "Pixel 7");
    EXPECT_EQ(device.OperatingSystem(), "Android OS 13 / API-33");
    EXPECT_EQ(device.ApplicationVersion(), "1.7");
    EXPECT_EQ(device.BundleId(), "com.example.car");
    EXPECT_EQ(device.BuildNumber(), "42");
    EXPECT_EQ(device.UniqueDeviceId(), "abc");
    EXPECT_EQ(device.AdvertisingId(), "ad-7");
    EXPECT_EQ(device.SystemMemoryMb(), 7680);
    EXPECT_EQ(device.InternetReachability(), Reachability::ReachableViaCarrier);
    EXPECT_EQ(device.TimeZoneOffsetMinutes(), 120);
    EXPECT_EQ(&device.DeviceCulture(), &Culture::DeDe());

    device.MutableProfile().reachability = Reachability::NotReachable;
    EXPECT_EQ(device.InternetReachability(), Reachability::NotReachable);
}

TEST_F(DeviceTest, UnknownCultureFallsBackToInvariant) {
    DeviceProfile profile;
    profile.cultureName = "xx-XX";
    SimulatedDevice device(logging.Get("platform"), profile);
    EXPECT_EQ(&device.DeviceCulture(), &Culture::Invariant());
    // The second call repeats the lookup on purpose: the log line counted below must come once for
    // a name, not once per call.
    EXPECT_EQ(&device.DeviceCulture(), &Culture::Invariant());
    EXPECT_EQ(log->Count("unknown device culture \"xx-XX\""), 1);

    device.MutableProfile().cultureName = "de-DE\nforged line";
    // Called for its log line alone. The new name is reported although another unknown name was
    // reported before, and its line break must come out escaped.
    device.DeviceCulture();
    EXPECT_EQ(log->Count("unknown device culture \"de-DE\\nforged line\""), 1);
    EXPECT_EQ(log->Lines().back().text.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace platform
