/*
 * Tests the pack progress bar on the win screen by loading a small scene from JSON, storing
 * progress and switching the screen on. FinishCanvasScript reads the stored values when its object
 * is first shown, then sets the cover, the text and the two pictures, or hides their holder. Tests
 * therefore call Store before the first Show. The scene starts with values the script would not
 * produce, so an untouched part can be told from one that was set.
 */
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "support/GameWorld.h"

#include "engine/resources/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/shop/FinishCanvasScript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using nlohmann::json;

// The bar as a win screen holds it, hidden until the level is won: three packs
// of pictures, the cover at half height and a placeholder text.
struct WinScreen : testing_support::GameWorld {
    explicit WinScreen(const json& patch = json::object()) {
        engine::Resources::Of(world).SetFolder(NEARMISS_SOURCE_DIR
                                               "/tests/game/shop/fixtures/resources");
        json script = {{"type", "FinishCanvasScript"},
                       {"fills", {"fill1", "fill2", "fill3"}},
                       {"contours", {"contour1", "contour2", "contour3"}},
                       {"fillAndStroke", {"Win/Holder/Fill", "Win/Holder/Stroke"}},
                       {"fillPercentage", "Win/Holder/Cover"},
                       {"percText", "Win/Holder/Perc"},
                       {"percentageHolder", "Win/Holder"}};
        // Replaces whole top-level fields of the script. A patched list takes the place of the old
        // one, and a null leaves that reference empty.
        script.update(patch);
        json holder = {
            {"name", "Holder"},
            {"children",
             {{{"name", "Fill"}, {"components", {{{"type", "Image"}, {"sprite", "scene_fill"}}}}},
              {{"name", "Stroke"},
               {"components", {{{"type", "Image"}, {"sprite", "scene_contour"}}}}},
              {{"name", "Cover"}, {"scale", {1, 0.5, 1}}, {"components", {{{"type", "Image"}}}}},
              {{"name", "Perc"}, {"components", {{{"type", "Text"}, {"text", "scene %"}}}}}}}};
        // Inactive at load, so the script has not yet run when a test stores its progress.
        json win = {
            {"name", "Win"}, {"active", false}, {"components", {script}}, {"children", {holder}}};
        world.Scenes().AddScene({"level", {}, json{{"objects", {win}}}});
        world.Scenes().LoadScene(0);
        world.Step(0.1f);
    }

    // The level goes to the preferences and the rest to the saved values. Those are passed as
    // SavedValue so that a test can store a wrong type, such as a float for the interval.
    void Store(int cLevel, platform::SavedValue interval, platform::SavedValue pack,
               platform::SavedValue showOffer = false) {
        prefs->SetInt("cLevel", cLevel);
        saved.Set("PackOfferInterval", interval);
        saved.Set("PackToProgress", pack);
        saved.Set("ShowPackOffer", showOffer);
    }
    // Switches the object that holds the script and steps the world, so the effects are in place
    // on return.
    void Show(bool shown = true) {
        Script().Owner().SetActive(shown);
        world.Step(0.1f);
    }

    game::FinishCanvasScript& Script() {
        // The argument includes inactive objects, without which the script could not be found
        // before the first Show.
        return *world.Objects().FindObjectOfType<game::FinishCanvasScript>(true);
    }
    // Like the accessors below, this follows the script's reference unchecked, so do not use it in
    // a test that patches that part to null.
    engine::SceneObject& Holder() { return *Script().percentageHolder; }
    float CoverScale() { return Script().fillPercentage->Transform().LocalScale().y; }
    std::string Text() { return Script().percText->text; }
    // Index 0 is the fill and 1 is the contour, in the order of fillAndStroke.
    std::string Picture(int i) { return Script().fillAndStroke[i]->sprite->name; }
};

// What the bar shows; the scene's own values unless a case changes them.
struct Shown {
    bool holderActive = true;
    float cover = 0.5f;
    std::string text = "scene %";
    std::string fill = "scene_fill";
    std::string contour = "scene_contour";
};

// Reads all the parts, so it needs a scene in which none of them was patched away.
void ExpectShown(WinScreen& t, const Shown& expected, const std::string& what) {
    EXPECT_EQ(t.Holder().ActiveSelf(), expected.holderActive) << what;
    EXPECT_FLOAT_EQ(t.CoverScale(), expected.cover) << what;
    EXPECT_EQ(t.Text(), expected.text) << what;
    EXPECT_EQ(t.Picture(0), expected.fill) << what;
    EXPECT_EQ(t.Picture(1), expected.contour) << what;
}

TEST(FinishCanvasScriptTest, ShowsTheProgressTowardsTheNextPack) {
    struct Case {
        int cLevel, interval, pack;
        bool showOffer;
        Shown shown;
    };
    // With level 7 and a cycle of 5 the remainder is 2: the text is 2 * 20 = 40%, the cover 1 -
    // 2/5 = 0.6, and pack 2 uses the second picture. A remainder of 0, as at level 10, is a full
    // bar and shows the pack before the stored one, so pack 3 gives fill2. Level 0 leaves the
    // scene as it was. At level 35 the holder is hidden unless the offer is on.
    const Case cases[] = {
        {7, 5, 2, false, {true, 0.6f, "40%", "fill2", "contour2"}},
        {10, 5, 3, false, {true, 0.0f, "100%", "fill2", "contour2"}},
        {1, 5, 1, false, {true, 0.8f, "20%", "fill1", "contour1"}},
        {0, 5, 2, false, {}},
        {35, 5, 2, false, {.holderActive = false}},
        {35, 5, 2, true, {true, 0.0f, "100%", "fill1", "contour1"}},
        {38, 5, 3, true, {true, 0.4f, "60%", "fill3", "contour3"}},
        // The text counts 20 a level whatever the cycle; the cover follows it.
        {7, 10, 1, false, {true, 0.3f, "140%", "fill1", "contour1"}},
    };
    for (const Case& c : cases) {
        WinScreen t;
        t.Store(c.cLevel, c.interval, c.pack, c.showOffer);
        t.Show();
        const std::string what = "level " + std::to_string(c.cLevel) + " cycle " +
                                 std::to_string(c.interval) + " pack " + std::to_string(c.pack);
        ExpectShown(t, c.shown, what);
        // Both fields are filled in even in the cases where the bar is hidden or left alone.
        EXPECT_EQ(t.Script().curLevel, c.cLevel) << what;
        EXPECT_EQ(t.Script().packLevelCount, c.interval) << what;
        EXPECT_FALSE(t.log->Contains("FinishCanvasScript")) << what;
    }
}

