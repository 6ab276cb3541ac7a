/*
 * Checks what the analytics core does with its requests and its session when the application loses
 * focus and comes back. On a loss it sends what is queued, adds session and monitoring records,
 * and writes the waiting retries to the data folder; on a return or a start it reads them back.
 * DiskCore runs this over real files, while MemoryCore has no data folder and notes what is
 * queued. Posts go to a local HTTP service and are answered in real time, so tests that depend on
 * an answer step the world until it has arrived.
 */
#include "CoreWorld.h"

#include "engine/resources/Resources.h"
#include "game/GameComponents.h"
#include "game/services/MonitoringUtils.h"
#include "game/services/QueueData.h"
#include "game/services/Velmora.h"
#include "game/state/BuildSettings.h"
#include "platform/desktop/HostPlatform.h"
#include "support/LocalHttpServer.h"
#include "support/StepUntil.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::LocalHttpServer;
using VelmoraSDK::QueueData;
using VelmoraSDK::Velmora;
using VelmoraSDK::VelmoraCore;
using VelmoraSDK::VelmoraRequest;

// A core over a real data folder, sending to a local service that accepts
// everything unless told otherwise.
struct DiskCore {
    // Folder and service are declared before the world, so they are destroyed after it and outlast
    // whatever it still writes or sends.
    testing_support::TempDir dir;
    LocalHttpServer server;
    engine::Engine world;
    std::shared_ptr<engine::LogCapture> log = world.Logs().Capture();
    platform::HostPlatform host;
    VelmoraCore* core = nullptr;

    DiskCore() {
        world.Logs().SetConsoleLevel(spdlog::level::off);
        for (auto endpoint : {"/v2/event", "/v2/session", "/v2/monitoring"})
            server.SetAnswer(endpoint, 200, "{}");
    }
    // Kept apart from the constructor so that a test can first change the service's answers or put
    // a saved list in the folder. With `ready` false, ordinary steps leave the queue unsent.
    void Start(bool ready = true) {
        platform::HostOptions options;
        options.dataFolder = dir / "data";
        options.variableDeclarations = NEARMISS_SOURCE_DIR "/content/variables.json";
        host = platform::HostPlatform::Install(world, options);
        auto settings = std::make_shared<game::BuildSettings>();
        settings->analyticsBaseUrl = server.Url("");
        world.Services().Provide<game::BuildSettings>(settings);
        game::RegisterGameComponents(world.Registry());
        engine::Resources::Of(world).SetFolder(NEARMISS_SOURCE_DIR "/content/resources");
        world.Time().SetWallClock(testing_support::CoreWorld::kNow);
        // Added last, once the host, the settings and the registry it may look up are in place.
        core = &world.CreateObject("Velmora").AddComponent<VelmoraCore>();
        core->sdkIsReady = ready;
        core->BeginSession();
        world.Step(1.0f / 60);
    }
    std::string SavedText() {
        return testing_support::ReadFile(dir / "data" / "VELMORA_DATA_QUEUE_");
    }
    // The paths the service received, in order.
    std::vector<std::string> Paths() {
        std::vector<std::string> paths;
        for (const auto& request : server.Received()) paths.push_back(request.path);
        return paths;
    }
    bool Until(const std::function<bool()>& done) {
        return testing_support::StepUntil(world, done);
    }
};

TEST(FocusTest, LosingFocusSendsWhatIsQueuedThenTheSessionAndMonitoringAndSavesTheRest) {
    DiskCore d;
    d.Start(false);
    for (const char* type : {"a", "b", "c"}) Velmora::Event(type, 1);
    d.world.Step(1.0f / 60);
    EXPECT_EQ(d.core->Queue().size(), 3u);
    // The loss sends the queue even though the core was never marked ready, and then stops
    // ordinary processing.
    d.world.SetApplicationFocus(false);
    EXPECT_FALSE(d.core->processQueues);
    EXPECT_TRUE(d.core->Queue().empty());
    // Three events, one session record and one monitoring record.
    ASSERT_TRUE(d.Until([&] { return d.server.Received().size() == 5; }));
    auto paths = d.Paths();
    // The posts may arrive in any order, so the paths are sorted before they are compared.
    std::sort(paths.begin(), paths.end());
    EXPECT_THAT(paths, ::testing::ElementsAre("/v2/event", "/v2/event", "/v2/event",
                                              "/v2/monitoring", "/v2/session"));
    EXPECT_TRUE(d.log->Contains("Focus Lost"));
    // No request had failed by the time of the loss, so the saved list is empty.
    EXPECT_EQ(d.SavedText(), R"({"queue":[]})");
    EXPECT_TRUE(d.log->Contains(R"(QUEUE -> {"queue":[]})"));
    // Nothing leaves while the application is away.
    Velmora::Event("away", 1);
    d.world.Step(1.0f / 60);
    EXPECT_EQ(d.core->Queue().size(), 1u);
}

