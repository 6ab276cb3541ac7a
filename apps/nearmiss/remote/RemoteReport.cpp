/*
 * Works out what the game would make of a remote settings document. CheckRemoteDocument extracts
 * the settings into a store, then reads each known setting through the game's own getter, with the
 * device's culture, into one KeyReport per setting. A Checker gathers the warnings along the way,
 * from the merge, from the values and from keys the game does not read, and writes them into the
 * same report. It limits how many are listed per key, so the count of those left out has to be
 * added last. ToJson turns the finished report into the command's JSON form.
 */
#include "apps/nearmiss/remote/RemoteReport.h"

#include "apps/nearmiss/common/CommandWorld.h"
#include "apps/nearmiss/common/Counted.h"
#include "apps/nearmiss/common/JsonNumber.h"
#include "apps/nearmiss/common/NearestName.h"
#include "engine/ObjectStore.h"
#include "engine/ParseJson.h"
#include "engine/Quote.h"
#include "engine/SceneManager.h"
#include "game/shop/PackOrder.h"
#include "game/shop/ShopUIController.h"
#include "game/state/DeviceCulture.h"
#include "game/state/RaceRewardSchedule.h"
#include "game/state/RemoteSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

namespace cli {

namespace {

using nlohmann::json;
namespace remote = game::remote;
using engine::Quote;

// Enough to see what is wrong with a key; the rest are only counted.
constexpr int kWarningsPerKey = 10;

// The build list's name of the shop scene.
constexpr std::string_view kShopScene = "Shop";

// Keys this much apart from a key the game reads are taken for a typo of it.
constexpr std::size_t kTypoDistance = 2;

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can take for bytes above 0x7F.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The UTF-8 character a text starts with (the lead byte alone when it is not one).
std::string_view FirstCharacter(std::string_view text) {
    // The text must not be empty. The lead byte tells the length, so 0xC3 gives two bytes; substr
    // stops at the end when the text is cut short.
    const auto lead = static_cast<unsigned char>(text.front());
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return text.substr(0, length);
}

std::string Entries(std::size_t count) {
    return Counted(static_cast<long long>(count), "entry", "entries");
}

// "3" or "3 to 5".
std::string Range(std::size_t first, std::size_t last) {
    return std::to_string(first) + (first == last ? "" : " to " + std::to_string(last));
}

// One overload for each type a setting can have, so that Report can be written once for all of
// them. A setting without a default, and a text that is absent, both become null.
json JsonOf(game::NoDefault) { return nullptr; }
json JsonOf(int value) { return value; }
json JsonOf(bool value) { return value; }
json JsonOf(float value) { return JsonNumber(value); }
json JsonOf(const std::optional<std::string>& text) { return text ? json(*text) : json(); }

// Collects the warnings of one check in the report it is given, which must outlive it. The checks
// can run in any order, but CountTheRest has to come after all of them.
class Checker {
public:
    explicit Checker(RemoteReport& report) : report_(report) {}

    void Warn(const std::optional<std::string>& key, std::string message) {
        // Counting goes on past the limit so that CountTheRest can name the remainder: 13 warnings
        // on one key give 10 lines and "... and 3 more". Warnings on the document as a whole have
        // no key and share one count.
        if (++counts_[key] <= kWarningsPerKey)
            report_.warnings.push_back({key, std::move(message)});
    }

    // The count of what Warn left out, one line per key.
    void CountTheRest() {
        for (const auto& [key, count] : counts_) {
            if (count > kWarningsPerKey) {
                // Added directly, not through Warn, which would count this line too and drop it as
                // past the limit.
                report_.warnings.push_back(
                    {key, "... and " + std::to_string(count - kWarningsPerKey) + " more"});
            }
        }
    }

