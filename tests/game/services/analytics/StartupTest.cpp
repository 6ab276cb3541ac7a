/*
 * Follows the start of the analytics core from Init to ready, or to the update prompt, with
 * different services and files on disk. Start builds one run over a folder and notes callbacks and
 * records in order; Run steps it until the start is over. The core sends an open request, waits up
 * to five seconds of game time, and then goes on with the answer, a cached answer, the settings
 * file or empty settings. The files one run leaves are the input of the next, so tests either
 * reuse a folder or plant files before they construct a Start. Settings are read through
 * singletons, so they show the latest run.
 */
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"
#include "engine/Time.h"
#include "engine/resources/Resources.h"
#include "game/GameComponents.h"
#include "game/services/analytics/MinimumVersion.h"
#include "game/services/analytics/Velmora.h"
#include "game/services/analytics/VelmoraCallbacks.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/services/analytics/VelmoraFiles.h"
#include "game/services/analytics/records/OpenResponse.h"
#include "game/services/analytics/records/VelmoraData.h"
#include "game/state/BuildSettings.h"
#include "game/state/RemoteConfig.h"
#include "platform/desktop/HostPlatform.h"
#include "platform/simulated/MemorySecretStore.h"
#include "support/LocalHttpServer.h"
#include "support/ReferenceService.h"
#include "support/RemoteDocument.h"
#include "support/StepUntil.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::RemoteDocument;
using VelmoraSDK::RemoteConfig;
using VelmoraSDK::Velmora;
using VelmoraSDK::VelmoraCore;

// The reference service and the core's secret store are given the same secret for this game, so
// that signatures made by the one match what the other expects.
constexpr const char* kGame = "nearmiss-development";
constexpr const char* kSecret = "5e2aa23b40a6a1a1cb7688dfae600efcf60198f9b160064648a730c046d9b8dc";

// One start of the game over `folder`, its analytics going to `baseUrl`: the
// core not yet started, every callback and every record noted in order.
struct Start {
    engine::Engine world;
    std::shared_ptr<engine::LogCapture> log = world.Logs().Capture();
    platform::HostPlatform host;
    VelmoraCore* core = nullptr;
    std::vector<std::string> callbacks;
    std::vector<json> records;
    // Declared last and so destroyed first: the handlers are disconnected before the vectors they
    // write to go away.
    std::vector<engine::Connection> listening;

