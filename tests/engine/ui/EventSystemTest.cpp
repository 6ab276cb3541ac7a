/*
 * Checks which interface elements lie under a point and what a pointer press or release does to
 * them. The fixture builds two overlapping canvases from plain objects, and the tests either ask
 * the event system for the hits at a point or queue pointer input and then run a frame. Input has
 * no effect on the elements until Step handles it, so a press and a release can share a frame or
 * be split over two. Rects follow from an object's position and scale together with those of its
 * parents, which is why moving or rescaling one node changes the hits on its children.
 */
#include "engine/InputState.h"
#include "engine/LayerTable.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Button;
using engine::Canvas;
using engine::Image;
using engine::LayerTable;
using engine::Rect;
using engine::SceneObject;
using engine::Vector2;
using ::testing::ElementsAre;

// Keeps the position of each press its object receives, so a test can tell both how many came and
// where.
struct PointerProbe : engine::Behaviour {
    std::vector<Vector2> downs;
    void OnPointerDown(const engine::PointerEventData& event) override {
        downs.push_back(event.position);
    }
};

// A low canvas with a full-screen background and a "Play" button at (100, 100)
// (with a label child on its left part), and a higher canvas, earlier in the
// hierarchy, with a popup that overlaps the button's right half. Rects are
// around their objects; the popup's is centred on it.
struct EventSystemTest : ::testing::Test {
    // Has to stay the first member: the initialisers below call MakeCanvas and MakeImage, which
    // create their objects in this world.
    testing_support::TestWorld t;
    SceneObject& high = MakeCanvas("High", 2);
    // Covers x from 150 to 250 and y from 100 to 150. The button ends at x = 200, so they share
    // the stretch from 150 to 200.
    SceneObject& popup = MakeImage("Popup", high, {200, 125}, {-50, -25, 100, 50}, LayerTable::kUI);
    SceneObject& low = MakeCanvas("Low", 0);
    SceneObject& background =
        MakeImage("Background", low, {0, 0}, {0, 0, 360, 640}, LayerTable::kDefault);
    SceneObject& play = MakeImage("Play", low, {100, 100}, {0, 0, 100, 50}, LayerTable::kUI);
    SceneObject& label = MakeImage("Label", play, {0, 0}, {0, 0, 40, 50}, LayerTable::kUI);
    // Sits on the parent of the label, so a click that lands on the label has to find its way up
    // to it.
    Button& button = play.AddComponent<Button>();
    int clicks = 0;

    EventSystemTest() {
        button.onClick.AddListener([this] { ++clicks; });
    }

    SceneObject& MakeCanvas(std::string name, int sortingOrder) {
        auto& object = t.world.CreateObject(std::move(name));
        object.AddComponent<Canvas>().sortingOrder = sortingOrder;
        return object;
    }
    // The position is relative to the parent, and the rect is relative to the object's own
    // position, so the two add up on screen.
    SceneObject& MakeImage(std::string name, SceneObject& parent, Vector2 at, Rect rect,
                           int layer) {
        auto& object = t.world.CreateObject(std::move(name), &parent);
        object.Transform().SetLocalPosition({at.x, at.y, 0});
        object.layer = layer;
        object.AddComponent<Image>().rect = rect;
        return object;
    }
    Rect ScreenRectOf(SceneObject& object) { return object.GetComponent<Image>()->ScreenRect(); }
    // Keeps the order RaycastAll gives, so that the tests can check which element is in front as
    // well as which are hit.
    std::vector<std::string> NamesAt(Vector2 point) {
        std::vector<std::string> names;
        for (const auto& hit : t.world.Events().RaycastAll(point))
            names.push_back(hit.object->name);
        return names;
    }
};

// The label ends at x = 140 and the popup begins at 150, so x = 145 meets the button with neither
// of them over it, 110 is on the label and 170 is where popup and button overlap.
const Vector2 kOnLabel{110, 120};
const Vector2 kOnButtonOnly{145, 120};
const Vector2 kOnPopup{170, 120};
const Vector2 kOnBackground{300, 600};

