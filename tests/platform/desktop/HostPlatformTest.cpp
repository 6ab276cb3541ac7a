/*
 * Installs the desktop platform into a world and checks what the game then finds there: the
 * services, the identity taken from the options, and the files in the data folder. Most of the
 * tests change a preference through the host, make something happen to the world, such as a frame,
 * a loss of focus, a quit or its destruction, and then read the file again with a separate store.
 * What counts is therefore what reached the disk, not what the host holds in memory.
 */
#include "engine/Behaviour.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"
#include "support/TempDir.h"

#include "engine/Engine.h"
#include "platform/desktop/FilePreferenceStore.h"
#include "platform/desktop/HostPlatform.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

namespace {

using platform::HostOptions;
using platform::HostPlatform;

struct HostPlatformTest : ::testing::Test {
    // Declared before the world, so the folder is still there for whatever is written while the
    // world is destroyed.
    testing_support::TempDir dir;
    engine::Engine world;

    HostOptions Options() {
        HostOptions options;
        // A folder inside the temporary one that does not exist yet, so the tests can tell whether
        // installing created it.
        options.dataFolder = dir / "data";
        options.variableDeclarations = NEARMISS_SOURCE_DIR "/content/variables.json";
        return options;
    }
    // What a fresh run of the game would read from the data folder.
    int Stored(const std::string& key) {
        // A key that was not written reads as -1, which no test stores, so it cannot pass for a
        // value.
        platform::FilePreferenceStore reread(dir / "data" / "preferences.json", world.Log("test"));
        return reread.GetInt(key, -1);
    }
    void SetUp() override { world.Logs().SetConsoleLevel(spdlog::level::off); }
};

TEST_F(HostPlatformTest, EveryPortIsProvidedToTheWorld) {
    auto host = HostPlatform::Install(world, Options());
    auto& services = world.Services();
    // Comparing addresses shows that the world hands out the host's own object and not a second
    // one with a state of its own.
    EXPECT_EQ(&services.Get<platform::PreferenceStore>(), host.prefs.get());
    EXPECT_EQ(&services.Get<platform::SavedVariables>(), host.saved.get());
    EXPECT_EQ(services.Get<platform::Culture>().Name(), "en-US");
    EXPECT_NE(services.Find<platform::Device>(), nullptr);
    EXPECT_NE(services.Find<platform::PushNotifications>(), nullptr);
    EXPECT_EQ(&services.Get<platform::HttpClient>(), host.http.get());
    EXPECT_EQ(&services.Get<platform::NativeDialogs>(), host.dialogs.get());
    EXPECT_EQ(&services.Get<platform::AnalyticsNative>(), host.analyticsNative.get());
    EXPECT_EQ(&services.Get<platform::SecretStore>(), host.secrets.get());
    EXPECT_EQ(&services.Get<platform::LowMemoryWarnings>(), host.lowMemory.get());
    EXPECT_EQ(&services.Get<platform::CrashReports>(), host.crashReports.get());
    EXPECT_FALSE(host.crashReports->LastReport());
    EXPECT_EQ(&services.Get<platform::Haptics>(), host.haptics.get());
    EXPECT_EQ(&services.Get<platform::Attribution>(), host.attribution.get());
    EXPECT_EQ(&services.Get<platform::Browser>(), host.browser.get());
    // "Money" comes from the declarations file named in the options, so this fails if that file
    // was not read.
    EXPECT_TRUE(host.saved->IsDeclared("Money"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data"));
}

TEST_F(HostPlatformTest, TheAnalyticsNativePartAnswersFromTheHostsDevice) {
    HostOptions options = Options();
    options.device.advertisingId = "ad-42";
    options.device.buildNumber = "173";
    auto host = HostPlatform::Install(world, options);
    auto controller = world.Services().Get<platform::AnalyticsNative>().Create("VelmoraCore");
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->FetchAdId(), "ad-42");
    EXPECT_EQ(controller->GetBuildNumber(), "173");
    controller->ShowForceUpdate("Update", "Please update");
    ASSERT_EQ(host.dialogs->Shown().size(), 1u);
    EXPECT_EQ(host.dialogs->Shown()[0].kind, platform::DialogKind::UpdatePrompt);
}

TEST_F(HostPlatformTest, TheAttributionDeviceIdComesFromTheOptions) {
    HostOptions options = Options();
    options.attributionDeviceId = "adid-7";
    // The returned host is dropped at once, and the service must still answer through the world.
    HostPlatform::Install(world, options);
    EXPECT_EQ(world.Services().Get<platform::Attribution>().DeviceId(), "adid-7");
}

TEST_F(HostPlatformTest, SecretsLiveInTheDataFolder) {
    auto host = HostPlatform::Install(world, Options());
    const auto secret = world.Services().Get<platform::SecretStore>().Secret("GameSecret");
    ASSERT_TRUE(secret);
    // The file bears the secret's name and holds exactly the text that was returned.
    EXPECT_EQ(testing_support::ReadFile(dir / "data" / "GameSecret"), *secret);
}

// The posts that could not finish at quit come back as failed before Quit
// returns and before the store's last write, so what their callers keep stays.
TEST_F(HostPlatformTest, QuittingReportsThePostsStillInFlight) {
    testing_support::LocalHttpServer server;
    HostOptions options = Options();
    // The server will not answer, so quitting uses up this wait; it is kept short for the test's
    // sake.
    options.http.shutdownWaitSeconds = 0.2;
    auto host = HostPlatform::Install(world, options);
    world.Step(0.1f);
    std::optional<platform::HttpResponse> answer;
    world.Services().Get<platform::HttpClient>().Post({server.Url("/hold"), {}, "{}"},
                                                      [&](const platform::HttpResponse& response) {
                                                          answer = response;
                                                          host.prefs->SetInt("unsent", 1);
                                                      });
    // Without this the quit could come before the request had reached the server, and would not
    // meet a post in flight.
    ASSERT_TRUE(server.WaitUntilHolding(1));
    world.Quit();
    // No frame runs after Quit, so the callback must have been called inside it.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->failure, platform::HttpFailure::ShutDown);
    EXPECT_EQ(Stored("unsent"), 1);
}

TEST_F(HostPlatformTest, AWorldThatDiesWithoutQuittingCallsNobodyBack) {
    testing_support::LocalHttpServer server;
    // The counter and the server outlive the inner world, so a callback made during its
    // destruction would still be counted.
    int calls = 0;
    {
        engine::Engine dying;
        dying.Logs().SetConsoleLevel(spdlog::level::off);
        HostOptions options = Options();
        options.dataFolder.clear();
        auto host = HostPlatform::Install(dying, options);
        host.http->Post({server.Url("/hold"), {}, "{}"},
                        [&](const platform::HttpResponse&) { ++calls; });
        ASSERT_TRUE(server.WaitUntilHolding(1));
    }
    EXPECT_EQ(calls, 0);
}

// A second of the machine's clock, however much game time the frames take.
TEST_F(HostPlatformTest, FramesWriteChangesAtMostOnceASecondOfTheMachinesClock) {
    // The options read this variable by reference, so machine time moves when the test says so and
    // is independent of the time given to Step.
    double machine = 100.0;
    HostOptions options = Options();
    options.machineSeconds = [&] { return machine; };
    auto host = HostPlatform::Install(world, options);
    host.prefs->SetInt("cLevel", 3);
    world.Step(0.1f);
    EXPECT_EQ(Stored("cLevel"), 3);
    host.prefs->SetInt("cLevel", 4);
    // Five seconds of game time go by while the machine's clock stands at 100.0, so the new value
    // stays unwritten. It is still held back at 100.5 and is written at 101.0, one second after
    // the first write.
    world.Step(5.0f);
    EXPECT_EQ(Stored("cLevel"), 3);
    machine += 0.5;
    world.Step(0.1f);
    EXPECT_EQ(Stored("cLevel"), 3);
    machine += 0.5;
    world.Step(0.1f);
    EXPECT_EQ(Stored("cLevel"), 4);
}

TEST_F(HostPlatformTest, FocusLossAndQuitWriteAtOnce) {
    auto host = HostPlatform::Install(world, Options());
    world.Step(0.1f);
    host.prefs->SetInt("attempt", 1);
    // No frame runs between the change and the reading, so the write has to come from the focus
    // change itself; the same holds for Quit below.
    world.SetApplicationFocus(false);
    EXPECT_EQ(Stored("attempt"), 1);
    world.SetApplicationFocus(true);
    host.prefs->SetInt("attempt", 2);
    world.Quit();
    EXPECT_EQ(Stored("attempt"), 2);
}

// Two runs of the game on one data folder: the second reads the first's
// progress and plays on, but only the first writes.
TEST_F(HostPlatformTest, SecondHostOnTheSameFolderRunsInMemory) {
    auto first = HostPlatform::Install(world, Options());
    first.prefs->SetInt("cLevel", 3);
    // The first host must have written its value before the second one opens the folder, or there
    // would be no progress to read.
    world.Step(0.1f);

    engine::Engine other;
    other.Logs().SetConsoleLevel(spdlog::level::off);
    auto log = other.Logs().Capture();
    auto second = HostPlatform::Install(other, Options());
    EXPECT_TRUE(log->Contains("is in use by another process"));
    EXPECT_EQ(second.prefs->GetInt("cLevel"), 3);
    second.prefs->SetInt("cLevel", 7);
    second.saved->Set("Money", 100.0f);
    // A frame well past the write interval, a loss of focus and a quit: the occasions on which a
    // host with the folder to itself would write.
    other.Step(2.0f);
    other.SetApplicationFocus(false);
    other.Quit();
    EXPECT_EQ(Stored("cLevel"), 3);

    // The first host must still be able to write after the second has come and gone.
    first.prefs->SetInt("cLevel", 4);
    world.Quit();
    EXPECT_EQ(Stored("cLevel"), 4);
}

TEST_F(HostPlatformTest, WhatObjectsStoreAsTheirWorldDiesIsWritten) {
    struct SavesOnDestroy : engine::Behaviour {
        void OnDestroy() override {
            World().Services().Get<platform::PreferenceStore>().SetInt("cLevel", 7);
            World().Services().Get<platform::SavedVariables>().Set("Money", 7.5f);
        }
    };
    {
        engine::Engine dying;
        dying.Logs().SetConsoleLevel(spdlog::level::off);
        // Declared after the world, so it is destroyed first: when OnDestroy runs, the world
        // itself must still keep the stores usable, and the last write must come after it.
        auto host = HostPlatform::Install(dying, Options());
        dying.CreateObject("saver").AddComponent<SavesOnDestroy>();
        dying.Step(0.1f);
    }
    EXPECT_EQ(Stored("cLevel"), 7);
    // Saved variables are kept in the preference store, so reading "Money" back takes a new store
    // on the same file. The value 7.5 has an exact binary form and can be compared for equality.
    auto reread = std::make_shared<platform::FilePreferenceStore>(dir / "data" / "preferences.json",
                                                                  world.Log("test"));
    EXPECT_EQ(platform::SavedVariables(reread, platform::Culture::Invariant(), world.Log("test"))
                  .Get("Money"),
              platform::SavedValue(7.5f));
}

TEST_F(HostPlatformTest, WithoutADataFolderNothingIsWritten) {
    HostOptions options = Options();
    options.dataFolder.clear();
    auto host = HostPlatform::Install(world, options);
    host.prefs->SetInt("cLevel", 3);
    world.Step(2.0f);
    EXPECT_EQ(host.secrets->Secret("GameSecret"), std::nullopt);
    // This is the folder Options() would have named; clearing the path must not lead to it by
    // default.
    EXPECT_FALSE(std::filesystem::exists(dir / "data"));
}

}  // namespace