    Start(const fs::path& folder, const std::string& baseUrl, std::string appVersion = "1.4.0") {
        world.Logs().SetConsoleLevel(spdlog::level::off);
        platform::HostOptions options;
        options.dataFolder = folder;
        options.variableDeclarations = NEARMISS_SOURCE_DIR "/content/variables.json";
        options.device.applicationVersion = std::move(appVersion);
        host = platform::HostPlatform::Install(world, options);
        // Provided after Install, so that it replaces the platform's store. The core then signs
        // with the fixed secret that the reference service also knows.
        world.Services().Provide<platform::SecretStore>(
            std::make_shared<platform::MemorySecretStore>(
                std::map<std::string, std::string, std::less<>>{
                    {"velmora-development.key", kSecret}}));
        auto settings = std::make_shared<game::BuildSettings>();
        settings->analyticsBaseUrl = baseUrl;
        world.Services().Provide<game::BuildSettings>(settings);
        game::RegisterGameComponents(world);
        engine::Resources::Of(world).SetFolder(NEARMISS_SOURCE_DIR "/content/resources");
        // Comes after the services, settings and component types it may look up. The start-up
        // itself waits for Init in Run.
        core = &world.CreateObject("Velmora").AddComponent<VelmoraCore>();
        auto& on = VelmoraSDK::VelmoraCallbacks::Of(world);
        // The listeners are connected before Init, so that the first callback and the first record
        // are caught too.
        listening.push_back(
            on.onInitialized.ConnectScoped([this] { callbacks.push_back("initialized"); }));
        listening.push_back(on.onOpen.ConnectScoped(
            [this](bool consent) { callbacks.push_back(consent ? "open true" : "open false"); }));
        listening.push_back(on.onRemoteConfigLoaded.ConnectScoped(
            [this] { callbacks.push_back("remote config loaded"); }));
        listening.push_back(
            core->requestQueued.ConnectScoped([this](const VelmoraSDK::VelmoraRequest& r) {
                // Parsed as the record is queued, before anything is sent, so records hold even
                // those that do not reach the service.
                records.push_back(json::parse(r.data));
            }));
    }
    // Init, then frames until the start-up is over (ready, or at the update
    // prompt). Paced, frames wait a little while the open request is out, so
    // that a local service answers within the 5 s of game time.
    void Run(bool paced = true, int frames = 600) {
        Velmora::Init(false, true);
        // At most 600 frames of 1/60 second, which is 10 seconds of game time and twice the wait
        // for an answer. A start that hangs therefore ends the loop and fails the check for
        // readiness after it.
        for (int i = 0; i < frames && !core->sdkIsReady && host.dialogs->Shown().empty(); ++i) {
            world.Step(1.0f / 60);
            // At 5 ms per frame, the 300 frames that make five seconds of game time take at least
            // 1.5 seconds of real time, enough for a local service to answer.
            if (paced && core->openRequestWaiting)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    int Count(std::string_view type) const {
        int n = 0;
        // A record without a type counts as having an empty one, instead of throwing.
        for (const json& record : records) n += record.value("type", "") == type ? 1 : 0;
        return n;
    }
    // Gives the first record of the type, or null. The pointer goes into the vector, so it is
    // valid only until another record is added.
    const json* Event(std::string_view type) const {
        for (const json& record : records)
            if (record.value("type", "") == type) return &record;
        return nullptr;
    }
};

// Nothing listens at this address, so the open request fails and the start goes on without an
// answer.
std::string ClosedUrl() {
    return "http://127.0.0.1:" + std::to_string(testing_support::ClosedPort());
}

// Makes service settings that give this answer to the open request. A text of faults must be one
// that ParseFaults accepts, because its result is used without a check.
server::ServiceSettings Answering(json answer, std::string faults = "") {
    server::ServiceSettings settings;
    settings.secrets.emplace(kGame, kSecret);
    settings.openAnswer = answer.dump();
    std::string error;
    if (!faults.empty()) settings.faults = *server::ParseFaults(faults, error);
    return settings;
}

std::string ReadFile(const fs::path& file) { return testing_support::ReadFile(file); }

TEST(StartupTest, AFirstStartOfflineStartsAfterFiveSecondsWithTheEmptySettings) {
    testing_support::TempDir dir;
    const fs::path data = dir / "data";
    {
        // A service that never answers in time.
        testing_support::LocalHttpServer silent;
        Start s(data, silent.Url("/hold"));
        s.Run();
        ASSERT_TRUE(s.core->sdkIsReady);
        // The order is part of the contract: listeners learn of the open and its consent before
        // they are told that the settings can be read.
        EXPECT_THAT(s.callbacks,
                    ::testing::ElementsAre("initialized", "open false", "remote config loaded"));
        EXPECT_GE(s.world.Time().GameTime(), 5.0);
        EXPECT_TRUE(RemoteConfig::GetInstance().IsFirstOpen());
        EXPECT_TRUE(RemoteConfig::GetInstance().Variables().empty());
        EXPECT_EQ(RemoteConfig::GetInstance().GetTag(), "NO_TAG");
        const json* open = s.Event("open_request");
        ASSERT_TRUE(open);
        // Here -1 says that the start went on without an answer; a start that used one reports 1.
        EXPECT_EQ(open->at("value_int1"), -1);
        EXPECT_EQ(open->at("level"), -1);
        EXPECT_EQ(s.Count("velmora_sdk_versions_info"), 1);
        // The empty settings are written out as well, which is why the next start no longer counts
        // as a first open.
        EXPECT_EQ(json::parse(ReadFile(data / "VELMORA_REMOTE_CONFIG_DATA")),
                  json::parse(VelmoraSDK::kEmptyRemoteConfig));
        const json cached = json::parse(ReadFile(data / "CACHED_OPEN_RESPONSE"));
        EXPECT_EQ(cached.at("hash"), "");
        EXPECT_EQ(cached.at("user_id"), "");
        silent.Release();
        s.world.Quit();
    }
    // The next start is no first open, and its request carries the cached answer's hash.
    testing_support::ReferenceService service(Answering({{"hash", "h1"}}));
    Start next(data, service.BaseUrl());
    next.Run();
    ASSERT_TRUE(next.core->sdkIsReady);
    // The first run left its settings file behind, and that file decides this, not whether a
    // service was ever reached.
    EXPECT_FALSE(RemoteConfig::GetInstance().IsFirstOpen());
    next.world.Quit();
    bool sawOpen = false;
    for (const auto& row : service.Store().Requests()) {
        if (row.request.endpoint != "/v2/open") continue;
        sawOpen = true;
        // The cached answer of the offline run has an empty hash, so the request has the field but
        // can match no earlier answer. The service's h1 has not been seen yet when it is sent.
        EXPECT_EQ(json::parse(row.request.record).at("hash"), "");
    }
    EXPECT_TRUE(sawOpen);
}

TEST(StartupTest, AnAnswerFillsTheSettingsTheFilesAndTheHeaders) {
    testing_support::TempDir dir;
    // One answer that touches each place checked below: the user id, the settings, the advertising
    // settings, the core's own switches, the mirrored pairs and the hash.
    const json answer = {
        {"user_id", "u-77"},
        {"remote_config_json", RemoteDocument("B", {{"ablevelv1.7bc", "1"}})},
        {"ad_config", {{"ad_callback_logs", true}, {"parameters", json::array()}}},
        {"internal_config", {{"monitoring_enabled", false}, {"focus_interval", 60}}},
        {"mirror_data", {{{"key", "cohort"}, {"value", "b"}}}},
        {"hash", "h9"}};
    testing_support::ReferenceService service(Answering(answer));
    Start s(dir / "data", service.BaseUrl());
    s.Run();
    ASSERT_TRUE(s.core->sdkIsReady);
    // The answer ends the wait early; the five seconds are a limit, not a fixed delay.
    EXPECT_LT(s.world.Time().GameTime(), 5.0);
    EXPECT_THAT(s.callbacks,
                ::testing::ElementsAre("initialized", "open false", "remote config loaded"));
    EXPECT_EQ(RemoteConfig::GetInstance().Get("ablevelv1.7bc", ""), "1");
    EXPECT_EQ(RemoteConfig::GetInstance().GetTag(), "B");
    EXPECT_TRUE(VelmoraSDK::AdConfig::GetInstance().Settings().ad_callback_logs);
    EXPECT_FALSE(s.core->monitoringEnabled);
    EXPECT_EQ(s.core->focusInterval, 60);
    EXPECT_EQ(s.core->userId, "u-77");
    EXPECT_EQ(s.core->GetCurrentSession()->user_tag, "B");
    EXPECT_EQ(s.Event("open_request")->at("value_int1"), 1);
    EXPECT_EQ(ReadFile(dir / "data" / "USER_DB_ID"), "u-77");
    EXPECT_EQ(json::parse(ReadFile(dir / "data" / "CACHED_OPEN_RESPONSE")).at("hash"), "h9");
    // Records made from now on carry the mirrored pair and the user.
    Velmora::Event("after", 1);
    // An event is queued during the call, so the last record is the one just made.
    EXPECT_EQ(s.records.back().at("user_id"), "u-77");
    EXPECT_NE(s.records.back().dump().find("cohort"), std::string::npos);
    s.world.Step(1.0f / 60);
    s.world.Quit();
    // Identities and whole records stay out of the levels a device keeps.
    int identities = 0, posts = 0;
    for (const engine::LogLine& line : s.log->Lines()) {
        const bool identity = line.text.starts_with("Native IDFA -> ");
        // A post is recognised by an arrow followed by the service's address. Exactly one identity
        // line and at least one post must turn up, or the check of their level would pass without
        // having looked at anything.
        const bool post = line.text.find(" -> " + service.BaseUrl()) != std::string::npos;
        identities += identity ? 1 : 0;
        posts += post ? 1 : 0;
        if (identity || post) {
            EXPECT_EQ(line.level, spdlog::level::debug) << line.text;
        }
    }
    EXPECT_EQ(identities, 1);
    EXPECT_GT(posts, 0);
}

TEST(StartupTest, NoChangeUsesTheCachedAnswerOnlyWhenThereIsOne) {
    struct Case {
        const char* name;
        bool cached;
        const char* sentHash;
        std::string tag;
        int hashedEvents;
    };
    // Both cases have a settings file tagged FILE. With a cached answer its hash goes out, and a
    // 204 brings that answer's settings into use, tag CACHED, with one hashed_open_response event.
    // Without one the hash is empty, the 204 has nothing to refer to, and FILE stays.
    for (const Case& c : {Case{"with a cached answer", true, "same", "CACHED", 1},
                          Case{"without one", false, "", "FILE", 0}}) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        fs::create_directories(dir / "data");
        testing_support::WriteFile(dir / "data" / "VELMORA_REMOTE_CONFIG_DATA",
                                   RemoteDocument("FILE", {{"k", "file"}}));
        if (c.cached) {
            testing_support::WriteFile(
                dir / "data" / "CACHED_OPEN_RESPONSE",
                json{{"hash", "same"},
                     {"remote_config_json", RemoteDocument("CACHED", {{"k", "cached"}})}}
                    .dump());
        }
        // A service that says nothing changed, whatever the hash.
        testing_support::LocalHttpServer service;
        // 204 means success without a body, so the core can take nothing from the reply but the
        // fact that nothing changed.
        service.SetAnswer("/v2/open", 204, "");
        Start s(dir / "data", service.Url(""));
        s.Run();
        ASSERT_TRUE(s.core->sdkIsReady);
        // The answer ended the wait.
        EXPECT_LT(s.Event("open_request")->at("value_double2"), 5000.0);
        EXPECT_EQ(RemoteConfig::GetInstance().GetTag(), c.tag);
        EXPECT_EQ(s.Count("hashed_open_response"), c.hashedEvents);
        s.world.Quit();
        const auto received = service.Received();
        const auto open = std::find_if(received.begin(), received.end(),
                                       [](const auto& r) { return r.path == "/v2/open"; });
        ASSERT_NE(open, received.end());
        // Parsed twice, because the record is JSON text inside the envelope.
        EXPECT_EQ(json::parse(json::parse(open->body).at("data").get<std::string>()).at("hash"),
                  c.sentHash);
    }
}

TEST(StartupTest, AReplyAfterTheWaitChangesNothingInThisRunAndIsKeptForTheNext) {
    testing_support::TempDir dir;
    testing_support::ReferenceService service(
        Answering({{"hash", "late"}, {"remote_config_json", RemoteDocument("LATE", {{"k", "v"}})}},
                  "delay=1:2500ms,seed=1"));
    Start s(dir / "data", service.BaseUrl());
    // Without pacing, five seconds of game time are 300 frames run as fast as they can, which
    // normally takes far less than the 2500 ms the service waits. The wait is over before the
    // reply comes.
    s.Run(false);
    ASSERT_TRUE(s.core->sdkIsReady);
    EXPECT_EQ(s.Event("open_request")->at("value_int1"), -1);
    EXPECT_EQ(RemoteConfig::GetInstance().GetTag(), "NO_TAG");
    // Reads the hash now on disk. A file that is missing or half written gives an empty text
    // instead of an exception, so the loop below can simply ask again.
    const auto cachedHash = [&] {
        const json cached =
            json::parse(ReadFile(dir / "data" / "CACHED_OPEN_RESPONSE"), nullptr, false);
        return cached.is_object() ? cached.value("hash", "") : "";
    };
    ASSERT_TRUE(testing_support::StepUntil(s.world, [&] { return cachedHash() == "late"; }));
    EXPECT_TRUE(s.log->Contains("the open answer came after the wait"));
    // The late answer went to the file alone. Changing the settings in the middle of a run would
    // contradict what listeners were told when the start finished.
    EXPECT_EQ(RemoteConfig::GetInstance().GetTag(), "NO_TAG");
    EXPECT_EQ(s.core->GetOpenResponse().hash, "");
    s.world.Quit();
}

TEST(StartupTest, AServerThatDemandsANewerVersionStopsTheStartAtThePrompt) {
    testing_support::TempDir dir;
    // The versions differ in a way that a comparison of texts would get wrong: as numbers, 9 is
    // less than 10, so 1.9 is older than 1.10.
    testing_support::ReferenceService service(
        Answering({{"internal_config", {{"min_app_version", "1.10"}}}}));
    Start s(dir / "data", service.BaseUrl(), "1.9");
    // Ends at the dialog, not at readiness, which is why only the first callback has been made.
    s.Run();
    EXPECT_FALSE(s.core->sdkIsReady);
    EXPECT_THAT(s.callbacks, ::testing::ElementsAre("initialized"));
    const json* seen = s.Event("force_update_seen");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->at("value_string1"), "1.9");
    ASSERT_EQ(s.host.dialogs->Shown().size(), 1u);
    EXPECT_EQ(s.host.dialogs->Shown()[0].title, "Update needed");
    EXPECT_EQ(s.host.dialogs->Shown()[0].message, "Please update your application");
    s.world.Quit();
}

