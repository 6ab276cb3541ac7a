/*
 * Reads a named player profile from a JSON file and checks it before anyone can play by it. One
 * table ties each JSON name to its field, and loading, range checks and writing back out all go
 * through it, so they agree on the names. LoadPlayerProfile stops at the first problem and returns
 * a message in place of a profile. Members the file leaves out keep the defaults of PlayerProfile.
 */
#include "sim/PlayerProfile.h"

#include "engine/ParseJson.h"
#include "engine/Quote.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <array>

namespace sim {

namespace {

// A row of the table: the pointer to member lets one loop read or write the field on any profile,
// and `chance` marks values that must lie between 0 and 1.
struct Member {
    std::string_view name;
    double PlayerProfile::*field;
    bool chance;
};

// The size must equal the number of rows: a spare slot would hold a null member pointer, which
// Values() would follow. A row marked false gets no range check from the table, so a new pause
// also needs its pair in Problem().
constexpr std::array<Member, 20> kMembers = {{
    {"levelFailChance", &PlayerProfile::levelFailChance, true},
    {"raceLossChance", &PlayerProfile::raceLossChance, true},
    {"videoChance", &PlayerProfile::videoChance, true},
    {"upgradeVideoChance", &PlayerProfile::upgradeVideoChance, true},
    {"cashVideoChance", &PlayerProfile::cashVideoChance, true},
    {"offerVideoChance", &PlayerProfile::offerVideoChance, true},
    {"noAdsChance", &PlayerProfile::noAdsChance, true},
    {"purchaseCancelChance", &PlayerProfile::purchaseCancelChance, true},
    {"shopChance", &PlayerProfile::shopChance, true},
    {"packClaimChance", &PlayerProfile::packClaimChance, true},
    {"packSelectChance", &PlayerProfile::packSelectChance, true},
    {"pushGrantChance", &PlayerProfile::pushGrantChance, true},
    {"leaveChance", &PlayerProfile::leaveChance, true},
    {"awayMin", &PlayerProfile::awayMin, false},
    {"awayMax", &PlayerProfile::awayMax, false},
    {"notificationReturnChance", &PlayerProfile::notificationReturnChance, true},
    {"startPauseMin", &PlayerProfile::startPauseMin, false},
    {"startPauseMax", &PlayerProfile::startPauseMax, false},
    {"buttonPauseMin", &PlayerProfile::buttonPauseMin, false},
    {"buttonPauseMax", &PlayerProfile::buttonPauseMax, false},
}};

// Written so that NaN fails too.
std::string ChanceProblem(std::string_view name, double value) {
    if (value >= 0 && value <= 1) return {};
    return fmt::format("{} is {}, not between 0 and 1", name, value);
}

// The negated comparisons turn NaN away as well as negatives. Equal bounds pass and give a fixed
// pause, while 0.8 with 0.5 is reported as a minimum above its maximum.
std::string PauseProblem(std::string_view min, double minValue, std::string_view max,
                         double maxValue) {
    if (!(minValue >= 0)) return fmt::format("{} is {}, not a pause", min, minValue);
    if (!(maxValue >= 0)) return fmt::format("{} is {}, not a pause", max, maxValue);
    if (minValue > maxValue)
        return fmt::format("{} ({}) is above {} ({})", min, minValue, max, maxValue);
    return {};
}

LoadedProfile Failure(const std::filesystem::path& file, std::string_view problem) {
    return {std::nullopt, fmt::format("{}: {}", engine::Quote(file.string()), problem)};
}

}  // namespace

// Returns the first problem found, chances before pauses, or an empty string when the values can
// be used.
std::string PlayerProfile::Problem() const {
    for (const Member& member : kMembers) {
        if (!member.chance) continue;
        if (std::string problem = ChanceProblem(member.name, this->*member.field); !problem.empty())
            return problem;
    }
    for (const std::string& problem :
         {PauseProblem("awayMin", awayMin, "awayMax", awayMax),
          PauseProblem("startPauseMin", startPauseMin, "startPauseMax", startPauseMax),
          PauseProblem("buttonPauseMin", buttonPauseMin, "buttonPauseMax", buttonPauseMax)}) {
        if (!problem.empty()) return problem;
    }
    return {};
}

// The profile's own name is not in the table and so is not among the values.
nlohmann::json PlayerProfile::Values() const {
    nlohmann::json values = nlohmann::json::object();
    for (const Member& member : kMembers) values[std::string(member.name)] = this->*member.field;
    return values;
}

LoadedProfile LoadPlayerProfile(const std::filesystem::path& file, std::string_view name) {
    engine::ParsedJson parsed = engine::ParseJsonFile(file);
    if (!parsed.document) return {std::nullopt, parsed.error};
    const nlohmann::json& profiles = *parsed.document;
    if (!profiles.is_object()) return Failure(file, "not an object of named profiles");
    const auto entry = profiles.find(name);
    if (entry == profiles.end()) {
        // Lists the profiles the file does have, so that a mistyped name can be put right from the
        // message alone.
        std::string known;
        for (const auto& [key, value] : profiles.items())
            known += (known.empty() ? "" : ", ") + engine::Quote(key);
        return Failure(file, fmt::format("no profile {}; known: {}", engine::Quote(name),
                                         known.empty() ? "none" : known));
    }
    const std::string label = "profile " + engine::Quote(name);
    if (!entry->is_object()) return Failure(file, label + " is not an object");
    PlayerProfile profile;
    profile.name = std::string(name);
    for (const auto& item : entry->items()) {
        const std::string& key = item.key();
        const auto& value = item.value();
        const auto* member = std::find_if(kMembers.begin(), kMembers.end(),
                                          [&](const Member& m) { return m.name == key; });
        // An unknown key is an error, since a misspelt member would otherwise leave its default in
        // force unnoticed.
        if (member == kMembers.end())
            return Failure(file, fmt::format("{}: unknown member {}", label, engine::Quote(key)));
        if (!value.is_number())
            return Failure(file, fmt::format("{}: {} is not a number", label, key));
        profile.*(member->field) = value.get<double>();
    }
    // Checked only after all members are read, because a pair is judged together whatever the
    // order in the file. A minimum given alone is held against the default maximum.
    if (std::string problem = profile.Problem(); !problem.empty())
        return Failure(file, label + ": " + problem);
    return {std::move(profile), {}};
}

}  // namespace sim
