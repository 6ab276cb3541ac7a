/*
 * Checks that the engine's component types can be built from scene data, and that a text mesh and
 * a rigid body handle their inputs as promised. The first test puts one component of each listed
 * type on a single object, loads it and reads the fields back. The other two build their component
 * in code and look at its state straight after each call. No physics is run: a rigid body is
 * judged by the pushes it has recorded.
 */
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "engine/components/Animator.h"
#include "engine/components/AudioSource.h"
#include "engine/components/Collider.h"
#include "engine/components/ParticleSystem.h"
#include "engine/components/Renderer.h"
#include "engine/components/Rigidbody.h"
#include "engine/components/TextMesh.h"
#include "engine/components/TrailRenderer.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using nlohmann::json;

TEST(EngineComponents, EveryTypeIsBuiltFromASceneFileWithItsFields) {
    testing_support::TestWorld t;
    // The values also cover the conversions a scene file needs: arrays for rectangles, vectors and
    // colours, names for resources, and whole numbers such as the pitch 2 or the mass 3 for float
    // fields.
    json components = {
        {{"type", "Canvas"}, {"sortingOrder", 3}},
        {{"type", "Text"},
         {"rect", {1, 2, 3, 4}},
         {"text", "<color=#FF0>+5</color>"},
         {"font", "Roboto-Bold"},
         {"raycastTarget", false}},
        {{"type", "Image"}, {"sprite", "coin"}, {"fillAmount", 0.25}, {"color", {1, 0, 0}}},
        {{"type", "Button"}, {"interactable", false}},
        {{"type", "Toggle"}, {"isOn", true}, {"interactable", false}},
        {{"type", "AudioSource"},
         {"clip", "engine"},
         {"pitch", 2},
         {"volume", 0.5},
         {"loop", true},
         {"mute", true}},
        {{"type", "ParticleSystem"}, {"emissionRate", 40}},
        {{"type", "Renderer"}, {"enabled", false}},
        {{"type", "TrailRenderer"}, {"emitting", false}},
        {{"type", "Animator"}, {"speed", 0.5}},
        {{"type", "Collider"}, {"isTrigger", true}, {"enabled", false}},
        {{"type", "Rigidbody"}, {"isKinematic", true}, {"mass", 3}, {"velocity", {0, 0, 5}}},
        {{"type", "Camera"}, {"backgroundColor", {0, 0, 0, 1}}},
        {{"type", "TextMesh"}, {"text", "+100"}, {"color", {1, 1, 0, 0.5}}},
    };
    // Set before the scene loads, because the font and the sprite are given by name and have to be
    // found in this folder. The path is joined at compile time from the source directory the build
    // defines.
    Resources::Of(t.world).SetFolder(NEARMISS_SOURCE_DIR "/tests/engine/fixtures/resources");
    t.world.Scenes().AddScene(
        {"all", {}, json{{"objects", {{{"name", "All"}, {"components", components}}}}}});
    t.world.Scenes().LoadScene(0);
    t.world.Step(0.016f);
    // An empty log means no field or resource drew a complaint. The message reads the first line
    // just when the check fails, and then there is one to read.
    EXPECT_TRUE(t.log->Lines().empty()) << t.log->Lines().front().text;

    // The object must exist, and each lookup below must find its component, since the results are
    // used without a null check.
    SceneObject& o = *t.world.Objects().Find("All");
    EXPECT_EQ(o.GetComponent<Canvas>()->sortingOrder, 3);
    EXPECT_EQ(o.GetComponent<Text>()->rect, (Rect{1, 2, 3, 4}));
    // The colour tags stay in the stored text as they were written.
    EXPECT_EQ(o.GetComponent<Text>()->text, "<color=#FF0>+5</color>");
    EXPECT_FALSE(o.GetComponent<Text>()->raycastTarget);
    // The file holds a name, but the field holds the font that was found under it. The same goes
    // for the sprite below.
    EXPECT_EQ(o.GetComponent<Text>()->font->name, "Roboto-Bold");
    EXPECT_EQ(o.GetComponent<Image>()->sprite->name, "coin");
    EXPECT_FLOAT_EQ(o.GetComponent<Image>()->fillAmount, 0.25f);
    // The scene gives three numbers for this colour, so its alpha falls back to 1.
    EXPECT_EQ(o.GetComponent<Image>()->color, (Color{1, 0, 0, 1}));
    EXPECT_FALSE(o.GetComponent<Button>()->interactable);
    EXPECT_TRUE(o.GetComponent<Toggle>()->isOn);
    EXPECT_FALSE(o.GetComponent<Toggle>()->interactable);
    auto* audio = o.GetComponent<AudioSource>();
    EXPECT_EQ(audio->clip, "engine");
    EXPECT_FLOAT_EQ(audio->pitch, 2);
    EXPECT_FLOAT_EQ(audio->volume, 0.5f);
    EXPECT_TRUE(audio->loop);
    EXPECT_TRUE(audio->mute);
    EXPECT_FLOAT_EQ(o.GetComponent<ParticleSystem>()->emissionRate, 40);
    EXPECT_FALSE(o.GetComponent<Renderer>()->enabled);
    EXPECT_FALSE(o.GetComponent<TrailRenderer>()->emitting);
    EXPECT_FLOAT_EQ(o.GetComponent<Animator>()->speed, 0.5f);
    EXPECT_TRUE(o.GetComponent<Collider>()->isTrigger);
    EXPECT_FALSE(o.GetComponent<Collider>()->enabled);
    auto* body = o.GetComponent<Rigidbody>();
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FLOAT_EQ(body->mass, 3);
    EXPECT_EQ(body->velocity, (Vector3{0, 0, 5}));
    // This colour is given with all four numbers, and black here is opaque.
    EXPECT_EQ(o.GetComponent<Camera>()->backgroundColor, Color::Black());
    EXPECT_EQ(o.GetComponent<TextMesh>()->text, "+100");
    // The alpha is the fourth number of the text's colour, not a field of its own in the scene
    // data.
    EXPECT_FLOAT_EQ(o.GetComponent<TextMesh>()->Alpha(), 0.5f);
}

