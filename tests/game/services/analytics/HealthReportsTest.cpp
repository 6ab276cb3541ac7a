/*
 * Checks two reports about the health of the device: a low memory warning during a run, and the
 * crash of the run before. Each is raised through a simulated platform service and must become one
 * queued event, but only while its switch on the core is on.
 */
#include "CoreWorld.h"

#include "engine/ServiceRegistry.h"
#include "game/services/analytics/MonitoringUtils.h"
#include "platform/simulated/SimulatedCrashReports.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::CoreWorld;

TEST(HealthReportsTest, ALowMemoryWarningIsReportedOnlyWhileItsSettingIsOn) {
    CoreWorld t;
    VelmoraSDK::MonitoringUtils::GetInstance().SetCurrentLevel(3);
    t.world.Step(0.01f);
    // The switch is read when the warning comes, so the same signal is ignored here and recorded
    // after the switch is turned on.
    t.host.lowMemory->lowMemory.Emit();
    EXPECT_TRUE(t.core->Queue().empty());
    t.core->lowMemoryLoggingEnabled = true;
    t.host.lowMemory->lowMemory.Emit();
    ASSERT_EQ(t.core->Queue().size(), 1u);
    EXPECT_EQ(t.Last()["type"], "Application_low_memory");
    EXPECT_EQ(t.Last()["level"], 3);
}

TEST(HealthReportsTest, TheLastRunsCrashIsReportedAtStartWhenItsSettingIsOn) {
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        CoreWorld t;
        // The crash service and the switch must be in place before the first step, because the
        // report is made as the core starts.
        t.world.Services().Provide<platform::CrashReports>(
            std::make_shared<platform::SimulatedCrashReports>(
                platform::CrashReport{"12/23/2026 10:00:00", "SIGSEGV in RoadBuilder"}));
        t.core->crashLogEnabled = enabled;
        t.world.Step(0.01f);
        if (!enabled) {
            EXPECT_TRUE(t.core->Queue().empty());
            continue;
        }
        ASSERT_EQ(t.core->Queue().size(), 1u);
        const auto record = t.Last();
        EXPECT_EQ(record["type"], "Application_last_crash_log");
        EXPECT_EQ(record["level"], -1);
        EXPECT_EQ(record["key_string1"], "time");
        EXPECT_EQ(record["value_string1"], "12/23/2026 10:00:00");
        EXPECT_EQ(record["key_string2"], "text");
        EXPECT_EQ(record["value_string2"], "SIGSEGV in RoadBuilder");
    }
}

}  // namespace
