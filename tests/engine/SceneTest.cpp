/*
 * Loads scenes into a world that is stepped by hand, then checks the objects, the journal and the
 * log that result. Scenes come from JSON built in the test, from files, or from a build list.
 * LoadScene just records a request, and the next Step carries it out, so the tests call Step
 * before looking at the world. Recorder components write their life-cycle calls to the journal,
 * which shows order, while refused input shows up as log text beside fields left at their
 * defaults. The last test makes its objects directly and checks the lookups by type, tag, name and
 * path.
 */
#include "engine/ComponentRegistry.h"
#include "engine/LayerTable.h"
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "engine/ServiceRegistry.h"
#include "support/Recorder.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::Behaviour;
using engine::Ref;
using engine::SceneObject;
using nlohmann::json;
using ::testing::ElementsAre;

using testing_support::Journal;
using testing_support::Recorder;

// A component with one field of each kind a scene file can set.
struct Settings : Behaviour {
    // The zero initialisers matter: a refused value leaves the field as it was, so the tests for
    // bad input expect to find 0 here.
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string title;
    engine::Vector3 offset;
    std::vector<int> table;
    // Written in a scene file as a path of object names joined by slashes, such as "Canvas/Win".
    Ref<SceneObject> panel;
    // The path in the file names an object, and the reference ends up on the Recorder that the
    // object carries.
    Ref<Recorder> recorder;
    // A null in the file's list becomes an empty reference and keeps its slot, so positions match
    // the file.
    std::vector<Ref<SceneObject>> items;
};

// Gives each test its own world whose registry knows Recorder and Settings. The world member must
// stay above the journal, because members are initialised in declaration order and the journal is
// fetched from the world's services.
struct SceneTest : ::testing::Test {
    testing_support::TestWorld t;
    Journal& journal = t.world.Services().GetOrCreate<Journal>();

    // Scene files name component types and fields by these strings. A type or field that is not
    // registered is logged and skipped, so registration has to come before the Step that loads a
    // scene.
    void SetUp() override {
        auto& registry = t.world.Registry();
        registry.Register<Recorder>("Recorder").Field("label", &Recorder::label);
        registry.Register<Settings>("Settings")
            .Field("count", &Settings::count)
            .Field("speed", &Settings::speed)
            .Field("flag", &Settings::flag)
            .Field("title", &Settings::title)
            .Field("offset", &Settings::offset)
            .Field("table", &Settings::table)
            .Field("panel", &Settings::panel)
            .Field("recorder", &Settings::recorder)
            .Field("items", &Settings::items);
    }

    // The empty middle member is the file path, as the document is handed over directly. Scenes
    // get build indices in the order they are added, starting at 0.
    void AddScene(std::string name, json document) {
        t.world.Scenes().AddScene({std::move(name), {}, std::move(document)});
    }

    // Makes a scene with one root object per label, in the given order. Object name and recorder
    // label are the same text, so Find("a") and the journal entry "a.Awake" speak of the same
    // object.
    static json Recorders(std::vector<std::string> labels) {
        json objects = json::array();
        for (const auto& label : labels) {
            // The JSON library turns a braced list of pairs that start with a string into an
            // object, and other lists into arrays. The additional braces after "components"
            // therefore make an array holding one component object.
            objects.push_back(
                {{"name", label}, {"components", {{{"type", "Recorder"}, {"label", label}}}}});
        }
        return {{"objects", objects}};
    }
};

TEST_F(SceneTest, ObjectsOfASceneWakeInFileOrderAndAreReplacedByTheNextLoad) {
    AddScene("first", Recorders({"a", "b"}));
    AddScene("second", Recorders({"c"}));
    t.world.Scenes().LoadScene(0);
    t.world.Step(0.016f);
    // All objects wake before the first one starts, and all start before the first update, within
    // a single Step.
    EXPECT_THAT(journal,
                ElementsAre("a.Awake", "b.Awake", "a.Start", "b.Start", "a.Update", "b.Update"));
    // Drops the first frame's entries so that the next expectation covers the change of scene
    // alone.
    journal.clear();

    // A load asked for between frames happens at the start of the next one.
    t.world.Scenes().LoadScene("second");
    t.world.Step(0.016f);
    // The old objects go before the new one wakes, and they get no further Update. The new object
    // wakes, starts and updates in the same frame.
    EXPECT_THAT(journal,
                ElementsAre("a.OnDestroy", "b.OnDestroy", "c.Awake", "c.Start", "c.Update"));
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 1);
    EXPECT_EQ(t.world.Scenes().ActiveSceneName(), "second");
}

