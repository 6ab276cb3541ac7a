/*
 * Checks that the outbox on disk keeps analytics requests until the service has taken them or
 * refused them for good. Requests that find the failed queue full are parked there, and first
 * attempts beyond the queue's size are spilled there, while those in flight are counted as sent. A
 * stored count of zero therefore means that nothing is left to deliver, and most waits end on it.
 * Several tests start a second run over the same DiskCore to see that requests left by the first
 * are picked up. The saved list of the focus handling feeds into the same outbox at a start.
 */
#include "DiskCore.h"

#include "engine/Time.h"
#include "game/services/analytics/Velmora.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using platform::OutboxStage;
using testing_support::DiskCore;
using testing_support::DiskWorld;
using VelmoraSDK::Velmora;
using VelmoraSDK::VelmoraCore;

// How often the service was sent each event type, answered or not.
std::map<std::string, int> SentTypes(const testing_support::LocalHttpServer& server) {
    std::map<std::string, int> types;
    for (const auto& request : server.Received()) {
        // Parses without exceptions: a body that is not JSON gives a discarded value, which is not
        // an object and is passed over. Records without a type, such as a bare {}, are left out of
        // the counts too.
        const auto envelope = nlohmann::json::parse(request.body, nullptr, false);
        if (!envelope.is_object() || !envelope.contains("data")) continue;
        const auto record = nlohmann::json::parse(envelope["data"].get<std::string>());
        if (record.contains("type")) ++types[record["type"].get<std::string>()];
    }
    return types;
}

// Steps with the wall clock a few seconds on per frame, so that retries fall due.
bool UntilWithRetries(DiskWorld& r, const std::function<bool()>& done) {
    return r.Until([&] {
        // The condition runs once per check, so it doubles as the place to move the clock: each
        // check adds 3 seconds before it asks whether the work is done.
        r.world.Time().SetWallClock(r.world.Time().WallClockMilliseconds() + 3000);
        return done();
    });
}

std::vector<std::string> Names(const std::string& prefix, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
    return names;
}

TEST(OutboxTest, FailuresPastTheRetryCapWaitInTheOutboxAndAllArriveLater) {
    DiskCore d;
    d.server.SetAnswer("/v2/event", 500, "{}");
    auto& r = d.Start();
    const auto names = Names("e", 130);
    for (const std::string& name : names) Velmora::Event(name, 1);
    ASSERT_TRUE(r.Until([&] {
        // Waits for the results as well as the posts: once nothing is in the Sent stage, each of
        // the 130 failures has been handled and the counts below hold still.
        return d.server.Received().size() >= names.size() &&
               r.host.outbox->Count(OutboxStage::Sent) == 0;
    }));
    EXPECT_EQ(r.core->FailedQueue().size(), VelmoraCore::MAX_FAILED_COUNT);
    // Of the 130 failures the failed queue takes 100, and the other 30 are parked.
    EXPECT_EQ(r.host.outbox->Count(OutboxStage::Parked), 30);
    EXPECT_TRUE(r.log->Contains("Failed Queue size -> 100"));

    d.server.SetAnswer("/v2/event", 200, "{}");
    ASSERT_TRUE(UntilWithRetries(r, [&] { return r.host.outbox->Stored() == 0; }));
    const auto sent = SentTypes(d.server);
    // The counts include the attempts answered with 500, so a name may have been sent more than
    // once.
    for (const std::string& name : names) EXPECT_GE(sent.count(name), 1u) << name;
}

TEST(OutboxTest, FirstAttemptsPastTheQueueCapWaitInTheOutboxInOrder) {
    DiskCore d;
    auto& r = d.Start(false);
    // With a cap of 5, twelve events leave five in memory and spill seven.
    r.core->maxQueueSize = 5;
    const auto names = Names("q", 12);
    for (const std::string& name : names) Velmora::Event(name, 1);
    r.world.Step(1.0f / 60);
    EXPECT_EQ(r.core->Queue().size(), 5u);
    EXPECT_EQ(r.host.outbox->Count(OutboxStage::Spilled), 7);
    EXPECT_FALSE(r.log->Contains("dropped"));

    r.core->sdkIsReady = true;
    ASSERT_TRUE(r.Until([&] { return r.host.outbox->Stored() == 0; }));
    // Attempts go out in the order the records were made.
    std::vector<std::string> posted;
    for (const auto& line : r.log->Lines()) {
        const auto at = line.text.find(R"("type":")");
        // Takes the lines that begin with "0 - " and cuts out the event name. The marker "type":"
        // is 8 characters long, so the name starts at at + 8 and runs to the next quote.
        if (line.text.rfind("0 - ", 0) == 0 && at != std::string::npos)
            posted.push_back(line.text.substr(at + 8, line.text.find('"', at + 8) - at - 8));
    }
    // Comparing whole lists also rules out repeats: q0 to q11 must appear once each, the spilled
    // ones after those that stayed in memory.
    EXPECT_EQ(posted, names);
}

