/*
 * Examines a remote settings document and reports how the game would read it.
 * ExtractSettingsDocument finds the document, unwrapping an open answer where there is one, and
 * refuses a wrong structure. CheckRemoteDocument then loads the text into the RemoteConfig store
 * and lets Checker go through the raw lists, the settings the game reads and the keys it does not.
 * Checker writes into the report it refers to and caps the warnings per key, so its count of the
 * rest has to come last.
 */
#include "apps/nearmiss/RemoteReport.h"

#include "apps/nearmiss/CommandWorld.h"
#include "apps/nearmiss/JsonNumber.h"
#include "engine/ParseJson.h"
#include "engine/Quote.h"
#include "game/shop/PackOrder.h"
#include "game/state/DeviceCulture.h"
#include "game/state/RaceRewardSchedule.h"
#include "game/state/RemoteConfig.h"
#include "game/state/RemoteSettings.h"
#include "game/state/TextSplit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace cli {

namespace {

using nlohmann::json;
namespace remote = game::remote;
using engine::Quote;

// The markers of an open answer that carries its settings as text.
constexpr std::string_view kOpenAnswerMembers[] = {
    "remote_config_json", "user_id", "ad_config",  "internal_config",
    "consent_required",   "hash",    "mirror_data"};

// Used for an open answer without settings, so the later steps see a valid document with empty
// lists, not a failure.
const char* kEmptyDocument = R"({"tag":"NO_TAG","data":{"keys":[],"values":[]}})";

// Enough to see what is wrong with a key; the rest are only counted.
constexpr int kWarningsPerKey = 10;

// Keys this much apart from a key the game reads are taken for a typo of it.
constexpr std::size_t kTypoDistance = 2;

// A top-level "data" settles the matter even when a marker is there too: `{"hash":"x"}` is an open
// answer, `{"data":{},"hash":"x"}` is not.
bool IsOpenAnswer(const json& document) {
    if (document.contains("data")) return false;
    return std::any_of(std::begin(kOpenAnswerMembers), std::end(kOpenAnswerMembers),
                       [&](std::string_view member) { return document.contains(member); });
}

// Returns the first problem found, or an empty text. A missing or null "tag", "keys" or "values"
// passes, and the entries inside the lists are left to CheckLists. CheckRemoteDocument relies on
// "data" being an object from here on.
std::string CheckStructure(const json& document) {
    if (!document.is_object()) return "not a settings document: the text is not a JSON object";
    if (auto tag = document.find("tag");
        tag != document.end() && !tag->is_string() && !tag->is_null()) {
        return "not a settings document: \"tag\" is not a text";
    }
    auto data = document.find("data");
    if (data == document.end() || !data->is_object())
        return "not a settings document: it has no \"data\" object";
    for (const char* list : {"keys", "values"}) {
        if (auto found = data->find(list);
            found != data->end() && !found->is_array() && !found->is_null()) {
            return std::string("not a settings document: \"data.") + list + "\" is not a list";
        }
    }
    return {};
}

// Edit distance with adjacent swaps, for spotting misspelt keys.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // d[i][j] is the cost of turning the first i bytes of `a` into the first j bytes of `b`. The
    // extra row and column stand for the empty prefixes, whose cost is the other side's length.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two swapped neighbours cost one edit, where two substitutions would cost two: for
            // "ab" and "ba" the cell d[2][2] drops from 2 to d[0][0] + 1 = 1. The bounds on i and
            // j keep the indexes from going below zero.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // tolower takes the value of an unsigned char, and a byte of a UTF-8 character can be negative
    // as a char, hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The UTF-8 character a text starts with (the lead byte alone when it is not one).
std::string_view FirstCharacter(std::string_view text) {
    // front() needs a text that is not empty; CheckRaceRewards handles empty entries before it
    // calls this.
    const auto lead = static_cast<unsigned char>(text.front());
    // The lead byte gives the length: 0xC3 starts two bytes, 0xE2 three, 0xF0 four. substr
    // shortens the result when the text ends early.
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return text.substr(0, length);
}

// "1 entry" or "3 entries".
std::string Entries(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

// "3" or "3 to 5".
std::string Range(std::size_t first, std::size_t last) {
    return std::to_string(first) + (first == last ? "" : " to " + std::to_string(last));
}

// These overloads let Report turn a default or a value of each setting type into JSON. No default
// and no text both become null.
json JsonOf(game::NoDefault) { return nullptr; }
json JsonOf(int value) { return value; }
json JsonOf(bool value) { return value; }
json JsonOf(float value) { return JsonNumber(value); }
json JsonOf(const std::optional<std::string>& text) { return text ? json(*text) : json(); }

// Collects the warnings for one report, which must outlive it. The checks share one count per key,
// so the cap holds across all of them.
class Checker {
public:
    explicit Checker(RemoteReport& report) : report_(report) {}

    // Stores the first ten messages for a key and only counts the later ones: of 13, ten are kept
    // and CountTheRest adds "... and 3 more". Warnings without a key share one count.
    void Warn(const std::optional<std::string>& key, std::string message) {
        if (++counts_[key] <= kWarningsPerKey)
            report_.warnings.push_back({key, std::move(message)});
    }

    // The count of what Warn left out, one line per key.
    void CountTheRest() {
        for (const auto& [key, count] : counts_) {
            if (count > kWarningsPerKey) {
                // Appended directly, since Warn would count this line as one more over the cap and
                // drop it.
                report_.warnings.push_back(
                    {key, "... and " + std::to_string(count - kWarningsPerKey) + " more"});
            }
        }
    }

    // What the store's merge does with the lists: where it stops, which keys repeat.
    void CheckLists(const json& data) {
        // A missing or null list is treated as empty. The empty list is static so that the
        // reference the lambda returns stays valid.
        static const json kEmpty = json::array();
        auto list = [&](const char* name) -> const json& {
            auto found = data.find(name);
            return found == data.end() || found->is_null() ? kEmpty : *found;
        };
        const json& keyList = list("keys");
        const json& values = list("values");
        std::map<std::string_view, int> seen;
        // Walks both lists in step and returns at the first entry that stops the reading, so
        // repeats after that point are not reported, and neither are surplus values. A null value
        // does not stop it.
        for (std::size_t i = 0; i < keyList.size(); ++i) {
            if (!keyList[i].is_string()) {
                Warn(std::nullopt, "key " + std::to_string(i) +
                                       " is not a text: it and every key after it are not read");
                return;
            }
            const auto& key = keyList[i].get_ref<const std::string&>();
            if (i >= values.size()) {
                Warn(key,
                     "has no value (\"values\" is shorter than \"keys\"): it and every key after "
                     "it are not read");
                return;
            }
            if (!values[i].is_string() && !values[i].is_null()) {
                Warn(key, "its value is not a text: it and every key after it are not read");
                return;
            }
            // Testing for exactly 2 gives one warning even when a key is listed four times. The
            // map's views point into the document, which must not change during the walk.
            if (++seen[key] == 2) Warn(key, "is listed more than once: the last value wins");
        }
        // Reached only when the walk got through all the keys; with 3 keys and 5 values the
        // surplus is 2.
        if (values.size() > keyList.size()) {
            Warn(std::nullopt,
                 "\"values\" has " + std::to_string(values.size() - keyList.size()) +
                     " more entries than \"keys\": they belong to no key and are not read");
        }
    }

    template <class T>
    KeyReport Report(const game::RemoteSetting<T>& setting, const VelmoraSDK::RemoteConfig& store,
                     const platform::Culture& culture) {
        // `raw` is the store's text, if it has one, and `value` is what reading the setting
        // yields. `fallback` starts as false and is decided below.
        KeyReport entry{std::string(setting.key),     std::string(setting.Getter()),
                        JsonOf(setting.defaultValue), store.Get(setting.key),
                        JsonOf(setting.Read(store)),  false};
        // A setting without a default has nothing to fall back on, so this check is compiled only
        // for the other types.
        if constexpr (!std::is_same_v<T, game::NoDefault>) {
            // An absent text is no fallback; only a text that is there and fails to parse is.
            entry.fallback = entry.raw && !setting.Parse(*entry.raw, culture);
            if (entry.fallback) {
                std::string why = " does not parse for " + entry.getter;
                // A float can be refused because the text is no number or because the number is
                // not finite. Parsing the text again as a double tells the two apart for the
                // message.
                if constexpr (std::is_same_v<T, float>) {
                    auto number = platform::Culture::Invariant().ParseDouble(
                        *entry.raw, platform::NumberStyles::Any);
                    if (number && !std::isfinite(*number))
                        why = " is not a finite number, which " + entry.getter + " refuses";
                }
                Warn(entry.key, "the text " + Quote(*entry.raw) + why +
                                    ": the game uses the default " + entry.defaultValue.dump());
            }
        }
        return entry;
    }

    void CheckLevelSwitch(const KeyReport& entry) {
        // A fallback has been warned about in Report, and an absent key leaves nothing to judge.
        // Past this line the value came from the document, and get<int>() expects it to be a
        // number, so this is meant for kAbLevel's entry alone.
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
        auto entries = game::SplitSchedule(text);
        const std::string key(remote::kRaceRewards.key);
        const std::size_t count = entries.size();
        const std::size_t rungs = game::kRungsPerLadder;
        // With 7 entries the integer division 7 / 10 is 0 and the ladder is -1, so win count k
        // reads entry k - 10. Entry 0 is reached at k = 10 and entry 6 at k = 16, which are the
        // ranges the message prints.
        if (count < rungs) {
            Warn(key, "has " + Entries(count) +
                          ", fewer than 10: every level uses ladder -1, so the race won "
                          "after k wins gets entry k - 10: nothing for k = 0 to 9, " +
                          (count == 1 ? "entry " : "entries ") + Range(0, count - 1) +
                          " for k = " + Range(rungs, rungs + count - 1));
        } else if (count % rungs != 0) {
            // With 25 entries `past` is 5 and the last full ladder is 25 / 10 - 1 = 1, which
            // starts at entry 10. Entry 20 is then read only at ten wins on that ladder.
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
            // The first test that matches gives the entry its one warning. Emptiness comes first
            // because the others look at the first character, and an entry with P skips the test
            // of the amount.
            if (entry.empty()) {
                Warn(key, where + " is empty: a race on that rung is granted nothing");
            } else if (entry[0] != 'L' && entry[0] != 'M' && entry[0] != 'P') {
                // The test looks at one byte, but the message quotes the whole UTF-8 character, so
                // that an accented letter is not cut in half.
                Warn(key, where + " " + Quote(entry) + " has the letter " +
                              Quote(FirstCharacter(entry)) +
                              ", not L, M or P: it grants nothing and keeps the layout's label");
            } else if (entry[0] != 'P' && !game::RewardAmount(entry, culture)) {
                Warn(key, where + " " + Quote(entry) +
                              ": the amount is not a finite number, so nothing is granted");
            }
        }
    }

    void CheckPackOrder(const std::string& text, const platform::Culture& culture) {
        auto entries = game::SplitKeepingEmpty(text, '*');
        const std::string key(remote::kSkinPackReorder.key);
        const std::size_t count = entries.size();
        // Too many entries is only a warning; the entries are still checked one by one, those past
        // the capacity included.
        if (count > game::kPackOrderCapacity) {
            Warn(key, "has " + std::to_string(count) + " entries, more than the shop's " +
                          std::to_string(game::kPackOrderCapacity) + " positions");
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::string& entry = entries[i];
            const std::string where = "entry " + std::to_string(i) + " " + Quote(entry);
            auto pack = culture.ParseInt(entry);
            // The first entry that is no integer ends the check, just as it ends the shop's
            // reading. Warnings about earlier entries stay.
            if (!pack) {
                Warn(key, where +
                              " is not a decimal integer: the shop stops reading there and "
                              "relabels no pack");
                return;
            }
            // Position 0 has a rule of its own. For "3*1*12", entry 0 is warned about because it
            // is not 0, entry 1 passes, and entry 2 is outside 1 to 8.
            if (i == 0 && *pack != 0) {
                Warn(key, where +
                              " is not the starting pack 0: node 0 keeps the scene's pack, "
                              "but the shop passes pack " +
                              std::to_string(*pack) + " for it");
            } else if (i >= 1 && (*pack < 1 || *pack >= game::kPackCount)) {
                Warn(key, where + " is not a pack number from 1 to 8");
            }
        }
    }

    void CheckUnreadKeys(const VelmoraSDK::RemoteConfig& store) {
        // The settings differ in type, so the key is reached by visiting the variant.
        auto keyOf = [](const remote::AnySetting& any) {
            return std::visit([](const auto& setting) { return setting.key; }, any);
        };
        // Goes by the keys the store holds. An unread key that resembles no known one gets no
        // warning.
        for (const auto& [key, value] : store.Variables()) {
            auto isRead = [&](const remote::AnySetting& any) { return keyOf(any) == key; };
            if (std::any_of(remote::kAll.begin(), remote::kAll.end(), isRead)) continue;
            const std::string lower = Lower(key);
            for (const auto& any : remote::kAll) {
                const std::string_view read = keyOf(any);
                // Each insertion or deletion costs one, so the lengths alone can rule a typo out.
                const std::size_t apart =
                    key.size() > read.size() ? key.size() - read.size() : read.size() - key.size();
                // A difference in case alone counts as a typo whatever the length: RACE and race
                // are four edits apart and still match. Otherwise the key needs at least five
                // characters, since two edits can turn a very short key into an unrelated one.
                bool caseOnly = apart == 0 && lower == Lower(read);
                if (caseOnly || (key.size() >= 5 && apart <= kTypoDistance &&
                                 EditDistance(key, read) <= kTypoDistance)) {
                    Warn(key, "is not read by the game; did you mean " + Quote(read) + "?");
                    // One suggestion is enough: the first match in the order of kAll is taken,
                    // even if a later one is nearer.
                    break;
                }
            }
        }
    }

private:
    RemoteReport& report_;
    // An empty optional sorts before any text, so the count of warnings without a key comes first
    // among the "more" lines.
    std::map<std::optional<std::string>, int> counts_;
};

}  // namespace

nlohmann::json RemoteReport::ToJson() const {
    // Optional fields that are empty are written as null, so each entry has the same members.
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
    return {{"tag", tag}, {"keys", keysJson}, {"warnings", warningsJson}};
}

std::variant<SettingsDocument, NotADocument> ExtractSettingsDocument(std::string_view text) {
    engine::ParsedJson outer = engine::ParseJson(text);
    if (!outer.document) return NotADocument{"the file is not JSON: " + outer.error};
    // The text and its parsed form are kept together. For an open answer both are replaced by the
    // inner document's, so the store and the checks work on the same content.
    SettingsDocument settings{std::string(text), std::move(*outer.document)};
    if (settings.document.is_object() && IsOpenAnswer(settings.document)) {
        settings.inOpenAnswer = true;
        auto member = settings.document.find("remote_config_json");
        if (member == settings.document.end() || member->is_null()) {
            settings.text = kEmptyDocument;
        } else if (!member->is_string()) {
            return NotADocument{"the open answer's \"remote_config_json\" is not a text"};
        } else {
            settings.text = member->get<std::string>();
        }
        engine::ParsedJson inner = engine::ParseJson(settings.text);
        if (!inner.document) {
            return NotADocument{"the open answer's \"remote_config_json\" is not JSON: " +
                                inner.error};
        }
        // This destroys the object `member` points into, so the inner text had to be copied out
        // before.
        settings.document = std::move(*inner.document);
    }
    // Applies to a plain document and to an unwrapped one alike.
    if (std::string problem = CheckStructure(settings.document); !problem.empty())
        return NotADocument{problem};
    return settings;
}

std::variant<RemoteReport, NotADocument> CheckRemoteDocument(std::string_view text) {
    auto extracted = ExtractSettingsDocument(text);
    if (auto* failure = std::get_if<NotADocument>(&extracted)) return *failure;
    const SettingsDocument& settings = std::get<SettingsDocument>(extracted);
    // This and the next line refer into `extracted`, which lives to the end of the function.
    const std::string& documentText = settings.text;
    const json* document = &settings.document;

    CommandWorld command;
    // The store's own failure lines would repeat what the report says.
    command.world.Logs().SetConsoleLevel(spdlog::level::off);
    auto& store = VelmoraSDK::RemoteConfig::GetInstance();
    // The store does its own merge of the lists, so the values reported are those it really gives
    // for this text.
    store.Init(documentText);
    const platform::Culture& culture = game::DeviceCulture(command.world);

    RemoteReport report;
    report.tag = store.GetTag();
    Checker checker(report);
    // at() would throw without the member, but a document lacking "data" was refused during
    // extraction.
    checker.CheckLists(document->at("data"));
    // The report lists the settings in the order of kAll, whether or not the document has them.
    // The content checks below run only on a text that is there, since defaults need no warning.
    for (const auto& any : remote::kAll) {
        KeyReport entry = std::visit(
            [&](const auto& setting) { return checker.Report(setting, store, culture); }, any);
        if (entry.key == remote::kAbLevel.key) checker.CheckLevelSwitch(entry);
        if (entry.key == remote::kRaceRewards.key && entry.raw)
            checker.CheckRaceRewards(*entry.raw, culture);
        if (entry.key == remote::kSkinPackReorder.key && entry.raw)
            checker.CheckPackOrder(*entry.raw, culture);
        // Moved last, because the checks above still read the entry.
        report.keys.push_back(std::move(entry));
    }
    checker.CheckUnreadKeys(store);
    checker.CountTheRest();
    return report;
}

}  // namespace cli
