/*
 * Checks that the in-memory preference store gives the caller's default for a key that is missing
 * or holds the other kind of value, and that keys differ by case.
 */
#include <gtest/gtest.h>

#include "platform/simulated/MemoryPreferenceStore.h"

namespace platform {
namespace {

TEST(MemoryPreferenceStoreTest, MissingKeysReadAsTheCallersDefault) {
    MemoryPreferenceStore store;
    EXPECT_EQ(store.GetInt("cLevel"), 0);
    EXPECT_EQ(store.GetInt("cLevel", 3), 3);
    EXPECT_EQ(store.GetString("PrefKeyRestorePurchaseKeys"), "");
    EXPECT_EQ(store.GetString("PrefKeyRestorePurchaseKeys", "x"), "x");
    EXPECT_FALSE(store.HasKey("cLevel"));
}

TEST(MemoryPreferenceStoreTest, KeysAreCaseSensitiveAndHoldOneKind) {
    MemoryPreferenceStore store;
    store.SetInt("rewardPack1", 1);
    EXPECT_EQ(store.GetInt("rewardPack1"), 1);
    EXPECT_FALSE(store.HasKey("RewardPack1"));

    // The text replaces the number under the same key, so GetInt falls back to its default; the
    // reverse follows below.
    store.SetString("rewardPack1", "text");
    EXPECT_EQ(store.GetInt("rewardPack1", -1), -1);
    EXPECT_EQ(store.GetString("rewardPack1"), "text");
    store.SetInt("rewardPack1", 2);
    EXPECT_EQ(store.GetString("rewardPack1", "none"), "none");

    store.DeleteKey("rewardPack1");
    EXPECT_FALSE(store.HasKey("rewardPack1"));
    EXPECT_EQ(store.GetInt("rewardPack1"), 0);
}

}  // namespace
}  // namespace platform
