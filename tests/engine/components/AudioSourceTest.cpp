/*
 * Checks which sounds an audio source records as started, with the values they were heard at, and
 * when it counts as playing. The tests set the source's fields, call its play methods and read
 * back its record, its playing state or the world's log.
 */
#include "engine/SceneObject.h"
#include "engine/components/AudioSource.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using engine::AudioSource;

struct AudioSourceTest : ::testing::Test {
    testing_support::TestWorld t;
    AudioSource& source = t.world.CreateObject("Car").AddComponent<AudioSource>();
};

TEST_F(AudioSourceTest, EverySoundThatStartsIsRecordedAsHeard) {
    source.clip = "engine";
    source.pitch = 1.5f;
    source.volume = 0.8f;
    // Moves the world's clock to 0.25, the time the first sound must carry.
    t.world.Step(0.25f);
    source.Play();
    // A one-shot's own volume is scaled by the source's: 0.5 * 0.8 = 0.4.
    source.PlayOneShot("coin", 0.5f);
    source.mute = true;
    // A muted sound is still recorded, at volume 0, so the count reaches three.
    source.PlayOneShot("crash");

    ASSERT_EQ(source.played.Count(), 3u);
    const auto& engineSound = source.played[0];
    EXPECT_EQ(engineSound.clip, "engine");
    EXPECT_FLOAT_EQ(engineSound.pitch, 1.5f);
    EXPECT_FLOAT_EQ(engineSound.volume, 0.8f);
    EXPECT_FALSE(engineSound.oneShot);
    EXPECT_DOUBLE_EQ(engineSound.time, 0.25);
    EXPECT_EQ(source.played[1].clip, "coin");
    EXPECT_TRUE(source.played[1].oneShot);
    EXPECT_FLOAT_EQ(source.played[1].volume, 0.4f);
    EXPECT_FLOAT_EQ(source.played[2].volume, 0.0f);  // muted
}

TEST_F(AudioSourceTest, PlaysUntilStoppedOrSwitchedOff) {
    source.clip = "engine";
    EXPECT_FALSE(source.IsPlaying());
    source.PlayOneShot("coin");
    EXPECT_FALSE(source.IsPlaying());  // a one-shot is not the source's clip
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    source.Owner().SetActive(false);
    EXPECT_FALSE(source.IsPlaying());
    source.Owner().SetActive(true);
    // Switched on again first, so that the stop is tested on an active object.
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, NothingPlaysWithoutAClipOrWhileDisabled) {
    source.Play();
    EXPECT_TRUE(t.log->Contains("AudioSource on \"Car\" has no clip to play"));
    source.clip = "engine";
    source.enabled = false;
    source.Play();
    source.PlayOneShot("coin");
    // One refusal for each of the two play calls made while disabled. The earlier message about
    // the missing clip is worded differently and does not count.
    EXPECT_EQ(t.log->Count("cannot play"), 2);
    EXPECT_TRUE(source.played.Empty());
    EXPECT_FALSE(source.IsPlaying());
}

}  // namespace
