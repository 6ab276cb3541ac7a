#include "apps/nearmiss/RemoteReport.h"

#include "apps/nearmiss/CommandWorld.h"
#include "game/shop/PackOrder.h"
#include "game/state/ProgressKeys.h"
#include "game/state/RaceRewardSchedule.h"
#include "game/state/RemoteConfig.h"
#include "game/state/RemoteKeysRead.h"
#include "game/state/SettingParse.h"
#include "game/state/TextSplit.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace cli {

namespace {

using nlohmann::json;
namespace keys = game::keys;

// The markers of an open answer that carries its settings as text.
constexpr std::string_view kOpenAnswerMembers[] = {
    "remote_config_json", "user_id", "ad_config",  "internal_config",
    "consent_required",   "hash",    "mirror_data"};

const char* kEmptyDocument = R"({"tag":"NO_TAG","data":{"keys":[],"values":[]}})";

std::string SyntaxError(const json::parse_error& e) {
    std::string what = e.what();
    // nlohmann's text reads "[json.exception.parse_error.101] parse error at line 1, column 9:
    // ...".
    std::size_t colon = what.find(": ");
    return "syntax error at byte " + std::to_string(e.byte) +
           (colon == std::string::npos ? "" : " (" + what.substr(colon + 2) + ")");
}

std::optional<json> ParseJson(std::string_view text, const std::string& what, std::string& error) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        error = what + " is not JSON: " + SyntaxError(e);
        return std::nullopt;
    }
}

bool IsOpenAnswer(const json& document) {
    if (document.contains("data")) return false;
    return std::any_of(std::begin(kOpenAnswerMembers), std::end(kOpenAnswerMembers),
                       [&](std::string_view member) { return document.contains(member); });
}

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
int EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = static_cast<int>(i);
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

json DefaultJson(const game::RemoteKeyRead& read) {
    return std::visit(
        [](auto value) -> json {
            if constexpr (std::is_same_v<decltype(value), std::monostate>)
                return nullptr;
            else
                return value;
        },
        read.defaultValue);
}

// The value the getter gives and whether it fell back to the default.
std::pair<json, bool> ReadAsTheGame(const game::RemoteKeyRead& read,
                                    const std::optional<std::string>& raw) {
    if (read.getter == game::RemoteGetter::Get) return {raw ? json(*raw) : json(), false};
    if (!raw) return {DefaultJson(read), false};
    std::optional<json> parsed;
    switch (read.getter) {
        case game::RemoteGetter::GetInt:
            if (auto v = VelmoraSDK::ParseSettingInt(*raw)) parsed = *v;
            break;
        case game::RemoteGetter::GetFloat:
            // Shown by its shortest text, not by the double it widens to.
            if (auto v = VelmoraSDK::ParseSettingFloat(*raw))
                parsed = std::stod(platform::Culture::Invariant().ToText(*v));
            break;
        case game::RemoteGetter::GetBool:
            if (auto v = VelmoraSDK::ParseSettingBool(*raw)) parsed = *v;
            break;
        case game::RemoteGetter::Get:
            break;
    }
    return parsed ? std::pair{*parsed, false} : std::pair{DefaultJson(read), true};
}

class Checker {
public:
    explicit Checker(RemoteReport& report) : report_(report) {}

    void Warn(std::optional<std::string> key, std::string message) {
        report_.warnings.push_back({std::move(key), std::move(message)});
    }

    // What the store's merge does with the lists: where it stops, which keys repeat.
    void CheckLists(const json& data) {
        auto list = [&](const char* name) {
            auto found = data.find(name);
            return found == data.end() || found->is_null() ? json::array() : *found;
        };
        json keyList = list("keys");
        json values = list("values");
        std::map<std::string, int> seen;
        for (std::size_t i = 0; i < keyList.size(); ++i) {
            if (!keyList[i].is_string()) {
                Warn(std::nullopt, "key " + std::to_string(i) +
                                       " is not a text: it and every key after it are not read");
                return;
            }
            std::string key = keyList[i].get<std::string>();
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
            if (++seen[key] == 2) Warn(key, "is listed more than once: the last value wins");
        }
        if (values.size() > keyList.size()) {
            Warn(std::nullopt,
                 "\"values\" has " + std::to_string(values.size() - keyList.size()) +
                     " more entries than \"keys\": they belong to no key and are not read");
        }
    }

    void CheckLevelSwitch(const KeyReport& entry) {
        if (entry.fallback || !entry.raw) return;
        int value = entry.value.get<int>();
        if (value != 0 && value != 1) {
            Warn(entry.key, "is " + std::to_string(value) +
                                ", neither 0 nor 1: legal, but it routes with table B and the "
                                "opening bound of table A");
        }
    }