    // What the store's merge did: a tag it ignores, the keys that repeat, the
    // pair it stopped at, the values no key reads.
    void CheckMerge(const VelmoraSDK::RemoteMerge& merge) {
        using VelmoraSDK::RemoteMerge;
        if (merge.refusedTagBytes) {
            Warn(std::nullopt, "\"tag\" has " + std::to_string(*merge.refusedTagBytes) +
                                   " bytes, more than " +
                                   std::to_string(VelmoraSDK::kMaxUserTagBytes) +
                                   ": the game ignores it and tags its records \"NO_TAG\"");
        }
        // Keeps a key listed three times from being warned of twice. The views point into
        // merge.stored, which outlives the set.
        std::set<std::string_view> repeated;
        for (const auto& entry : merge.stored) {
            if (entry.outcome == RemoteMerge::Outcome::Repeated &&
                repeated.insert(entry.key).second)
                Warn(entry.key, "is listed more than once: the last value wins");
        }
        const std::string notRead = ": it and every key after it are not read";
        const std::string at = "key " + std::to_string(merge.at) + " ";
        if (merge.stop == RemoteMerge::Stop::KeyNotText) {
            Warn(std::nullopt, at + "is not a text" + notRead);
        } else if (merge.stop == RemoteMerge::Stop::NoValue) {
            // With the key known, the warning carries it; otherwise the message opens with the
            // position, so the place can still be found.
            Warn(merge.atKey, (merge.atKey ? "" : at) +
                                  "has no value (\"values\" is shorter than \"keys\")" + notRead);
        } else if (merge.stop == RemoteMerge::Stop::ValueNotText) {
            Warn(merge.atKey, "its value is not a text" + notRead);
        }
        if (const std::size_t unpaired = merge.UnpairedValues()) {
            Warn(std::nullopt, "\"values\" has " + std::to_string(unpaired) +
                                   " more entries than \"keys\": they belong to no key and are "
                                   "not read");
        }
    }

    // Reads one setting as the game does and records both the stored text and the value that comes
    // of it. The setting's type decides at compile time which of the checks apply.
    template <class T>
    KeyReport Report(const game::RemoteSetting<T>& setting, const VelmoraSDK::RemoteConfig& store,
                     const platform::Culture& culture) {
        KeyReport entry{std::string(setting.key),
                        std::string(setting.Getter()),
                        JsonOf(setting.defaultValue),
                        store.Get(setting.key),
                        JsonOf(setting.Read(store, culture)),
                        false};
        // A setting without a default has nothing to fall back on, so its fallback stays false.
        if constexpr (!std::is_same_v<T, game::NoDefault>) {
            // An absent key also yields the default, but that is no fallback and earns no warning;
            // only a text that is there and fails to parse does.
            entry.fallback = entry.raw && !setting.Parse(*entry.raw, culture);
            if (entry.fallback) {
                std::string why = " does not parse for " + entry.getter;
                if constexpr (std::is_same_v<T, float>) {
                    // Parsed a second time merely to word the warning: a text that is a number but
                    // infinite or NaN was refused for its value, not for its form.
                    auto number = platform::Culture::Invariant().ParseDouble(
                        *entry.raw, platform::NumberStyles::Any);
                    if (number && !std::isfinite(*number))
                        why = " is not a finite number, which " + entry.getter + " refuses";
                }
                Warn(entry.key, "the text " + Quote(*entry.raw) + why +
                                    ": the game uses the default " + entry.defaultValue.dump());
            }
            if constexpr (std::is_same_v<T, float>) {
                // "1,000" fails the whole-number getter, but the number getter takes the
                // comma for a group separator: "3,5" is 35.
                if (!entry.fallback && entry.raw && entry.raw->find(',') != std::string::npos) {
                    Warn(entry.key, "the text " + Quote(*entry.raw) + " reads as " +
                                        entry.value.dump() +
                                        ": a comma separates thousands there, and a decimal "
                                        "point is written \".\"");
                }
            }
        }
        return entry;
    }

    void CheckLevelSwitch(const KeyReport& entry) {
        // An absent or unparsable text leaves the default in place, so there is no chosen value to
        // judge.
        if (entry.fallback || !entry.raw) return;
        int value = entry.value.get<int>();
        if (value != 0 && value != 1) {
            Warn(entry.key, "is " + std::to_string(value) +
                                ", neither 0 nor 1: legal, but it routes with table B and the "
                                "opening bound of table A");
        }
    }

