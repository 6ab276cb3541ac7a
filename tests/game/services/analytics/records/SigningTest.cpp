/*
 * Checks how a record is wrapped and signed before it is sent, and where the core gets the id and
 * secret that it signs with. SignEnvelope puts the record's text and the session's start into a
 * JSON body, then computes an HMAC-SHA256 of that body under the secret; RequestHeaders carries
 * the result. The settings tests write a resource file, build a scene with a core in it and
 * compare the identity taken and the complaints logged. The resource folder must be set before the
 * scene is built, because the core reads its settings while it is being made.
 */
#include "engine/Log.h"
#include "game/services/analytics/CoreWorld.h"

#include "engine/SceneLoader.h"
#include "engine/resources/Resources.h"
#include "game/services/analytics/Velmora.h"
#include "game/services/analytics/records/VelmoraData.h"
#include "platform/HmacSha256.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using VelmoraSDK::SignEnvelope;
using VelmoraSDK::VelmoraCore;

// Matched against the log by its wording, so a change to the core's message has to be made here as
// well.
constexpr const char* kNoSettings =
    "[Velmora SDK]  Velmora SDK settings isn't setup: give the world a "
    "VelmoraSDK::VelmoraSettings, or put the resource \"VelmoraSettings\" in the resources "
    "folder, with your Game ID and Game Secret";
constexpr const char* kNoIdentity =
    "[Velmora SDK]  Game ID and Game Secret are not present, make sure you replace them with "
    "yours in the VelmoraSDK::VelmoraSettings or the resource \"VelmoraSettings\"";

TEST(SigningTest, TheEnvelopeHoldsTheRecordAsTextAndIsSignedWithTheSecret) {
    testing_support::TestWorld t;
    // The record goes in as a text and not as nested JSON, so its quotes are escaped in the body
    // and the receiver gets back the exact characters.
    const auto signedBody = SignEnvelope(R"({"type":"level_started"})", 1'700'000'000'000,
                                         "development-secret", *t.world.Log("test"));
    EXPECT_EQ(signedBody.body,
              R"({"data":"{\"type\":\"level_started\"}","current_session_id":1700000000000})");
    // A fixed result for this body and secret. A different member order, added white space or
    // another number format would change the body's bytes and so this value.
    EXPECT_EQ(signedBody.authorization,
              "8536e677947a6a2e1cff47223edc1c34ca097223246b79bd5e65b33e7e009084");
}

TEST(SigningTest, AQueuedEventIsSignedWithTheGamesSecretOverTheBodysBytes) {
    testing_support::CoreWorld t;
    t.core->BeginSession();
    VelmoraSDK::Velmora::Event("shop_open", 3);
    const auto& request = t.core->Queue().back();
    // Signs the newest queued request as it stands, with the session begun above as the current
    // one.
    const auto signedBody =
        SignEnvelope(request.data, t.core->SessionStart(), t.core->GameSecret, t.core->Logger());

    const auto envelope = nlohmann::ordered_json::parse(signedBody.body);
    EXPECT_EQ(testing_support::CoreWorld::Names(envelope),
              (std::vector<std::string>{"data", "current_session_id"}));
    EXPECT_EQ(envelope["data"], request.data);
    EXPECT_EQ(envelope["current_session_id"], t.core->SessionStart());
    // Computed again over the finished body with the test world's own secret, which shows both
    // that the core holds that secret and that the signature covers the exact bytes of the body.
    EXPECT_EQ(signedBody.authorization,
              platform::HmacSha256(testing_support::GameWorld::kGameSecret, signedBody.body));
    // The 32 bytes of SHA-256 as two hex digits each; the next check also requires lower case.
    EXPECT_EQ(signedBody.authorization.size(), 64u);
    EXPECT_EQ(signedBody.authorization.find_first_not_of("0123456789abcdef"), std::string::npos);

    const auto headers = t.core->RequestHeaders(signedBody.authorization);
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[0].name, "Content-Type");
    EXPECT_EQ(headers[0].value, "application/json");
    EXPECT_EQ(headers[1].name, "Authorization");
    EXPECT_EQ(headers[1].value, signedBody.authorization);
    EXPECT_EQ(headers[2].name, "GameID");
    EXPECT_EQ(headers[2].value, "nearmiss-development");
}

// The identity the core takes from the settings resource in a scene's core,
// its placeholders set on the object as a scene would.
struct SettingsCase {
    const char* name;
    const char* resource;  // nullptr: no resource at all
    // Written into the scene as defaultGameID. A resource whose GameID equals it counts as not
    // filled in.
    const char* placeholderId;
    std::string gameId;
    std::string gameSecret;
    bool noSettings;
    // Whether the core reports an unusable id or secret. It does not mean that the fields are
    // empty: a blank id or the placeholder is kept as read and still reported.
    bool noIdentity;
};

TEST(VelmoraSettingsTest, TheCoreTakesItsIdentityFromTheSettingsResource) {
    const std::string secret = testing_support::GameWorld::kGameSecret;
    // An identity needs both halves: a secret that cannot be found, or an id that is blank, a
    // placeholder or not a text, is enough for the complaint. A half that can be read is taken all
    // the same, as with the numeric id, where the id is empty but the secret is s3. With no
    // resource both messages are logged.
    const SettingsCase cases[] = {
        {"a game id and a key the store keeps",
         R"({"GameID":"game-1","GameSecretFile":"velmora-development.key"})", "", "game-1", secret,
         false, false},
        {"a secret given as text", R"({"GameID":"game-1","GameSecret":"s3"})", "", "game-1", "s3",
         false, false},
        {"a key the store does not keep", R"({"GameID":"game-1","GameSecretFile":"other.key"})", "",
         "game-1", "", false, true},
        {"a game id of white space",
         R"({"GameID":" \t","GameSecretFile":"velmora-development.key"})", "", " \t", secret, false,
         true},
        {"the placeholder id",
         R"({"GameID":"YOUR_GAME_ID","GameSecretFile":"velmora-development.key"})", "YOUR_GAME_ID",
         "YOUR_GAME_ID", secret, false, true},
        {"a game id that is not a text", R"({"GameID":7,"GameSecret":"s3"})", "", "", "s3", false,
         true},
        {"no resource", nullptr, "", "", "", true, true},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir resources;
        // With a null resource nothing is written, which leaves the folder empty for the case
        // without settings.
        if (c.resource) testing_support::WriteFile(resources / "VelmoraSettings.json", c.resource);
        testing_support::GameWorld t;
        engine::Resources::Of(t.world).SetFolder(resources.Path());
        engine::BuildScene(t.world,
                           nlohmann::json::parse(R"({"objects":[{"name":"Velmora",
            "components":[{"type":"VelmoraCore","defaultGameID":")" +
                                                 std::string(c.placeholderId) + R"("}]}]})"),
                           "Startup");
        // No step is needed: the instance and its identity are in place as soon as the scene is
        // built.
        VelmoraCore* core = VelmoraCore::Instance();
        ASSERT_NE(core, nullptr);
        EXPECT_EQ(core->GameID, c.gameId);
        EXPECT_EQ(core->GameSecret, c.gameSecret);
        // Counted rather than merely looked for, so a message logged twice fails as well.
        EXPECT_EQ(t.log->Count(kNoSettings), c.noSettings ? 1 : 0);
        EXPECT_EQ(t.log->Count(kNoIdentity), c.noIdentity ? 1 : 0);
    }
}

}  // namespace