TEST(EngineComponents, ASceneTextKeepsItsAlphaWithinZeroAndOne) {
    testing_support::TestWorld t;
    auto& text = t.world.CreateObject("Pop").AddComponent<TextMesh>();
    // Values outside the range are pulled to the nearer end: -0.25 becomes 0 and 3 becomes 1.
    text.SetAlpha(-0.25f);
    EXPECT_EQ(text.Alpha(), 0);
    text.SetAlpha(3);
    EXPECT_EQ(text.Alpha(), 1);
}

TEST(EngineComponents, ARigidBodyRecordsWhatPushesItUnlessKinematic) {
    testing_support::TestWorld t;
    auto& body = t.world.CreateObject("Prop").AddComponent<Rigidbody>();
    // A push on a kinematic body is dropped, not kept for later: once the flag is cleared, the
    // record starts with the first push made after it.
    body.isKinematic = true;
    body.AddForce({0, 1, 0});
    EXPECT_TRUE(body.applied.Empty());

    body.isKinematic = false;
    // Each call differs in kind, space or mode, so a mixed-up entry shows. The relative calls
    // record the vector as given, marked as the body's own space, rather than turning it to world
    // space.
    body.AddRelativeForce({0, 0, 9}, ForceMode::Impulse);
    body.AddTorque({1, 0, 0}, ForceMode::VelocityChange);
    body.AddRelativeTorque({0, 2, 0});
    ASSERT_EQ(body.applied.Count(), 3u);
    EXPECT_EQ(body.applied[0].value, (Vector3{0, 0, 9}));
    EXPECT_FALSE(body.applied[0].torque);
    EXPECT_EQ(body.applied[0].space, Space::Self);
    EXPECT_EQ(body.applied[0].mode, ForceMode::Impulse);
    EXPECT_TRUE(body.applied[1].torque);
    EXPECT_EQ(body.applied[1].space, Space::World);
    EXPECT_EQ(body.applied[1].mode, ForceMode::VelocityChange);
    EXPECT_EQ(body.applied[2].space, Space::Self);
    // The last call names no mode, so it gets the plain force mode.
    EXPECT_EQ(body.applied[2].mode, ForceMode::Force);
}

}  // namespace
