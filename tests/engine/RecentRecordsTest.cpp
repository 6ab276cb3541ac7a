/*
 * Checks a bounded list that keeps its newest entries while counting everything ever added, first
 * by itself and then inside components that note the calls made on them. The list is given its
 * limit with each Add; for the components the limit comes from the world's recordLimit option.
 */
#include "engine/Log.h"
#include "engine/RecentRecords.h"
#include "engine/SceneObject.h"
#include "engine/components/Animator.h"
#include "engine/components/AudioSource.h"
#include "engine/components/Rigidbody.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::RecentRecords;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<int> Kept(const RecentRecords<int>& records) {
    return {records.begin(), records.end()};
}

TEST(RecentRecordsTest, KeepsTheLatestOldestFirstAndCountsEverything) {
    RecentRecords<int> records;
    EXPECT_TRUE(records.Empty());
    // With a limit of 3, adding 4 drops 1 and adding 5 drops 2, so index 0 is then the oldest kept
    // entry, 3.
    for (int i = 1; i <= 5; ++i) records.Add(i, 3);
    EXPECT_THAT(Kept(records), ElementsAre(3, 4, 5));
    EXPECT_EQ(records.Count(), 3u);
    EXPECT_EQ(records.TotalCount(), 5u);
    EXPECT_EQ(records[0], 3);
    EXPECT_EQ(records.Latest(), 5);

    RecentRecords<int> none;
    // A limit of zero keeps nothing but still counts the addition.
    none.Add(1, 0);
    EXPECT_THAT(Kept(none), IsEmpty());
    EXPECT_EQ(none.TotalCount(), 1u);
}

// Each stand-in keeps as many of its latest calls as the world's option says.
TEST(RecentRecordsTest, StandInComponentsKeepTheWorldsRecordLimit) {
    engine::EngineOptions options;
    options.recordLimit = 2;
    engine::Engine world(options);
    world.Logs().SetConsoleLevel(spdlog::level::off);
    auto& object = world.CreateObject("Prop");
    auto& audio = object.AddComponent<engine::AudioSource>();
    auto& body = object.AddComponent<engine::Rigidbody>();
    auto& animator = object.AddComponent<engine::Animator>();
    for (int i = 0; i < 5; ++i) {
        audio.PlayOneShot("hit" + std::to_string(i));
        body.AddForce({0, static_cast<float>(i), 0});
        animator.SetInteger("pose", i);
    }
    EXPECT_EQ(audio.played.Count(), 2u);
    EXPECT_EQ(audio.played.TotalCount(), 5u);
    EXPECT_EQ(audio.played.Latest().clip, "hit4");
    EXPECT_EQ(body.applied.Count(), 2u);
    EXPECT_EQ(body.applied.TotalCount(), 5u);
    // The forces had y from 0 to 4 and the last two are kept, so index 0 holds the one with 3.
    EXPECT_EQ(body.applied[0].value, (engine::Vector3{0, 3, 0}));
    EXPECT_EQ(animator.parameterChanges.Count(), 2u);
    EXPECT_EQ(animator.parameterChanges.TotalCount(), 5u);
    // The parameter's value is held apart from the trimmed list of its changes.
    EXPECT_EQ(animator.GetInteger("pose"), 4);
}

}  // namespace