TEST_F(EventSystemTest, HitsAreTopmostFirstWithTheirLayers) {
    EXPECT_THAT(NamesAt(kOnPopup), ElementsAre("Popup", "Play", "Background"));
    EXPECT_THAT(NamesAt(kOnLabel), ElementsAre("Label", "Play", "Background"));
    EXPECT_THAT(NamesAt(kOnBackground), ElementsAre("Background"));
    // One unit left of the background, which starts at x = 0, there is nothing to hit.
    EXPECT_TRUE(NamesAt({-1, 10}).empty());

    auto hits = t.world.Events().RaycastAll(kOnButtonOnly);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object, &play);
    EXPECT_EQ(hits[0].layer, LayerTable::kUI);
    EXPECT_EQ(hits[1].layer, LayerTable::kDefault);
}

TEST_F(EventSystemTest, AnElementsScreenRectFollowsItsParents) {
    EXPECT_EQ(ScreenRectOf(label), (Rect{100, 100, 40, 50}));
    // The rect's corner is the position plus the offset: 200 - 50 = 150 and 125 - 25 = 100.
    EXPECT_EQ(ScreenRectOf(popup), (Rect{150, 100, 100, 50}));

    play.Transform().SetLocalPosition({100, 300, 0});
    EXPECT_EQ(ScreenRectOf(label), (Rect{100, 300, 40, 50}));
    EXPECT_THAT(NamesAt({110, 320}), ElementsAre("Label", "Play", "Background"));
    EXPECT_THAT(NamesAt(kOnLabel), ElementsAre("Background"));

    // Scaled about the object's position; a mirrored scale covers the same area.
    play.Transform().SetLocalScale({2, 2, 1});
    // The label sits at its parent's origin, so scaling by 2 leaves its corner in place and
    // doubles 40 by 50 to 80 by 100.
    EXPECT_EQ(ScreenRectOf(label), (Rect{100, 300, 80, 100}));
    play.Transform().SetLocalScale({-1, 1, 1});
    // Mirrored in x, the button reaches from its position at 100 back to 0. The rect still gives
    // the lower corner and a positive width.
    EXPECT_EQ(ScreenRectOf(play), (Rect{0, 300, 100, 50}));
    play.Transform().SetLocalScale({1, 1, 1});
    play.Transform().SetLocalPosition({100, 100, 0});

    // Placed under another parent, the label keeps its place in its parent.
    label.Transform().SetParent(&popup.Transform(), false);
    // The label's local position is zero, so it lands on the popup's position (200, 125), not on
    // the corner of the popup's rect at (150, 100).
    EXPECT_EQ(ScreenRectOf(label), (Rect{200, 125, 40, 50}));

    // A copy of a node placed under a new parent moves with that parent.
    auto& shelf = t.world.CreateObject("Shelf", &low);
    shelf.Transform().SetLocalPosition({0, 400, 0});
    SceneObject& copy = t.world.Instantiate(play, &shelf);
    // The copy keeps its local (100, 100) and adds the shelf's 400 to y.
    EXPECT_EQ(ScreenRectOf(copy), (Rect{100, 500, 100, 50}));
    shelf.Transform().SetLocalPosition({50, 400, 0});
    // The copy now starts at x = 150. Its left part shows no label, because the label had been
    // moved to the popup before the button was copied.
    EXPECT_THAT(NamesAt({160, 510}), ElementsAre("Play", "Background"));
}