TEST_F(SceneTest, LoadDestroysEveryObjectThatIsNotKept) {
    AddScene("first", Recorders({"a", "kept"}));
    AddScene("second", Recorders({"c"}));
    t.world.Scenes().LoadScene(0);
    t.world.Step(0.016f);
    SceneObject* kept = t.world.Objects().Find("kept");
    ASSERT_NE(kept, nullptr);
    // Only the parent is marked as kept below; the child has to survive through its parent.
    auto& child = t.world.CreateObject("child", kept);
    t.world.DontDestroyOnLoad(*kept);
    // References are taken before the load because Alive() can still be asked after the object has
    // gone, where a raw pointer would dangle.
    Ref<SceneObject> a = t.world.Objects().Find("a");
    Ref<SceneObject> keptRef = kept;
    Ref<SceneObject> childRef = &child;

    t.world.Scenes().LoadScene(1);
    t.world.Step(0.016f);
    EXPECT_FALSE(a.Alive());
    EXPECT_TRUE(keptRef.Alive());
    EXPECT_TRUE(childRef.Alive());
    std::vector<std::string> names;
    for (const auto& object : t.world.Objects().All()) names.push_back(object->name);
    // Survivors keep their places ahead of the objects that the new scene brings.
    EXPECT_THAT(names, ElementsAre("kept", "child", "c"));
}

TEST_F(SceneTest, FieldsAndReferencesAreSetFromTheFile) {
    // Controller stands before Canvas in the file, yet its fields point into Canvas. References
    // can thus be filled in only once the objects listed later exist as well.
    AddScene("level",
             {{"objects",
               {{{"name", "Controller"},
                 {"tag", "GameController"},
                 {"layer", "UI"},
                 {"components",
                  {{{"type", "Settings"},
                    {"count", 3},
                    {"speed", 2.5},
                    {"flag", true},
                    {"title", "LEVEL"},
                    {"offset", {1, 2, 3}},
                    {"table", {44, 21, 31}},
                    {"panel", "Canvas/Win"},
                    {"recorder", "Canvas/Win/Count"},
                    {"items", {"Canvas", nullptr, "Canvas/Win"}}}}}},
                {{"name", "Canvas"},
                 {"children",
                  {{{"name", "Win"},
                    {"active", false},
                    {"children",
                     {{{"name", "Count"}, {"components", {{{"type", "Recorder"}}}}}}}}}}}}}});
    t.world.Scenes().LoadScene(0);
    t.world.Step(0.016f);
    auto* settings = t.world.Objects().FindObjectOfType<Settings>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->count, 3);
    EXPECT_FLOAT_EQ(settings->speed, 2.5f);
    EXPECT_TRUE(settings->flag);
    EXPECT_EQ(settings->title, "LEVEL");
    // The three-element array maps to x, y and z in that order.
    EXPECT_EQ(settings->offset, (engine::Vector3{1, 2, 3}));
    EXPECT_THAT(settings->table, ElementsAre(44, 21, 31));
    ASSERT_TRUE(settings->panel.Alive());
    EXPECT_EQ(settings->panel->name, "Win");
    // The reference reaches Win although the file makes it inactive, so resolving a path does not
    // skip inactive objects.
    EXPECT_FALSE(settings->panel->ActiveSelf());
    ASSERT_TRUE(settings->recorder.Alive());
    EXPECT_EQ(settings->recorder->Owner().name, "Count");
    // Asserted rather than expected, because the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(settings->items.size(), 3u);
    EXPECT_EQ(settings->items[0]->name, "Canvas");
    EXPECT_FALSE(settings->items[1].Alive());
    EXPECT_EQ(settings->Owner().tag, "GameController");
    // The file gives the layer by name and the object stores its number: "UI" becomes 5.
    EXPECT_EQ(settings->Owner().layer, 5);
    // The recorder below the inactive panel has not woken.
    EXPECT_TRUE(journal.empty());
}