TEST(FinishCanvasScriptTest, IsSetOnceWhenTheScreenIsFirstShown) {
    WinScreen t;
    t.Store(7, 5, 2);
    // A step while hidden must change nothing, although the progress is already stored.
    t.world.Step(0.1f);
    ExpectShown(t, {}, "before it is shown");

    t.Show();
    // Level 8 would give 60% and a cover of 0.4. The old values must remain after hiding and
    // showing again.
    t.prefs->SetInt("cLevel", 8);
    t.Show(false);
    t.Show();
    ExpectShown(t, {true, 0.6f, "40%", "fill2", "contour2"}, "shown again");
}

TEST(FinishCanvasScriptTest, BadProgressLeavesTheBarAsTheSceneSetIt) {
    struct Case {
        const char* what;
        int cLevel;
        platform::SavedValue interval, pack, showOffer;
        json patch;
        const char* logged;
    };
    // The picture index is the pack minus one, or minus two when a cycle has just been completed.
    // Pack 4 thus asks for index 3 of three pictures, and pack 1 at level 10 asks for -1. The
    // index must fit both lists, so a single short one is enough to refuse. The offer is stored as
    // the integer 0 at level 35, where it matters, and the holder must stay visible.
    const Case cases[] = {
        {"no cycle", 7, 0, 2, false, json::object(), "0 levels per pack cycle"},
        {"negative cycle", 7, -5, 2, false, json::object(), "-5 levels per pack cycle"},
        {"pack past the pictures", 7, 5, 4, false, json::object(), "pack 4 has no picture at 3"},
        {"no pack before the first", 10, 5, 1, false, json::object(),
         "pack 1 has no picture at -1"},
        {"pack 0", 7, 5, 0, false, json::object(), "pack 0 has no picture at -1"},
        {"short contours", 7, 5, 2, false, {{"contours", {"contour1"}}}, "(3 fills, 1 contours)"},
        {"short fills", 7, 5, 3, false, {{"fills", json::array()}}, "(0 fills, 3 contours)"},
        {"cycle not an integer", 7, 5.5f, 2, false, json::object(),
         "\"PackOfferInterval\" reads as"},
        {"pack not an integer", 7, 5, true, false, json::object(), "\"PackToProgress\" reads as"},
        {"offer not a boolean", 35, 5, 2, 0, json::object(), "\"ShowPackOffer\" is not a boolean"},
    };
    for (const Case& c : cases) {
        WinScreen t(c.patch);
        t.Store(c.cLevel, c.interval, c.pack, c.showOffer);
        t.Show();
        // Nothing may be half set: the cover and text stay as they were even when just the picture
        // is at fault.
        ExpectShown(t, {}, c.what);
        EXPECT_EQ(t.log->Count(c.logged), 1) << c.what;
        // One complaint in total, so a bad value must stop the script before it reports anything
        // further.
        EXPECT_EQ(t.log->Count("FinishCanvasScript"), 1) << c.what;
    }
}

TEST(FinishCanvasScriptTest, SkipsAMissingPartAndSetsTheRest) {
    {
        // Both lost parts are reported by name, and the pictures are still set.
        WinScreen t(json{{"fillPercentage", nullptr}, {"percText", nullptr}});
        t.Store(7, 5, 2);
        t.Show();
        EXPECT_EQ(t.Picture(0), "fill2");
        EXPECT_EQ(t.Picture(1), "contour2");
        EXPECT_TRUE(t.log->Contains("FinishCanvasScript on \"Win\" has no fillPercentage"));
        EXPECT_TRUE(t.log->Contains("FinishCanvasScript on \"Win\" has no percText"));
    }
    {
        // The references in the list are checked one at a time: the missing fill is named with its
        // index and the contour beside it still changes.
        WinScreen t(json{{"fillAndStroke", {nullptr, "Win/Holder/Stroke"}}});
        t.Store(7, 5, 2);
        t.Show();
        EXPECT_FLOAT_EQ(t.CoverScale(), 0.6f);
        EXPECT_EQ(t.Text(), "40%");
        EXPECT_EQ(t.Picture(1), "contour2");
        EXPECT_TRUE(t.log->Contains("has no fillAndStroke[0]"));
    }
    {
        WinScreen t(json{{"percentageHolder", nullptr}});
        // Level 35 without the offer is the case that hides the holder. With no holder to hide,
        // the script logs that and leaves the text alone.
        t.Store(35, 5, 2, false);
        t.Show();
        EXPECT_EQ(t.Text(), "scene %");
        EXPECT_TRUE(t.log->Contains("has no percentageHolder"));
    }
}

}  // namespace
