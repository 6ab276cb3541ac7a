/*
 * Drives the analytics core through losing and regaining application focus, and checks what is
 * sent, what is written to disk and what keeps waiting. Tests on a DiskCore read the saved list
 * back from its file or plant one before the start; tests on a MemoryCore have no data folder and
 * look at requests as they are queued. Requests go to a local HTTP server, so a test steps the
 * world until the expected outcome is there. Focus loss flushes and saves, focus gain reloads, and
 * the assertions depend on that order.
 */
#include "DiskCore.h"

#include "engine/Log.h"
#include "game/services/analytics/MonitoringUtils.h"
#include "game/services/analytics/Velmora.h"
#include "game/services/analytics/records/QueueData.h"
#include "support/LocalHttpServer.h"
#include "support/StepUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::DiskCore;
using testing_support::LocalHttpServer;
using VelmoraSDK::QueueData;
using VelmoraSDK::Velmora;
using VelmoraSDK::VelmoraCore;
using VelmoraSDK::VelmoraRequest;

TEST(FocusTest, LosingFocusSendsWhatIsQueuedThenTheSessionAndMonitoringAndSavesTheRest) {
    DiskCore d;
    auto& r = d.Start(false);
    for (const char* type : {"a", "b", "c"}) Velmora::Event(type, 1);
    r.world.Step(1.0f / 60);
    // The core was started as not ready, so a frame leaves the three events queued. Only the focus
    // loss below pushes them out.
    EXPECT_EQ(r.core->Queue().size(), 3u);
    r.world.SetApplicationFocus(false);
    EXPECT_FALSE(r.core->processQueues);
    EXPECT_TRUE(r.core->Queue().empty());
    ASSERT_TRUE(r.Until([&] { return d.server.Received().size() == 5; }));
    auto paths = d.Paths();
    // The posts are in flight together and may arrive in any order, so the paths are sorted before
    // they are compared: three events, one monitoring record, one session.
    std::sort(paths.begin(), paths.end());
    EXPECT_THAT(paths, ::testing::ElementsAre("/v2/event", "/v2/event", "/v2/event",
                                              "/v2/monitoring", "/v2/session"));
    EXPECT_TRUE(r.log->Contains("Focus Lost"));
    // The saved list holds requests waiting for a retry, not those just sent, so a flush without
    // failures writes an empty list.
    EXPECT_EQ(d.SavedText(), R"({"queue":[]})");
    EXPECT_TRUE(r.log->Contains(R"(QUEUE -> {"queue":[]})"));
    // Nothing leaves while the application is away.
    Velmora::Event("away", 1);
    r.world.Step(1.0f / 60);
    EXPECT_EQ(r.core->Queue().size(), 1u);
}

TEST(FocusTest, RetriesStillWaitingAreSavedAndComeBackDueAtOnceWithTheirCountReset) {
    DiskCore d;
    // A 500 counts as a passing failure, which puts the event in the failed queue instead of
    // discarding it.
    d.server.SetAnswer("/v2/event", 500, "{}");
    auto& r = d.Start();
    Velmora::Event("flaky", 1);
    ASSERT_TRUE(r.Until([&] { return !r.core->FailedQueue().empty(); }));
    r.world.SetApplicationFocus(false);
    const auto saved = QueueData::Parse(d.SavedText(), *r.world.Log("test"));
    ASSERT_TRUE(saved);
    // The event's retry was not due; the session and monitoring records failed in flight later.
    ASSERT_GE(saved->queue.size(), 1u);
    EXPECT_EQ(saved->queue[0].tryCount, 1);
    EXPECT_TRUE(r.core->FailedQueue().empty());

    // A failure reported while away is kept beside the saved ones.
    r.core->FailedRequest(VelmoraRequest{
        d.server.Url("/v2/event"), R"({"data":"{\"type\":\"late\"}","current_session_id":1})", 1, 0}
                              .ToJson(r.core->Logger()));
    d.server.SetAnswer("/v2/event", 200, "{}");
    r.world.SetApplicationFocus(true);
    EXPECT_TRUE(r.log->Contains("Focus Gained"));
    EXPECT_TRUE(r.log->Contains("QUEUE <- {\"queue\":["));
    // The reloaded entries come first and the late failure last, hence the plus one. Entry 0 was
    // saved with a tryCount of 1 and returns with 0.
    ASSERT_EQ(r.core->FailedQueue().size(), saved->queue.size() + 1);
    EXPECT_EQ(r.core->FailedQueue()[0].tryCount, 0);
    EXPECT_EQ(r.core->FailedQueue().back().data, R"({"type":"late"})");
    // The saved ones are due at once; the late failure waits out its delay.
    const std::size_t before = d.server.Received().size();
    r.world.Step(1.0f / 60);
    ASSERT_EQ(r.core->FailedQueue().size(), 1u);
    EXPECT_EQ(r.core->FailedQueue()[0].data, R"({"type":"late"})");
    ASSERT_TRUE(
        r.Until([&] { return d.server.Received().size() >= before + saved->queue.size(); }));
}