TEST_F(SceneTest, PiecesThatDoNotFitAreLoggedAndSkipped) {
    // Holds five misfits: an unknown layer, an unknown component type, a text where a number
    // belongs, an unregistered field and a path that leads nowhere. The valid speed stands among
    // them to show that one bad entry does not stop the entries after it.
    AddScene("odd", {{"objects",
                      {{{"name", "A"},
                        {"layer", "NoSuchLayer"},
                        {"components",
                         {{{"type", "Nonexistent"}},
                          {{"type", "Settings"},
                           {"count", "three"},
                           {"speed", 1.5},
                           {"missing", 1},
                           {"panel", "Nowhere"}}}}}}}});
    t.world.Scenes().LoadScene(0);
    t.world.Step(0.016f);
    auto* settings = t.world.Objects().FindObjectOfType<Settings>();
    ASSERT_NE(settings, nullptr);
    // The text "three" is not converted, so count keeps its initial value.
    EXPECT_EQ(settings->count, 0);
    EXPECT_FLOAT_EQ(settings->speed, 1.5f);
    EXPECT_TRUE(t.log->Contains("unknown component type \"Nonexistent\""));
    EXPECT_TRUE(t.log->Contains("Settings.count: expected a number"));
    EXPECT_TRUE(t.log->Contains("Settings has no field \"missing\""));
    EXPECT_TRUE(t.log->Contains("no object at \"Nowhere\""));
    EXPECT_TRUE(t.log->Contains("unknown layer"));
}