TEST_F(EventSystemTest, OnlyActiveEnabledTargetsBelowAnEnabledCanvasAreHit) {
    // Switching off the canvas takes the popup out of the hits although the popup itself is still
    // active and enabled.
    high.GetComponent<Canvas>()->enabled = false;
    label.GetComponent<Image>()->raycastTarget = false;
    EXPECT_THAT(NamesAt(kOnPopup), ElementsAre("Play", "Background"));
    EXPECT_THAT(NamesAt(kOnLabel), ElementsAre("Play", "Background"));

    // The label goes with its inactive parent, and with the background's image disabled nothing is
    // left at this point.
    play.SetActive(false);
    background.GetComponent<Image>()->enabled = false;
    EXPECT_TRUE(NamesAt(kOnLabel).empty());

    // An element outside any canvas is not part of the interface.
    auto& loose = t.world.CreateObject("Loose");
    loose.AddComponent<Image>().rect = {0, 0, 360, 640};
    EXPECT_TRUE(NamesAt(kOnLabel).empty());
}

TEST_F(EventSystemTest, ReleaseOverThePressedButtonClicksIt) {
    struct Case {
        const char* name;
        Vector2 press;
        Vector2 release;
        // When set, no frame runs between press and release, so both wait for the same Step.
        bool sameFrame;
        int clicks;
    };
    // A click needs both ends on the button or on something below it in the hierarchy. The popup
    // has no button of its own or above it, and it does not let the click through to the one it
    // covers.
    const Case cases[] = {
        {"press and release on the button", kOnButtonOnly, kOnButtonOnly, false, 1},
        {"press on the label, release on the button", kOnLabel, kOnButtonOnly, false, 1},
        {"press and release queued in one frame", kOnLabel, kOnLabel, true, 1},
        {"released off the button", kOnButtonOnly, kOnBackground, false, 0},
        {"pressed off the button", kOnBackground, kOnButtonOnly, false, 0},
        {"the popup covers the button", kOnPopup, kOnPopup, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        t.world.Input().PressPointer(c.press);
        if (!c.sameFrame) t.world.Step(0.016f);
        // The release carries no position of its own, so the pointer has to be moved first.
        t.world.Input().SetPointerPosition(c.release);
        t.world.Input().ReleasePointer();
        t.world.Step(0.016f);
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST_F(EventSystemTest, AnUnusableButtonIsNotClicked) {
    // Clicks where the button is the front element, so that its own state alone decides whether
    // the click counts.
    auto click = [&] {
        t.world.Input().PressPointer(kOnButtonOnly);
        t.world.Input().ReleasePointer();
        t.world.Step(0.016f);
    };
    button.interactable = false;
    click();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button.Press());

    button.interactable = true;
    button.enabled = false;
    click();
    EXPECT_EQ(clicks, 0);

    button.enabled = true;
    // Pressing from code runs the listeners at once, with no pointer or frame, and the result
    // tells whether the press was accepted.
    EXPECT_TRUE(button.Press());
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, PressGoesToTheTopmostObjectOnly) {
    auto& onLabel = label.AddComponent<PointerProbe>();
    auto& onPlay = play.AddComponent<PointerProbe>();
    t.world.Input().PressPointer(kOnLabel);
    t.world.Step(0.016f);
    t.world.Step(0.016f);  // held, not pressed again
    EXPECT_THAT(onLabel.downs, ElementsAre(kOnLabel));
    // The button is the label's parent and also lies under the pointer, yet it gets no press: the
    // label in front takes it.
    EXPECT_TRUE(onPlay.downs.empty());
}

TEST_F(EventSystemTest, ClickingAToggleFlipsItAndReportsTheValue) {
    auto& toggle = play.AddComponent<engine::Toggle>();
    button.enabled = false;  // the toggle is the first usable element here
    std::vector<bool> values;
    toggle.onValueChanged.AddListener([&](bool on) { values.push_back(on); });
    // The toggle starts off, so the first click reports true and the second false.
    for (int i = 0; i < 2; ++i) {
        t.world.Input().PressPointer(kOnButtonOnly);
        t.world.Input().ReleasePointer();
        t.world.Step(0.016f);
    }
    toggle.SetIsOn(false);  // no change, no report
    EXPECT_THAT(values, ElementsAre(true, false));
    EXPECT_FALSE(toggle.isOn);
}

}  // namespace