TEST(FocusTest, AStartReloadsTheSavedListAndABadEntryIsSkipped) {
    DiskCore d;
    std::filesystem::create_directories(d.dir / "data");
    // Entry 0 has a tryCount too large for 32 bits, which is read as 0 while the request is kept.
    // Entry 1 is the bare number 7, and the log counts from zero, so it is the one named as
    // skipped.
    testing_support::WriteFile(d.dir / "data" / "VELMORA_DATA_QUEUE_",
                               R"({"queue":[{"url":")" + d.server.Url("/v2/event") +
                                   R"(","data":"{}","tryCount":99999999999,"lastTryTS":5},7]})");
    auto& r = d.Start(false);
    ASSERT_EQ(r.core->FailedQueue().size(), 1u);
    EXPECT_EQ(r.core->FailedQueue()[0].tryCount, 0);
    EXPECT_TRUE(r.log->Contains("saved request 1 is skipped"));
    r.core->sdkIsReady = true;
    r.world.Step(1.0f / 60);
    ASSERT_TRUE(r.Until([&] { return d.server.Received().size() == 1; }));
}

// An in-memory core sending to a local service, noting every request queued.
struct MemoryCore {
    // The order of members matters: the server must exist before the world asks for its address,
    // and the connection is destroyed first, before the vector its handler writes to.
    LocalHttpServer server;
    testing_support::CoreWorld t{server.Url("")};
    std::vector<VelmoraRequest> queued;
    engine::Connection connection = t.core->requestQueued.ConnectScoped(
        [this](const VelmoraRequest& request) { queued.push_back(request); });

    // Needs at least one queued request, since back() on an empty vector is undefined.
    nlohmann::ordered_json LastRecord() const {
        return nlohmann::ordered_json::parse(queued.back().data);
    }
};

TEST(FocusTest, WithoutADataFolderTheUnsentRequestsStayInMemory) {
    MemoryCore m;
    m.t.world.Step(0.01f);
    m.t.core->FailedRequest(
        VelmoraRequest{m.server.Url("/v2/event"), R"({"data":"{}","current_session_id":1})", 1, 0}
            .ToJson(m.t.core->Logger()));
    m.t.world.SetApplicationFocus(false);
    EXPECT_TRUE(m.t.log->Contains("the unsent requests cannot be saved: no writable data folder"));
    // The retry was not due yet; it stays rather than being lost.
    ASSERT_EQ(m.t.core->FailedQueue().size(), 1u);
    EXPECT_EQ(m.t.core->FailedQueue()[0].data, "{}");
}

TEST(FocusTest, AnAbsenceLongerThanTheFocusIntervalStartsANewRealSession) {
    struct Case {
        double away;
        bool newRealSession;
    };
    // The two absences lie on either side of the focus interval: 10 seconds keeps the real
    // session, 301 seconds replaces it.
    for (const Case& c : {Case{10, false}, Case{301, true}}) {
        SCOPED_TRACE(c.away);
        MemoryCore m;
        auto& core = *m.t.core;
        // Preset values that a new session would not produce by itself, so that keeping them and
        // resetting them can be told apart.
        core.sessions.realSessionId = 42;
        core.sessions.eventOrder = 9;
        m.t.world.SetApplicationFocus(false);
        m.t.world.PassRealTime(c.away);
        m.t.world.SetApplicationFocus(true);
        ASSERT_TRUE(core.GetCurrentSession());
        if (c.newRealSession) {
            EXPECT_EQ(core.sessions.realSessionId, core.SessionStart());
            EXPECT_EQ(core.sessions.eventOrder, 0);
        } else {
            EXPECT_EQ(core.sessions.realSessionId, 42);
            EXPECT_GT(core.sessions.eventOrder, 9);
        }
    }
}

TEST(FocusTest, PerformanceSamplesGoIntoTheMonitoringRecordAtFocusLoss) {
    MemoryCore m;
    VelmoraSDK::MonitoringUtils::GetInstance().SetCurrentLevel(4);
    // A frame of 1/64 second is exact in binary, so the measured rate is exactly 64 and can be
    // compared without a tolerance.
    m.t.Run(5.0, 1.0f / 64);
    m.t.world.SetApplicationFocus(false);
    EXPECT_EQ(m.queued.back().url, m.server.Url("/v2/monitoring"));
    const auto record = m.LastRecord();
    ASSERT_EQ(record["fpsLogs"].size(), 3u);
    for (const auto& fps : record["fpsLogs"]) EXPECT_EQ(fps.get<double>(), 64.0);
    // Each sample notes the level current at that moment, so three samples give three fours.
    EXPECT_EQ(record["currentLevelLog"], nlohmann::ordered_json::array({4, 4, 4}));
    EXPECT_GT(record["systemMemory"].get<int>(), 0);
    // The samples start again from none.
    m.t.world.SetApplicationFocus(true);
    // No frame runs between gaining and losing focus here, so a sample found now would be left
    // over from before.
    m.t.world.SetApplicationFocus(false);
    EXPECT_TRUE(m.LastRecord()["fpsLogs"].empty());
}

}  // namespace