TEST(StartupTest, VersionsCompareAsNumbersPieceByPiece) {
    struct Case {
        const char* app;
        const char* minimum;
        bool update;
    };
    // Pieces are compared as numbers from the left: 1.9 against 1.10 compares 9 with 10 and needs
    // the update, as does 2 against 10. A shorter version is not older for its missing zero,
    // 2.0_internal counts as 2.0, and an empty version on either side asks for no update. Pieces
    // that are not plain digits do not force one here either.
    for (const Case& c :
         {Case{"1.9", "1.10", true}, Case{"1.2", "1.2.0", false},
          Case{"2.0", "2.0_internal", false}, Case{"2.0_internal", "2.1", true},
          Case{"", "3.0", false}, Case{"1.0", "", false}, Case{"1.x", "1.0", false},
          Case{"1. 5", "1.+5", false}, Case{"2", "10", true}, Case{"10.0.1", "10", false}}) {
        EXPECT_EQ(VelmoraSDK::NeedsUpdate(c.app, c.minimum), c.update)
            << c.app << " vs " << c.minimum;
    }
}

TEST(StartupTest, UnreadableFilesAreSetAsideAndCountAsMissing) {
    testing_support::TempDir dir;
    const fs::path data = dir / "data";
    // A directory under the settings file's name cannot be read as a file, and it has to be moved
    // away before a new file can be written there.
    fs::create_directories(data / "VELMORA_REMOTE_CONFIG_DATA");
    testing_support::WriteFile(data / "CACHED_OPEN_RESPONSE", "{not json");
    Start s(data, ClosedUrl());
    s.Run();
    ASSERT_TRUE(s.core->sdkIsReady);
    EXPECT_TRUE(RemoteConfig::GetInstance().IsFirstOpen());
    EXPECT_TRUE(fs::exists(data / "VELMORA_REMOTE_CONFIG_DATA.unreadable-1"));
    // The file is renamed, not rewritten, so its old content can still be looked at.
    EXPECT_EQ(ReadFile(data / "CACHED_OPEN_RESPONSE.unreadable-1"), "{not json");
    EXPECT_TRUE(s.log->Contains("moved it to"));
    s.world.Quit();
}