// A service that does not answer holds a queue's worth in flight; what comes
// after waits in the outbox, not in memory, and goes once answers come.
TEST(OutboxTest, FirstAttemptsWaitInTheOutboxWhileAQueuesWorthIsInFlight) {
    DiskCore d;
    // The answer these requests get once Release lets them go; until then the server holds them.
    d.server.SetAnswer("/hold/v2/event", 200, "{}");
    auto& r = d.Start(true, d.server.Url("/hold"));
    r.core->maxQueueSize = 5;
    for (const std::string& name : Names("first", 5)) Velmora::Event(name, 1);
    r.world.Step(1.0f / 60);
    ASSERT_TRUE(d.server.WaitUntilHolding(4));
    for (const std::string& name : Names("later", 10)) Velmora::Event(name, 1);
    // Three more frames show that waiting does not drain the new events: the five in flight
    // already fill the allowance, so all ten go to the outbox.
    for (int frame = 0; frame < 3; ++frame) r.world.Step(1.0f / 60);
    EXPECT_EQ(r.host.outbox->Count(OutboxStage::Sent), 5);
    EXPECT_EQ(r.host.outbox->Count(OutboxStage::Spilled), 10);
    EXPECT_TRUE(r.core->Queue().empty());
    d.server.Release();
    ASSERT_TRUE(r.Until([&] { return r.host.outbox->Stored() == 0; }));
    const auto sent = SentTypes(d.server);
    for (const std::string& name : Names("later", 10)) EXPECT_EQ(sent.count(name), 1u) << name;
}

TEST(OutboxTest, ARefusalForGoodLeavesTheOutboxAndAServerErrorStays) {
    DiskCore d;
    d.server.SetAnswer("/v2/event", 400, "{}");
    d.server.SetAnswer("/v2/monitoring", 500, "{}");
    auto& r = d.Start();
    Velmora::Event("refused", 1);
    r.core->AddToQueue(VelmoraSDK::VelmoraRequest{d.server.Url("/v2/monitoring"), "{}", 0, 0});
    ASSERT_TRUE(r.Until([&] { return !r.core->FailedQueue().empty(); }));
    // The wait above ends with the first failure, which may come before the 400 is handled. This
    // one makes sure that both results are in.
    ASSERT_TRUE(r.Until([&] { return r.host.outbox->Count(OutboxStage::Sent) == 0; }));
    EXPECT_TRUE(r.log->Contains("for good (status 400)"));
    ASSERT_EQ(r.core->FailedQueue().size(), 1u);
    EXPECT_EQ(r.core->FailedQueue()[0].url, d.server.Url("/v2/monitoring"));
    // Only the monitoring record remains: the 400 removed the event, while the 500 leaves its
    // request stored for a retry.
    EXPECT_EQ(r.host.outbox->Stored(), 1);
}

TEST(OutboxTest, ARunThatEndsWithoutQuittingLeavesItsRequestsToTheNext) {
    DiskCore d;
    {
        // /hold: in flight when the run ends; the events: waiting, as the core is not ready.
        auto& r = d.Start(false);
        r.core->AddToQueue(VelmoraSDK::VelmoraRequest{d.server.Url("/hold"), "{}", 0, 0});
        // Forces the sending although the core is not ready, so that this one request is in flight
        // while the events made after it stay waiting.
        r.core->ProcessQueues(true);
        for (const std::string& name : Names("waiting", 3)) Velmora::Event(name, 1);
        r.world.Step(1.0f / 60);
        ASSERT_TRUE(d.server.WaitUntilHolding(1));
    }
    d.server.Release();
    d.server.SetAnswer("/hold", 200, "{}");
    // Starts again over the same folder without a Quit of the first run. The block above ends the
    // use of its reference before that.
    auto& r = d.Start();
    ASSERT_TRUE(r.Until([&] { return r.host.outbox->Stored() == 0; }));
    const auto sent = SentTypes(d.server);
    for (const std::string& name : Names("waiting", 3)) EXPECT_EQ(sent.count(name), 1u) << name;
    int holds = 0;
    for (const std::string& path : d.Paths()) holds += path == "/hold" ? 1 : 0;
    // One request from the first run, held when that run ended, and one from the second. With no
    // answer seen, the first cannot count as delivered and is sent again.
    EXPECT_EQ(holds, 2);
}