    void CheckRaceRewards(const std::string& text, const platform::Culture& culture) {
        auto entries = game::SplitSchedule(text);
        const std::string key(keys::kRaceRewards);
        const int count = static_cast<int>(entries.size());
        if (count < game::kRungsPerLadder) {
            Warn(key, "has " + std::to_string(count) +
                          " entries, fewer than 10: no race is granted a reward");
        } else if (count % game::kRungsPerLadder != 0) {
            Warn(key, "has " + std::to_string(count) + " entries, not a multiple of 10: the last " +
                          std::to_string(count % game::kRungsPerLadder) + " belong to no ladder");
        }
        for (int i = 0; i < count; ++i) {
            const std::string& entry = entries[static_cast<std::size_t>(i)];
            const std::string where = "entry " + std::to_string(i);
            if (entry.empty()) {
                Warn(key, where + " is empty: a race on that rung is granted nothing");
            } else if (entry[0] != 'L' && entry[0] != 'M' && entry[0] != 'P') {
                Warn(key, where + " \"" + entry + "\" has the letter " + entry[0] +
                              ", not L, M or P: it grants nothing and keeps the layout's label");
            } else if (entry[0] != 'P' && !culture.ParseFloat(std::string_view(entry).substr(1))) {
                Warn(key, where + " \"" + entry +
                              "\": the amount does not parse, so nothing is granted");
            }
        }
    }

    void CheckPackOrder(const std::string& text, const platform::Culture& culture) {
        auto entries = game::SplitKeepingEmpty(text, '*');
        const std::string key(keys::kSkinPackReorder);
        const int count = static_cast<int>(entries.size());
        if (count > game::kPackOrderCapacity) {
            Warn(key, "has " + std::to_string(count) + " entries, more than the shop's " +
                          std::to_string(game::kPackOrderCapacity) + " positions");
        }
        for (int i = 0; i < count; ++i) {
            const std::string& entry = entries[static_cast<std::size_t>(i)];
            const std::string where = "entry " + std::to_string(i) + " \"" + entry + "\"";
            auto pack = culture.ParseInt(entry);
            if (!pack) {
                Warn(key, where +
                              " is not a decimal integer: the shop stops reading there and "
                              "relabels no pack");
            } else if (i >= 1 && (*pack < 1 || *pack >= game::kPackCount)) {
                Warn(key, where + " is not a pack number from 1 to 8");
            }
        }
    }

    void CheckUnreadKeys(const VelmoraSDK::RemoteConfig& store) {
        for (const auto& [key, value] : store.Variables()) {
            auto isRead = [&](const game::RemoteKeyRead& read) { return read.key == key; };
            if (std::any_of(game::kRemoteKeysRead.begin(), game::kRemoteKeysRead.end(), isRead))
                continue;
            for (const auto& read : game::kRemoteKeysRead) {
                bool caseOnly = Lower(key) == Lower(read.key);
                if (caseOnly || (key.size() >= 5 && EditDistance(key, read.key) <= 2)) {
                    Warn(key, "is not read by the game; did you mean \"" + std::string(read.key) +
                                  "\"?");
                    break;
                }
            }
        }
    }

private:
    RemoteReport& report_;
};

}  // namespace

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
    return {{"tag", tag}, {"keys", keysJson}, {"warnings", warningsJson}};
}

std::variant<RemoteReport, NotADocument> CheckRemoteDocument(std::string_view text) {
    std::string error;
    auto outer = ParseJson(text, "the file", error);
    if (!outer) return NotADocument{error};

    std::string documentText(text);
    json document = *outer;
    if (outer->is_object() && IsOpenAnswer(*outer)) {
        auto inner = outer->find("remote_config_json");
        if (inner == outer->end() || inner->is_null()) {
            documentText = kEmptyDocument;
        } else if (!inner->is_string()) {
            return NotADocument{"the open answer's \"remote_config_json\" is not a text"};
        } else {
            documentText = inner->get<std::string>();
        }
        auto parsed = ParseJson(documentText, "the open answer's \"remote_config_json\"", error);
        if (!parsed) return NotADocument{error};
        document = *parsed;
    }
    if (std::string problem = CheckStructure(document); !problem.empty())
        return NotADocument{problem};

    CommandWorld command;
    // The store's own failure lines would repeat what the report says.
    command.world.Logs().SetConsoleLevel(spdlog::level::off);
    auto& store = VelmoraSDK::RemoteConfig::GetInstance();
    store.Init(documentText);
    const platform::Culture& culture = *command.host.culture;

    RemoteReport report;
    report.tag = store.GetTag();
    Checker checker(report);
    checker.CheckLists(document["data"]);
    for (const auto& read : game::kRemoteKeysRead) {
        KeyReport entry{std::string(read.key),
                        std::string(game::GetterName(read.getter)),
                        DefaultJson(read),
                        store.Get(read.key),
                        nullptr,
                        false};
        std::tie(entry.value, entry.fallback) = ReadAsTheGame(read, entry.raw);
        if (entry.fallback) {
            checker.Warn(entry.key, "the text \"" + *entry.raw + "\" does not parse for " +
                                        entry.getter + ": the game uses the default " +
                                        entry.defaultValue.dump());
        }
        if (read.key == keys::kAbLevel) checker.CheckLevelSwitch(entry);
        if (read.key == keys::kRaceRewards && entry.raw)
            checker.CheckRaceRewards(*entry.raw, culture);
        if (read.key == keys::kSkinPackReorder && entry.raw)
            checker.CheckPackOrder(*entry.raw, culture);
        report.keys.push_back(std::move(entry));
    }
    checker.CheckUnreadKeys(store);
    return report;
}

}  // namespace cli