    // What LookupRung makes of the schedule: the ladder is min(E / 10 - 1, level / 100)
    // and the rung index the win count plus ten times the ladder.
    void CheckRaceRewards(const std::string& text, const platform::Culture& culture) {
        const std::string key(remote::kRaceRewards.key);
        // A different text coming back means the game replaces this one with its built-in
        // schedule. The entries below would then not be the ones granted, so the check ends here.
        if (game::ChooseSchedule(text) != text) {
            Warn(key,
                 "is empty: races grant from, and the results screen shows, the built-in "
                 "schedule");
            return;
        }
        auto entries = game::SplitSchedule(text);
        const std::size_t count = entries.size();
        const std::size_t rungs = game::kRungsPerLadder;
        // With 7 entries the ladder is 7 / 10 - 1 = -1 at every level, so the rung index is k -
        // 10. It is negative up to k = 9, and entries 0 to 6 go to k = 10 to 16.
        if (count < rungs) {
            Warn(key, "has " + Entries(count) +
                          ", fewer than 10: every level uses ladder -1, so the race won "
                          "after k wins gets entry k - 10: nothing for k = 0 to 9, " +
                          (count == 1 ? "entry " : "entries ") + Range(0, count - 1) +
                          " for k = " + Range(rungs, rungs + count - 1));
        } else if (count % rungs != 0) {
            // With 25 entries the last full ladder is 25 / 10 - 1 = 1, covering entries 10 to 19.
            // The 5 past it, 20 to 24, are reached from that ladder with 10 to 14 wins, as the
            // index is k + 10.
            const std::size_t past = count % rungs;
            Warn(key, "has " + Entries(count) + ", not a multiple of 10: the last " +
                          Entries(past) + (past == 1 ? " lies" : " lie") +
                          " past the last full ladder (ladder " +
                          std::to_string(count / rungs - 1) +
                          ") and are granted only to races won after 10 or more wins");
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::string& entry = entries[i];
            const std::string where = "entry " + std::to_string(i);
            // Emptiness is tested first because the later branches look at the first character.
            // The letter is quoted as a whole UTF-8 character, so the message does not cut one in
            // half. Entries with P are not checked for an amount.
            if (entry.empty()) {
                Warn(key, where + " is empty: a race on that rung is granted nothing");
            } else if (entry[0] != 'L' && entry[0] != 'M' && entry[0] != 'P') {
                Warn(key, where + " " + Quote(entry) + " has the letter " +
                              Quote(FirstCharacter(entry)) +
                              ", not L, M or P: it grants nothing and keeps the layout's label");
            } else if (entry[0] != 'P' && !game::RewardAmount(entry, culture)) {
                Warn(key, where + " " + Quote(entry) +
                              ": the amount is not a finite number, so nothing is granted");
            }
        }
    }

    // The shop's own reading of the text, with the nodes of the game's shop
    // scene when it has one.
    void CheckPackOrder(const std::string& text, const platform::Culture& culture,
                        std::optional<std::size_t> nodes) {
        const std::string key(remote::kSkinPackReorder.key);
        const game::PackOrder order = game::ReadPackOrder(text, culture, nodes);
        for (const std::string& problem : order.problems) Warn(key, problem);
        // Positions count from zero: 3 entries for 5 nodes leave positions 3 to 4 with their
        // scene's packs. Without a known node count there is nothing to compare with.
        if (nodes && order.entries < *nodes) {
            const bool one = *nodes - order.entries == 1;
            Warn(key, "has " + Entries(order.entries) + ", fewer than the shop's " +
                          std::to_string(*nodes) + " nodes: " + (one ? "position " : "positions ") +
                          Range(order.entries, *nodes - 1) +
                          (one ? " keeps its scene's pack" : " keep their scene's packs"));
        }
    }