// Files an attacker could plant under the SDK's names: a link to a file
// outside the folder is never followed, a text that is no answer is not quoted,
// and either is set aside while the start goes on.
TEST(StartupTest, HostileFilesAreNeitherFollowedNorQuoted) {
    // Hides the signing secret of the same name inside this test only; Start still uses the outer
    // one.
    constexpr const char* kSecret = "root:$6$SECRETHASH:19000:0:99999:7:::";
    struct Case {
        const char* file;
        bool link;  // else the secret is the file's own text
        std::string logged;
    };
    // The three linked files must be refused for being links. In the last case the file is an
    // ordinary one, and it is its text that fails to parse at the first byte.
    const Case cases[] = {
        {"VELMORA_REMOTE_CONFIG_DATA", true, "(it is a symbolic link); moved it to"},
        {"USER_DB_ID", true, "(it is a symbolic link); moved it to"},
        {"CACHED_OPEN_RESPONSE", true, "(it is a symbolic link); moved it to"},
        {"CACHED_OPEN_RESPONSE", false,
         "\"CACHED_OPEN_RESPONSE\" cannot be used (syntax error at byte 1 (while parsing value - "
         "invalid literal)); moved it to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.link ? " as a link" : " as text"));
        testing_support::TempDir dir;
        const fs::path data = dir / "data";
        fs::create_directories(data);
        const fs::path outside = dir / "shadow";
        testing_support::WriteFile(outside, kSecret);
        if (c.link)
            fs::create_symlink(outside, data / c.file);
        else
            testing_support::WriteFile(data / c.file, kSecret);
        Start s(data, ClosedUrl());
        s.Run();
        ASSERT_TRUE(s.core->sdkIsReady);
        EXPECT_TRUE(s.log->Contains(c.logged));
        for (const engine::LogLine& line : s.log->Lines()) {
            EXPECT_EQ(line.text.find("SECRET"), std::string::npos) << line.text;
            // The JSON library's parse errors end with the text last read. Finding that phrase
            // would mean that the message was logged whole and could quote the file.
            EXPECT_EQ(line.text.find("last read"), std::string::npos) << line.text;
        }
        for (const json& record : s.records)
            EXPECT_EQ(record.dump().find("SECRET"), std::string::npos) << record.dump();
        const fs::path aside = data / (std::string(c.file) + ".unreadable-1");
        // The rename moves the link, not what it points to, so the file set aside is a link
        // exactly when a link was planted. The target outside keeps its content.
        EXPECT_EQ(fs::is_symlink(aside), c.link);
        EXPECT_EQ(ReadFile(outside), kSecret);
        s.world.Quit();
    }
}

// Every text an answer or a cached file puts into the records: the user id
// (every header, from USER_DB_ID until the answer comes), the user tag, the
// mirror data, the hash (the open request, from the cached answer) and the
// answer itself (open_request). Within their bounds, with the bytes that
// escaping makes longest, they arrive as sent and every posted body fits the
// service; past them they are ignored and every body still fits.
TEST(StartupTest, EveryTextOfAnAnswerOrACachedFileIsBoundSoThatEveryRecordIsAccepted) {
    struct Case {
        const char* name;
        std::string tag;
        json mirror;
        // The values sent or cached come first in a case; those ending in Used say what the
        // records must then show.
        std::string userId;
        std::string hash;
        // The answer's JSON text this long, by quotes in its consent text; 0: none.
        std::size_t answerBytes;
        std::string cachedUserId;
        std::string cachedHash;
        std::string tagUsed;
        std::size_t pairsUsed;
        std::string userIdUsed;
        std::string cachedUserIdUsed;
        std::vector<std::string> logged;
    };
    json withinMirror = json::array();
    for (int i = 0; i < 64; ++i) {
        // Appended, not "k" + ...: the release build warns of that form in a loop.
        std::string key = "k";
        key += std::to_string(i % 10);
        // Fills both bounds exactly. The key has 2 characters and the value 16384 / 64 - 2 = 254,
        // so a pair takes 256 bytes and 64 pairs take 16384. The remainder by 10 keeps the keys at
        // two characters.
        withinMirror.push_back({{"key", key}, {"value", std::string(16 * 1024 / 64 - 2, '"')}});
    }
    json pastMirror = {{{"key", "cohort"}, {"value", "b"}},
                       {{"key", "big"}, {"value", std::string(20 * 1024, 'v')}}};
    // Makes 72 pairs in all. The pair of 20 KiB is over the limit by itself and is skipped, the
    // small ones after it are still taken until there are 64, and so 8 are ignored: the big one
    // and seven small ones.
    for (int i = 0; i < 70; ++i) pastMirror.push_back({{"key", "k"}, {"value", "v"}});
    const std::string longestTag(VelmoraSDK::kMaxUserTagBytes, '"');
    // Quotes take the most of the answer's text once it rides with open_request,
    // control characters the most of a header.
    const std::string longestId(VelmoraSDK::kMaxUserIdBytes, '"');
    const std::string longestCachedId(VelmoraSDK::kMaxUserIdBytes, '\x01');
    const json oneMirror = {{{"key", "cohort"}, {"value", "b"}}};
    // Each answer stays under the HTTP client's 1 MiB, as a service's would.
    const Case cases[] = {
        {"within the bounds",
         longestTag,
         withinMirror,
         longestId,
         std::string(VelmoraSDK::kMaxHashBytes, '"'),
         VelmoraSDK::kMaxAnswerInRecordBytes,
         longestCachedId,
         std::string(VelmoraSDK::kMaxHashBytes, '\x01'),
         longestTag,
         64,
         longestId,
         longestCachedId,
         {}},
        {"the tag and the mirror data past them",
         std::string(1'000'000, 'T'),
         pastMirror,
         "u",
         "h",
         0,
         "u",
         "h0",
         "NO_TAG",
         64,
         "u",
         "u",
         {"the open answer's user tag of 1000000 bytes is longer than 1024; it is ignored",
          "the open answer's mirror data: 8 pairs are ignored; a record carries at most 64 pairs "
          "of 16384 bytes in all"}},
        {"the ids and the answer past them",
         "T",
         oneMirror,
         std::string(200'000, '"'),
         std::string(50'000, '"'),
         240 * 1024,
         std::string(3'000'000, '"'),
         std::string(600'000, '"'),
         "T",
         1,
         "",
         "",
         {"the open answer's user_id of 200000 bytes is longer than 1024; it is ignored",
          "the open answer's hash of 50000 bytes is longer than 1024; it is ignored",
          "the open answer's hash of 600000 bytes is longer than 1024; it is ignored",
          "the open answer of", "open_request goes without it",
          "\"USER_DB_ID\" cannot be used (it holds more than 1024 bytes); moved it to"}},
    };
    // The limit the service uses by default, so the bodies are measured against the value a real
    // post would meet.
    const std::size_t bodyLimit = server::ServiceSettings{}.bodyLimit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        const fs::path data = dir / "data";
        fs::create_directories(data);
        // Planted before the start, because the cached user id and hash are read before the answer
        // comes and already go into the first records.
        testing_support::WriteFile(data / "USER_DB_ID", c.cachedUserId);
        testing_support::WriteFile(data / "CACHED_OPEN_RESPONSE",
                                   json{{"hash", c.cachedHash}}.dump());
        const std::string settings = RemoteDocument(c.tag, {{"k", "v"}});
        json answer = {{"user_id", c.userId},
                       {"remote_config_json", settings},
                       {"mirror_data", c.mirror},
                       {"hash", c.hash}};
        spdlog::logger quiet("quiet");
        std::string error;
        // Measures the answer as the core would write it again, since that text, not the one sent,
        // rides with the event. The logger has no sinks, so parsing here leaves nothing in the
        // output.
        const std::size_t unpadded =
            VelmoraSDK::OpenResponse::Parse(answer.dump(), {}, quiet, error)->ToJson().size();
        // A quote takes two bytes of the answer's text, eight of the posted body.
        if (c.answerBytes > unpadded)
            answer["gdpr_body_text"] = std::string((c.answerBytes - unpadded) / 2 - 64, '"');
        testing_support::ReferenceService service(Answering(answer));
        Start s(data, service.BaseUrl());
        s.Run();
        ASSERT_TRUE(s.core->sdkIsReady);
        // The open request itself was answered and its answer used.
        ASSERT_EQ(s.Event("open_request")->at("value_int1"), 1);
        for (const std::string& line : c.logged) EXPECT_TRUE(s.log->Contains(line)) << line;
        Velmora::Event("after", 1);
        for (const json& record : s.records) {
            const std::string body =
                VelmoraSDK::SignEnvelope(record.dump(), std::numeric_limits<std::int64_t>::max(),
                                         kSecret, s.core->Logger())
                    .body;
            EXPECT_LT(body.size(), bodyLimit) << record.value("type", "");
        }
        // This event is made before the answer arrives, so it still carries the user id from the
        // file, or none where the file was too long.
        EXPECT_EQ(s.Event("velmora_sdk_versions_info")->at("user_id"), c.cachedUserIdUsed);
        const std::string& rode =
            s.Event("open_request")->at("custom_data").get_ref<const std::string&>();
        const json& after = s.records.back();
        EXPECT_EQ(after.at("user_tag"), c.tagUsed);
        EXPECT_EQ(after.at("user_id"), c.userIdUsed);
        ASSERT_EQ(after.at("mirror_data").size(), c.pairsUsed);
        // The first pair is kept in each case, which shows that pairs are taken from the front.
        EXPECT_EQ(after.at("mirror_data")[0], c.mirror[0]);
        if (c.logged.empty()) {
            // The answer really rode along, nearly as long as intended; without this, a dropped
            // answer would pass the size checks unnoticed.
            EXPECT_GT(rode.size(), c.answerBytes - 1024);
            EXPECT_EQ(after.at("mirror_data"), c.mirror);
            EXPECT_EQ(ReadFile(data / "VELMORA_REMOTE_CONFIG_DATA"), settings);
            EXPECT_EQ(json::parse(ReadFile(data / "CACHED_OPEN_RESPONSE")).at("hash"), c.hash);
        }
        s.world.Quit();
    }
}

// A cached file is read no further than the longest text of its kind: past
// that it is set aside unread and counts as missing.
TEST(StartupTest, ACachedFileLongerThanItsBoundIsSetAside) {
    struct Case {
        const char* file;
        std::size_t bound;
    };
    for (const Case& c : {Case{"USER_DB_ID", VelmoraSDK::kMaxUserIdBytes},
                          Case{"VELMORA_REMOTE_CONFIG_DATA", VelmoraSDK::kMaxCachedFileBytes},
                          Case{"CACHED_OPEN_RESPONSE", VelmoraSDK::kMaxCachedFileBytes}}) {
        SCOPED_TRACE(c.file);
        testing_support::TempDir dir;
        const fs::path data = dir / "data";
        fs::create_directories(data);
        // One byte over the bound, the smallest length that has to be refused.
        const std::string text(c.bound + 1, '7');
        testing_support::WriteFile(data / c.file, text);
        Start s(data, ClosedUrl());
        s.Run();
        ASSERT_TRUE(s.core->sdkIsReady);
        EXPECT_TRUE(s.log->Contains(fmt::format(
            "\"{}\" cannot be used (it holds more than {} bytes); moved it to", c.file, c.bound)));
        // Set aside means moved as a whole: the file keeps its full text, although the core did
        // not use it.
        EXPECT_EQ(ReadFile(data / (std::string(c.file) + ".unreadable-1")), text);
        EXPECT_EQ(s.core->userId, "");
        EXPECT_TRUE(RemoteConfig::GetInstance().IsFirstOpen());
        s.world.Quit();
    }
}

TEST(StartupTest, AnAnswerTooLargeToRideWithItsEventStillApplies) {
    testing_support::TempDir dir;
    // Too long to ride with the event but small enough for the client to receive, so the two
    // limits can be told apart.
    const std::string value(600 * 1024, 'x');
    testing_support::ReferenceService service(
        Answering({{"remote_config_json", RemoteDocument("big", {{"k", value}})}}));
    Start s(dir / "data", service.BaseUrl());
    s.Run();
    ASSERT_TRUE(s.core->sdkIsReady);
    EXPECT_TRUE(s.log->Contains("open_request goes without it"));
    EXPECT_EQ(VelmoraSDK::RemoteConfig::GetInstance().Get("k", ""), value);
    bool seen = false;
    for (const json& record : s.records) {
        if (record.value("type", "") != "open_request") continue;
        seen = true;
        // The event is still sent, only without the answer; the bound on its size shows that the
        // value did not slip in through another field.
        EXPECT_EQ(record.at("custom_data"), "");
        EXPECT_LT(record.dump().size(), 64u * 1024);
    }
    EXPECT_TRUE(seen);
    s.world.Quit();
}

TEST(StartupTest, TrackingConsentIsSentAndCopiedIntoLaterHeaders) {
    struct Case {
        const char* operation;
        const char* status;
        std::vector<std::string> events;
    };
    // A status from the system and one from the game's own dialog lead to different events. A
    // dialog answer of granted reports only the dialog, since the system has yet to ask, while
    // denied also sets the result.
    for (const Case& c :
         {Case{
              "setConsentStatus", "authorized", {"set_idfa_consent_result", "idfa_consent_change"}},
          Case{"sendUiConsentStatus", "granted", {"idfa_ui_consent_change"}},
          Case{"sendUiConsentStatus",
               "denied",
               {"set_idfa_consent_result", "idfa_ui_consent_change"}}}) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.status);
        testing_support::TempDir dir;
        Start s(dir / "data", ClosedUrl());
        // Calls the core by the operation's name, as a message to its object. This happens before
        // Init, so the records come from the consent alone.
        s.core->Owner().SendMessage(c.operation, c.status);
        std::vector<std::string> events;
        for (const json& record : s.records) {
            events.push_back(record.at("type"));
            EXPECT_EQ(record.at("level"), -1);
            EXPECT_EQ(record.at("value_string1"), c.status);
        }
        // Compares the whole list, so that an extra event or a changed order fails as well.
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(s.core->ConsentResult(), c.status);
        Velmora::Event("after", 1);
        // The status is kept by the core and copied into records made afterwards, not just into
        // the consent events.
        EXPECT_EQ(s.records.back().at("consent_status"), c.status);
    }
}

TEST(StartupTest, TheSocialSdkIsStartedAndToldOfTheActivation) {
    testing_support::TempDir dir;
    Start s(dir / "data", ClosedUrl());
    s.Run(5);
    EXPECT_TRUE(s.host.social->IsInitialized());
    // The activation is reported once for the start, not once per frame.
    EXPECT_EQ(s.host.social->Activations(), 1);
}

}  // namespace