TEST_F(SceneTest, NumbersOutsideTheirFieldsRangeAreRefused) {
    struct Case {
        std::string field;
        json value;
    };
    // The int limit is 2,147,483,647. A plain cast to a 32-bit int would turn 3,000,000,000 into
    // -1,294,967,296 and the largest 64-bit value into -1, both of which look like valid counts.
    // For float the limit is about 3.4e38, so -1e39 lies just beyond it, and the offset case
    // applies the same limit to one component of a vector.
    const Case cases[] = {
        {"count", 3'000'000'000u},
        {"count", -3'000'000'000ll},
        {"count", 18'446'744'073'709'551'615ull},
        {"speed", 1e300},
        {"speed", -1e39},
        {"offset", {0, 1e300, 0}},
    };
    for (const Case& c : cases) {
        // Without this, the message from an earlier case would satisfy the check in a later one.
        t.log->Clear();
        AddScene(
            c.field,
            {{"objects",
              {{{"name", "A"}, {"components", {{{"type", "Settings"}, {c.field, c.value}}}}}}}});
        t.world.Scenes().LoadScene(c.field);
        t.world.Step(0.016f);
        auto* settings = t.world.Objects().FindObjectOfType<Settings>();
        ASSERT_NE(settings, nullptr);
        // All three fields are compared in each round, so a value that landed in the wrong field
        // would show as well.
        EXPECT_EQ(settings->count, 0);
        EXPECT_EQ(settings->speed, 0);
        EXPECT_EQ(settings->offset, engine::Vector3{});
        EXPECT_TRUE(t.log->Contains("the number is out of range"))
            << c.field << " " << c.value.dump();
    }
}

TEST_F(SceneTest, AMalformedSceneLeavesTheCurrentSceneInPlace) {
    AddScene("good", Recorders({"a"}));
    // The document is valid JSON but lacks the "objects" key.
    AddScene("bad", json{{"no objects", true}});
    t.world.Scenes().LoadScene(0);
    t.world.Step(0.016f);
    t.world.Scenes().LoadScene(1);
    t.world.Step(0.016f);
    // The index, and the survival of "a", show that the new document is checked before the old
    // scene is taken down.
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 0);
    EXPECT_NE(t.world.Objects().Find("a"), nullptr);
    EXPECT_TRUE(t.log->Contains("scene \"bad\" not loaded, the current scene stays"));
}

TEST_F(SceneTest, UnknownBuildIndexOrNameIsRefused) {
    AddScene("only", Recorders({"a"}));
    t.world.Scenes().LoadScene(3);
    t.world.Scenes().LoadScene("other");
    // No Step is taken here: a request for an unknown scene is turned down by LoadScene itself and
    // leaves nothing pending.
    EXPECT_FALSE(t.world.Scenes().HasPendingLoad());
    EXPECT_TRUE(t.log->Contains("build index 3 cannot be loaded"));
    EXPECT_TRUE(t.log->Contains("scene \"other\" cannot be loaded"));
}

TEST_F(SceneTest, BuildListNamesScenesByFileAndTakesExtraLayers) {
    // The macro has to expand to a string literal, since it is joined to the path by literal
    // concatenation.
    t.world.Scenes().LoadBuildList(NEARMISS_SOURCE_DIR "/tests/engine/fixtures/build.json");
    ASSERT_EQ(t.world.Scenes().SceneCount(), 2);
    EXPECT_EQ(t.world.Scenes().At(0)->name, "small");
    EXPECT_EQ(t.world.Scenes().IndexOf("Renamed"), 1);
    EXPECT_EQ(t.world.Layers().NameToLayer("Car"), 8);
    // Loading by the listed name goes through the file behind it, and FromFile is then found among
    // the loaded objects.
    t.world.Scenes().LoadScene("Renamed");
    t.world.Step(0.016f);
    EXPECT_NE(t.world.Objects().Find("FromFile"), nullptr);
}

// A scene file is read once for every world that shares the documents; one
// that cannot be used is not kept, so a later load reads it again.
TEST_F(SceneTest, SceneFilesAreReadOnceForTheWorldsThatShareThem) {
    // The process id keeps runs that go on at the same time out of each other's folder.
    const std::string folder =
        ::testing::TempDir() + "scene-once-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder);
    const std::string good = folder + "good.json", broken = folder + "broken.json";
    testing_support::WriteFile(good, Recorders({"First"}).dump());
    testing_support::WriteFile(broken, "{");
    // Held by the test and passed to each world, so the documents outlast the worlds that read
    // them.
    auto documents = std::make_shared<engine::SceneDocuments>();
    // Builds a fresh world per call and reports whether the expected object exists after one
    // frame. Nothing but the shared documents carries over from one call to the next.
    auto load = [&](const std::string& file, const std::string& expected) {
        testing_support::TestWorld world({.sceneDocuments = documents});
        // The fixture registered Recorder with its own world; this one has a registry of its own.
        world.world.Registry().Register<Recorder>("Recorder").Field("label", &Recorder::label);
        // With no document given, the scene has to be read from its file.
        world.world.Scenes().AddScene({"scene", file, std::nullopt});
        world.world.Scenes().LoadScene(0);
        world.world.Step(0.01f);
        return world.world.Objects().Find(expected) != nullptr;
    };
    EXPECT_TRUE(load(good, "First"));
    // The file now says "Second", so finding "First" again proves that the second world did not
    // read it.
    testing_support::WriteFile(good, Recorders({"Second"}).dump());
    EXPECT_TRUE(load(good, "First")) << "the document read before";
    // The lone brace fails to parse. Had that failure been remembered, the corrected file below
    // would not load either.
    EXPECT_FALSE(load(broken, "Fixed"));
    testing_support::WriteFile(broken, Recorders({"Fixed"}).dump());
    EXPECT_TRUE(load(broken, "Fixed"));
    std::filesystem::remove_all(folder);
}

// Hostile or broken files: each is refused with one log line, nothing throws.
TEST_F(SceneTest, FilesThatAreNotDocumentsAreLoggedOnOneLine) {
    // Files of this run only, as another build's tests may run beside it.
    const std::string folder =
        ::testing::TempDir() + "scene-files-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder);
    // Returns the full path so that a case can write its file and name it in one expression.
    auto write = [&](const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed when the statement ends,
        // before anything reads it.
        std::ofstream(folder + name, std::ios::binary) << text;
        return folder + name;
    };
    // Deep enough to exhaust the stack of a parser that recurses once per bracket; the depth limit
    // has to stop it early.
    write("deep.json", std::string(200'000, '[') + std::string(200'000, ']'));
    // 1e400 is larger than a double can hold (about 1.8e308), so the parse itself fails although
    // the objects array is fine.
    write("huge.json", R"({"objects": [], "speed": 1e400})");
    struct Case {
        std::string list;
        std::string logged;
    };
    // In list-bad.json one scene is a bare file name and the other an object whose name is not a
    // text. The first layer key is too large for an int. The second holds a JSON escape that reads
    // as a real line break, and the raw string expects it in the log as a backslash and an n.
    const Case cases[] = {
        {write("list-range.json", R"({"scenes": [], "x": 1e400})"),
         "list-range.json\": a number is out of range"},
        {write("list-deep.json", "{\"scenes\": " + std::string(100, '[')),
         "list-deep.json\": nested deeper than 64 levels"},
        {write("list-bad.json", R"({"scenes": ["deep.json", {"name": 5, "file": "huge.json"}],
                                    "layers": {"99999999999": "X", "9\n": "Y"}})"),
         R"(layer "9\n" ignored)"},
    };
    for (const Case& c : cases) {
        testing_support::TestWorld fresh;
        fresh.world.Scenes().LoadBuildList(c.list);
        EXPECT_TRUE(fresh.log->Contains(c.logged)) << c.list;
        // Text taken from a file must not split a log entry in two, so each captured line is
        // searched for a raw line break.
        for (const auto& line : fresh.log->Lines())
            EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
    }

    testing_support::TestWorld fresh;
    auto& scenes = fresh.world.Scenes();
    scenes.LoadBuildList(folder + "list-bad.json");
    // Bad names and layers cost only themselves: both scenes are still listed.
    ASSERT_EQ(scenes.SceneCount(), 2);
    EXPECT_EQ(scenes.At(1)->name, "huge");  // a name that is not a text falls back to the file's
    EXPECT_TRUE(fresh.log->Contains("layer \"99999999999\" ignored"));
    // One Step per request, because each load is carried out at the start of the following frame.
    for (int index : {0, 1}) {
        scenes.LoadScene(index);
        fresh.world.Step(0.016f);
    }
    // The path is relative to the list's folder. With 64 levels allowed, the 65th bracket is the
    // one refused, hence byte 65.
    EXPECT_TRUE(fresh.log->Contains("scene \"deep\" not loaded, the current scene stays: \"" +
                                    folder +
                                    "deep.json\": nested deeper than 64 levels at byte 65"));
    EXPECT_TRUE(fresh.log->Contains("scene \"huge\" not loaded"));
    // A name passed in by a caller is escaped in the log in the same way as one read from a file.
    scenes.LoadScene("new\nline");
    EXPECT_TRUE(fresh.log->Contains("scene \"new\\nline\" cannot be loaded"));
    std::filesystem::remove_all(folder);
}

TEST_F(SceneTest, FindsComponentsObjectsTagsAndNames) {
    auto& active = t.world.CreateObject("Active");
    active.tag = "Player";
    active.AddComponent<Recorder>();
    auto& hidden = t.world.CreateObject("Hidden");
    hidden.SetActive(false);
    hidden.tag = "Player";
    hidden.AddComponent<Recorder>();
    auto& child = t.world.CreateObject("Child", &hidden);
    child.AddComponent<Settings>();

    // Searches by type leave out inactive objects unless true is passed: one Recorder without it,
    // two with it.
    EXPECT_EQ(t.world.Objects().FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(t.world.Objects().FindObjectsOfType<Recorder>(true).size(), 2u);
    // Child was not switched off itself, but its parent was, and that is enough to hide its
    // component from the default search.
    EXPECT_EQ(t.world.Objects().FindObjectOfType<Settings>(), nullptr);
    EXPECT_NE(t.world.Objects().FindObjectOfType<Settings>(true), nullptr);
    // Both objects carry the tag. The tag and name lookups have no switch for inactive objects
    // here and pass over Hidden.
    EXPECT_EQ(t.world.Objects().FindWithTag("Player"), &active);
    EXPECT_EQ(t.world.Objects().FindAllWithTag("Player").size(), 1u);
    EXPECT_EQ(t.world.Objects().Find("Hidden"), nullptr);
    EXPECT_EQ(t.world.Objects().Find("Active"), &active);
    // Once the parent is active, the same child can be reached by its path from the root.
    hidden.SetActive(true);
    EXPECT_EQ(t.world.Objects().Find("Hidden/Child"), &child);
    EXPECT_EQ(hidden.GetComponentInChildren<Settings>(), child.GetComponent<Settings>());
    EXPECT_EQ(child.GetComponentInParent<Recorder>(), hidden.GetComponent<Recorder>());
}

}  // namespace