    // Warns of a stored key only when it resembles one the game reads; a key unlike all of them
    // passes without a word.
    void CheckUnreadKeys(const VelmoraSDK::RemoteConfig& store) {
        // The settings differ in type, so their keys are reached through a visit of the variant.
        auto keyOf = [](const remote::AnySetting& any) {
            return std::visit([](const auto& setting) { return setting.key; }, any);
        };
        for (const auto& variable : store.Variables()) {
            const std::string& key = variable.first;
            auto isRead = [&](const remote::AnySetting& any) { return keyOf(any) == key; };
            if (std::any_of(remote::kAll.begin(), remote::kAll.end(), isRead)) continue;
            const std::string lower = Lower(key);
            for (const auto& any : remote::kAll) {
                const std::string_view read = keyOf(any);
                // Each insertion or deletion costs one, so the lengths alone can rule a typo out.
                const std::size_t apart =
                    key.size() > read.size() ? key.size() - read.size() : read.size() - key.size();
                bool caseOnly = apart == 0 && lower == Lower(read);
                // A difference in case alone counts at any length. Other slips need a key of at
                // least 5 characters, since two edits would already change half of a 4-letter key.
                // The cheap comparison of lengths comes before the edit distance.
                if (caseOnly || (key.size() >= 5 && apart <= kTypoDistance &&
                                 EditDistance(key, read) <= kTypoDistance)) {
                    Warn(key, "is not read by the game; did you mean " + Quote(read) + "?");
                    // The first match in the order of kAll is the one suggested, so a key gets at
                    // most one suggestion.
                    break;
                }
            }
        }
    }

private:
    RemoteReport& report_;
    // Holds the number of warnings raised for each key, including those past the limit.
    std::map<std::optional<std::string>, int> counts_;
};

// How many nodes the game's shop scene gives its controller; none when the
// build has no shop.
std::optional<std::size_t> ShopNodeCount(CommandWorld& command) {
    auto& scenes = command.world.Scenes();
    if (!scenes.LoadBuildList(ContentDir() / "build.json") || scenes.IndexOf(kShopScene) < 0)
        return std::nullopt;
    // This loads the shop into the command's own world. The step passes no game time, and the
    // controller is looked up only after it.
    scenes.LoadScene(kShopScene);
    command.world.Step(0);
    const auto* shop = command.world.Objects().FindObjectOfType<game::ShopUIController>();
    // A shop scene without a controller is treated like a build without a shop: the node count is
    // unknown, not zero.
    if (!shop) return std::nullopt;
    return shop->nodes.size();
}

}  // namespace

// An absent raw text is written as null, so it stays distinct from an empty one. The strings are
// passed on as they are, so whoever dumps the result must allow for invalid UTF-8.
nlohmann::json RemoteReport::ToJson() const {
    json keysJson = json::array();
    for (const auto& k : keys) {
        keysJson.push_back({{"key", k.key},
                            {"getter", k.getter},
                            {"default", k.defaultValue},
                            {"raw", k.raw ? json(*k.raw) : json()},
                            {"value", k.value},
                            {"fallback", k.fallback}});
    }
    json warningsJson = json::array();
    for (const auto& w : warnings) {
        warningsJson.push_back({{"key", w.key ? json(*w.key) : json()}, {"message", w.message}});
    }
    json document = {{"tag", tag}, {"keys", keysJson}, {"warnings", warningsJson}};
    // Present only for a document in plain form; unlike "raw", the member is left out rather than
    // set to null.
    if (wrapped) document["wrapped"] = *wrapped;
    return document;
}

// Returns the extraction's failure unchanged, or a report with one entry for each setting in kAll,
// in that order, whether or not the document holds it.
std::variant<RemoteReport, NotADocument> CheckRemoteDocument(std::string_view text) {
    auto extracted = ExtractSettingsDocument(text);
    if (auto* failure = std::get_if<NotADocument>(&extracted)) return *failure;
    // The settings and the store are references into `extracted`, which therefore has to live
    // until the checks are done.
    const SettingsDocument& settings = std::get<SettingsDocument>(extracted);
    const VelmoraSDK::RemoteConfig& store = settings.store;
    // The culture of the device the program plays on.
    CommandWorld command;
    const platform::Culture& culture = game::DeviceCulture(command.world);

    RemoteReport report;
    report.tag = store.GetTag();
    if (settings.plainForm) report.wrapped = settings.text;
    Checker checker(report);
    checker.CheckMerge(settings.merge);
    for (const auto& any : remote::kAll) {
        KeyReport entry = std::visit(
            [&](const auto& setting) { return checker.Report(setting, store, culture); }, any);
        // The checks particular to one key look at the entry before it is moved into the report.
        // Those on the schedule and the pack order need a stored text and are skipped for an
        // absent key.
        if (entry.key == remote::kAbLevel.key) checker.CheckLevelSwitch(entry);
        if (entry.key == remote::kRaceRewards.key && entry.raw)
            checker.CheckRaceRewards(*entry.raw, culture);
        // The shop scene is loaded only here, so a document without a pack order does not pay for
        // it.
        if (entry.key == remote::kSkinPackReorder.key && entry.raw)
            checker.CheckPackOrder(*entry.raw, culture, ShopNodeCount(command));
        report.keys.push_back(std::move(entry));
    }
    checker.CheckUnreadKeys(store);
    // Must stay the last check, as a warning raised after it would be missing from the remainder.
    checker.CountTheRest();
    return report;
}

}  // namespace cli