TEST(OutboxTest, TheSavedListJoinsTheOutboxWithoutRepeatsAndIsThenEmptied) {
    DiskCore d;
    d.server.SetAnswer("/v2/event", 500, "{}");
    {
        auto& r = d.Start();
        Velmora::Event("saved", 1);
        ASSERT_TRUE(r.Until([&] { return !r.core->FailedQueue().empty(); }));
        // Writes the failed event to the saved list while the outbox also holds it. The next start
        // finds the same request in both places and must send it once.
        r.world.SetApplicationFocus(false);
        ASSERT_NE(d.SavedText().find("saved"), std::string::npos);
    }
    d.server.SetAnswer("/v2/event", 200, "{}");
    const std::size_t before = d.server.Received().size();
    auto& r = d.Start();
    EXPECT_EQ(nlohmann::json::parse(d.SavedText()),
              nlohmann::json({{"queue", nlohmann::json::array()}}));
    ASSERT_TRUE(r.Until([&] { return r.host.outbox->Stored() == 0; }));
    int saved = 0;
    const auto received = d.server.Received();
    // Starts at the count taken before the second run, so the failed attempts of the first are
    // left out.
    for (std::size_t i = before; i < received.size(); ++i)
        saved += received[i].body.find("saved") != std::string::npos ? 1 : 0;
    EXPECT_EQ(saved, 1);
}

// A stored request goes to the service of the run that sends it, whatever
// address the run that queued or saved it knew.
TEST(OutboxTest, RequestsGoToTheServiceOfTheRunThatSendsThem) {
    DiskCore d;
    const std::string gone = "http://127.0.0.1:" + std::to_string(testing_support::ClosedPort());
    {
        auto& r = d.Start(true, gone);
        for (const std::string& name : Names("moved", 3)) Velmora::Event(name, 1);
        ASSERT_TRUE(r.Until([&] { return r.core->FailedQueue().size() == 3; }));
    }
    // Plants a list entry that still names the first run's address, next to the three events in
    // the outbox.
    testing_support::WriteFile(d.dir / "data" / "VELMORA_DATA_QUEUE_",
                               nlohmann::json{{"queue",
                                               {{{"url", gone + "/v2/event"},
                                                 {"data", R"({"type":"listed"})"},
                                                 {"tryCount", 2},
                                                 {"lastTryTS", 5}}}}}
                                   .dump());
    auto& r = d.Start();
    ASSERT_TRUE(r.Until([&] { return r.host.outbox->Stored() == 0; }));
    const auto sent = SentTypes(d.server);
    for (const std::string& name : Names("moved", 3)) EXPECT_EQ(sent.count(name), 1u) << name;
    EXPECT_EQ(sent.count("listed"), 1u);
    // The path of a stored address is kept and only the service in front of it is replaced, so all
    // of them arrive at /v2/event.
    for (const std::string& path : d.Paths()) EXPECT_EQ(path, "/v2/event");
}

// A saved list planted as a link is neither followed nor read again.
TEST(OutboxTest, ASavedListThatIsALinkIsSetAsideUnread) {
    DiskCore d;
    std::filesystem::create_directories(d.dir / "data");
    testing_support::WriteFile(
        d.dir / "secret", R"({"queue": [{"url": "/v2/event", "data": "{\"type\":\"planted\"}"}]})");
    std::filesystem::create_symlink(d.dir / "secret", d.dir / "data" / "VELMORA_DATA_QUEUE_");
    auto& r = d.Start();
    EXPECT_TRUE(r.log->Contains("the saved requests cannot be read (it is a symbolic link)"));
    // The link itself is renamed; its target is not read, and the list counts as missing.
    EXPECT_TRUE(std::filesystem::is_symlink(d.dir / "data" / "VELMORA_DATA_QUEUE_.unreadable-1"));
    EXPECT_FALSE(r.log->Contains("planted"));
    r.world.Step(1.0f / 60);
    EXPECT_EQ(SentTypes(d.server).count("planted"), 0u);
}

}  // namespace
