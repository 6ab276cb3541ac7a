/*
 * Loads settings, sprites and fonts by name from a folder of fixtures. Settings are JSON files of
 * their own, while sprites and fonts exist only if the folder's index lists them. What can't be
 * loaded comes back as an empty optional or a null pointer together with a log line, so most tests
 * check the result and the log side by side. The last test reaches the same lookups through the
 * fields of a scene file.
 */
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Resources;
using nlohmann::json;

// The macro has to be a string literal, since it is joined to the next one at compile time. The
// fixtures are found by this prefix and not by the folder the tests are started in.
const std::string kFixtures = NEARMISS_SOURCE_DIR "/tests/engine/fixtures/";

struct ResourcesTest : ::testing::Test {
    testing_support::TestWorld t;
    // Belongs to this world alone: a second world made in a test below has no folder set.
    Resources& resources = Resources::Of(t.world);
    ResourcesTest() { resources.SetFolder(kFixtures + "resources"); }
};

TEST_F(ResourcesTest, SettingsAreJsonObjectsLoadedByName) {
    auto settings = resources.LoadSettings("Tuning");
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ((*settings)["base"], "https://example.test");
    EXPECT_EQ((*settings)["retries"], 3);
    EXPECT_TRUE(t.log->Lines().empty());
}

TEST_F(ResourcesTest, WhatCannotBeLoadedGivesNoneAndALogLine) {
    // The name is a std::string because one case carries a zero byte, which a plain C string could
    // not hold.
    struct Case {
        std::string name;
        const char* logged;
    };
    // The first three names fail on the file's content or absence, the fourth is the index itself
    // and the rest are refused as names. "../resources/Tuning" leads back to a file that exists,
    // so its refusal shows that the name is judged first. The length 8 keeps the zero byte and the
    // x; without it the string would end at "Tuning" and load. The log escapes the backslash and
    // the zero byte.
    const Case cases[] = {
        {"Missing", "settings resource \"Missing\" is missing"},
        {"Broken", "settings resource \"Broken\" is not valid JSON"},
        {"List", "settings resource \"List\" is not a JSON object"},
        {"index", "that is the resources index"},
        {"../resources/Tuning", "name \"../resources/Tuning\" refused"},
        {"a/b", "name \"a/b\" refused"},
        {"a\\b", "name \"a\\\\b\" refused"},
        {"..", "name \"..\" refused"},
        {"", "name \"\" refused"},
        {std::string("Tuning\0x", 8), "name \"Tuning\\x00x\" refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, lines from earlier cases would still be in the log, and the count of one
        // would not speak for this name alone.
        t.log->Clear();
        EXPECT_FALSE(resources.LoadSettings(c.name).has_value());
        EXPECT_EQ(t.log->Count(c.logged), 1) << t.log->Lines().front().text;
    }

    testing_support::TestWorld unset;
    EXPECT_FALSE(Resources::Of(unset.world).LoadSettings("Tuning").has_value());
    EXPECT_TRUE(unset.log->Contains("no resources folder is set"));
    EXPECT_EQ(Resources::Of(unset.world).LoadSprite("coin"), nullptr);
}

TEST_F(ResourcesTest, SpritesAndFontsAreTheNamesOfTheIndex) {
    auto coin = resources.LoadSprite("coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->name, "coin");
    EXPECT_EQ(resources.LoadSprite("coin"), coin);  // shared, not made again
    ASSERT_NE(resources.LoadFont("Roboto-Bold"), nullptr);
    EXPECT_TRUE(t.log->Lines().empty());

    EXPECT_EQ(resources.LoadFont("coin"), nullptr);  // a sprite is not a font
    EXPECT_TRUE(t.log->Contains("no font \"coin\" in the resources index"));
    EXPECT_EQ(resources.LoadSprite("../coin"), nullptr);
    EXPECT_TRUE(t.log->Contains("sprite name \"../coin\" refused"));
}

TEST_F(ResourcesTest, AnIndexKeepsItsGoodNamesAndLogsTheRest) {
    resources.SetFolder(kFixtures + "bad_index");
    // One bad entry does not spoil the index: the valid name still loads while the others are
    // logged.
    EXPECT_NE(resources.LoadSprite("coin"), nullptr);
    EXPECT_TRUE(t.log->Contains("a sprite name is not a text: \"7\""));
    EXPECT_TRUE(t.log->Contains("sprite name \"../outside\" refused"));
    EXPECT_TRUE(t.log->Contains("sprite name \"\" refused"));
    EXPECT_TRUE(t.log->Contains("\"fonts\" is not a list of names"));

    t.log->Clear();
    // The index is read by this call, as the log line is there before anything is loaded. The
    // "coin" of the former folder is gone as well.
    resources.SetFolder(kFixtures + "no_such_folder");
    EXPECT_TRUE(t.log->Contains("the resources index is missing"));
    EXPECT_EQ(resources.LoadSprite("coin"), nullptr);
}

TEST_F(ResourcesTest, SceneFilesNameTheSpritesAndFontsOfTheirElements) {
    // Covers a listed name, an explicit null and a name the index lacks. The last two both end as
    // a null sprite.
    json objects = json::array({
        {{"name", "Arrow"},
         {"components",
          {{{"type", "Image"}, {"sprite", "velmora_arrow"}},
           {{"type", "Text"}, {"font", "Roboto-Bold"}}}}},
        {{"name", "Plain"}, {"components", {{{"type", "Image"}, {"sprite", nullptr}}}}},
        {{"name", "Lost"}, {"components", {{{"type", "Image"}, {"sprite", "velmora_lost"}}}}},
    });
    t.world.Scenes().AddScene({"Consent", {}, json{{"objects", objects}}});
    t.world.Scenes().LoadScene(0);
    t.world.Step(0.016f);

    auto& arrow = *t.world.Objects().Find("Arrow");
    // Equal pointers are expected because loading a name again gives the same shared sprite.
    EXPECT_EQ(arrow.GetComponent<engine::Image>()->sprite, resources.LoadSprite("velmora_arrow"));
    EXPECT_EQ(arrow.GetComponent<engine::Text>()->font->name, "Roboto-Bold");
    EXPECT_EQ(t.world.Objects().Find("Plain")->GetComponent<engine::Image>()->sprite, nullptr);
    EXPECT_EQ(t.world.Objects().Find("Lost")->GetComponent<engine::Image>()->sprite, nullptr);
    EXPECT_TRUE(t.log->Contains(
        "scene \"Consent\", object \"Lost\": Image.sprite: no sprite \"velmora_lost\""));

    auto& copy = t.world.Instantiate(arrow);
    EXPECT_EQ(copy.GetComponent<engine::Image>()->sprite->name, "velmora_arrow");
}

}  // namespace
