/*
 * Holds each remote setting in game::remote::kAll to one promise: reading it from the store gives
 * the same value as parsing the text by hand and falling back to the default. std::visit is needed
 * because the settings differ in the type of their default. The second test checks the getter name
 * that follows from that type.
 */
#include "support/GameWorld.h"
#include "support/RemoteDocument.h"

#include "game/state/DeviceCulture.h"
#include "game/state/RemoteSettings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using game::NoDefault;
using VelmoraSDK::RemoteConfig;

// `nearmiss remote` tells a fallback by the setting's Parse and shows its Read:
// for every setting the two must give what the call site gets.
TEST(RemoteSettingTest, ParseAndReadAgreeForEverySetting) {
    const std::string texts[] = {"1",    " 2 ",     "-3",  "2.5",      "1,5", "(2)",
                                 "True", " false ", "NaN", "Infinity", "",    "x"};
    for (const auto& any : game::remote::kAll) {
        std::visit(
            [&](const auto& setting) {
                using T = std::decay_t<decltype(setting.defaultValue)>;
                // A new world for each setting: the store is reached through GetInstance and is
                // shared by all passes, and the first Read must see no document yet.
                testing_support::GameWorld t;
                auto& store = RemoteConfig::GetInstance();
                const platform::Culture& culture = game::DeviceCulture(t.world);
                if constexpr (std::is_same_v<T, NoDefault>) {
                    EXPECT_EQ(setting.Read(store, culture), std::nullopt) << setting.key;
                } else {
                    EXPECT_EQ(setting.Read(store, culture), setting.defaultValue) << setting.key;
                }
                for (const std::string& text : texts) {
                    store.Init(
                        testing_support::RemoteDocument("A", {{std::string(setting.key), text}}));
                    // Without a default the raw text comes back untouched: " 2 " keeps its spaces,
                    // and "" counts as a value, not as nullopt.
                    if constexpr (std::is_same_v<T, NoDefault>) {
                        EXPECT_EQ(setting.Read(store, culture), text) << setting.key;
                    } else {
                        // A rejected text parses to nullopt, so value_or gives the default that
                        // Read must return too. A NaN result would fail here, as NaN never equals
                        // itself.
                        auto parsed = setting.Parse(text, culture);
                        EXPECT_EQ(setting.Read(store, culture),
                                  parsed.value_or(setting.defaultValue))
                            << setting.key << " \"" << text << "\"";
                    }
                }
            },
            any);
    }
}

TEST(RemoteSettingTest, TheGetterFollowsTheType) {
    std::set<std::string> getters;
    for (const auto& any : game::remote::kAll)
        std::visit([&](const auto& setting) { getters.insert(std::string(setting.Getter())); },
                   any);
    EXPECT_EQ(getters, (std::set<std::string>{"Get", "GetInt", "GetFloat", "GetBool"}));
    EXPECT_EQ(game::remote::kInterstitialInterval.Getter(), "GetFloat");
    EXPECT_EQ(game::remote::kRaceRewards.Getter(), "Get");
}

}  // namespace