TEST(FocusTest, RetriesStillWaitingAreSavedAndComeBackDueAtOnceWithTheirCountReset) {
    DiskCore d;
    // Only events are refused, so that the event ends up among the retries.
    d.server.SetAnswer("/v2/event", 500, "{}");
    d.Start();
    Velmora::Event("flaky", 1);
    ASSERT_TRUE(d.Until([&] { return !d.core->FailedQueue().empty(); }));
    d.world.SetApplicationFocus(false);
    const auto saved = QueueData::Parse(d.SavedText(), *d.world.Log("test"));
    ASSERT_TRUE(saved);
    // The event's retry was not due; the session and monitoring records failed in flight later.
    ASSERT_GE(saved->queue.size(), 1u);
    EXPECT_EQ(saved->queue[0].tryCount, 1);
    // The retries have moved to the file; keeping them in memory too would double them on the
    // return.
    EXPECT_TRUE(d.core->FailedQueue().empty());

    // A failure reported while away is kept beside the saved ones.
    d.core->FailedRequest(VelmoraRequest{
        d.server.Url("/v2/event"), R"({"data":"{\"type\":\"late\"}","current_session_id":1})", 1, 0}
                              .ToJson(d.core->Logger()));
    d.server.SetAnswer("/v2/event", 200, "{}");
    d.world.SetApplicationFocus(true);
    EXPECT_TRUE(d.log->Contains("Focus Gained"));
    EXPECT_TRUE(d.log->Contains("QUEUE <- {\"queue\":["));
    ASSERT_EQ(d.core->FailedQueue().size(), saved->queue.size() + 1);
    // Saved with a count of 1, loaded with 0. The saved requests come first and the late one last.
    EXPECT_EQ(d.core->FailedQueue()[0].tryCount, 0);
    EXPECT_EQ(d.core->FailedQueue().back().data, R"({"type":"late"})");
    // The saved ones are due at once; the late failure waits out its delay.
    const std::size_t before = d.server.Received().size();
    d.world.Step(1.0f / 60);
    ASSERT_EQ(d.core->FailedQueue().size(), 1u);
    EXPECT_EQ(d.core->FailedQueue()[0].data, R"({"type":"late"})");
    ASSERT_TRUE(
        d.Until([&] { return d.server.Received().size() >= before + saved->queue.size(); }));
}

TEST(FocusTest, AStartReloadsTheSavedListAndABadEntryIsSkipped) {
    DiskCore d;
    std::filesystem::create_directories(d.dir / "data");
    // One usable entry, whose try count is too large for a 32-bit integer, and one that is a bare
    // number. The first is loaded with its count at 0; the second, at index 1 counting from zero,
    // is skipped with a log line.
    testing_support::WriteFile(d.dir / "data" / "VELMORA_DATA_QUEUE_",
                               R"({"queue":[{"url":")" + d.server.Url("/v2/event") +
                                   R"(","data":"{}","tryCount":99999999999,"lastTryTS":5},7]})");
    // Not ready yet, so the loaded request stays in the list long enough to be checked; it is sent
    // once the flag is set below.
    d.Start(false);
    ASSERT_EQ(d.core->FailedQueue().size(), 1u);
    EXPECT_EQ(d.core->FailedQueue()[0].tryCount, 0);
    EXPECT_TRUE(d.log->Contains("saved request 1 is skipped"));
    d.core->sdkIsReady = true;
    d.world.Step(1.0f / 60);
    ASSERT_TRUE(d.Until([&] { return d.server.Received().size() == 1; }));
}

// An in-memory core sending to a local service, noting every request queued.
struct MemoryCore {
    // The order matters: the world needs the service's address, and the connection is destroyed
    // before the list its handler appends to.
    LocalHttpServer server;
    testing_support::CoreWorld t{server.Url("")};
    std::vector<VelmoraRequest> queued;
    engine::Connection connection = t.core->requestQueued.ConnectScoped(
        [this](const VelmoraRequest& request) { queued.push_back(request); });

    // Needs at least one queued request, as it reads the last.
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
    // Ten seconds fall within the interval, 301 go past it.
    for (const Case& c : {Case{10, false}, Case{301, true}}) {
        SCOPED_TRACE(c.away);
        MemoryCore m;
        auto& core = *m.t.core;
        // Marker values that show whether the return kept or replaced them.
        core.realSessionId = 42;
        core.eventOrder = 9;
        m.t.world.SetApplicationFocus(false);
        m.t.world.PassRealTime(c.away);
        m.t.world.SetApplicationFocus(true);
        ASSERT_TRUE(core.GetCurrentSession());
        if (c.newRealSession) {
            // A new real session takes its id from the start of the current session, and its
            // events are numbered from zero again.
            EXPECT_EQ(core.realSessionId, core.SessionStart());
            EXPECT_EQ(core.eventOrder, 0);
        } else {
            EXPECT_EQ(core.realSessionId, 42);
            // The same real session goes on, so numbering continues from 9 rather than restarting.
            EXPECT_GT(core.eventOrder, 9);
        }
    }
}

TEST(FocusTest, PerformanceSamplesGoIntoTheMonitoringRecordAtFocusLoss) {
    MemoryCore m;
    VelmoraSDK::MonitoringUtils::GetInstance().SetCurrentLevel(4);
    // A frame of 1/64 s is exact in binary, so each sample can be compared with 64.0 without a
    // tolerance. Five seconds yield three samples, each paired with the level set above.
    m.t.Run(5.0, 1.0f / 64);
    m.t.world.SetApplicationFocus(false);
    // The monitoring record is the last one queued at a focus loss, so LastRecord() reads it.
    EXPECT_EQ(m.queued.back().url, m.server.Url("/v2/monitoring"));
    const auto record = m.LastRecord();
    ASSERT_EQ(record["fpsLogs"].size(), 3u);
    for (const auto& fps : record["fpsLogs"]) EXPECT_EQ(fps.get<double>(), 64.0);
    EXPECT_EQ(record["currentLevelLog"], nlohmann::json::array({4, 4, 4}));
    EXPECT_GT(record["systemMemory"].get<int>(), 0);
    // The samples start again from none.
    m.t.world.SetApplicationFocus(true);
    // No step passes between return and loss, so any sample found now would be left over from the
    // first record.
    m.t.world.SetApplicationFocus(false);
    EXPECT_TRUE(m.LastRecord()["fpsLogs"].empty());
}

}  // namespace
