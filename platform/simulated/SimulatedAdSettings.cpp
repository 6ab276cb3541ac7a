/*
 * Maps the ad settings' JSON member names to struct fields and checks the values those fields
 * hold. The name tables drive both halves: Read finds a key in them and stores through the pointer
 * to member, and Problem walks the same tables to test the stored values. Read judges only a
 * value's JSON type, so a fillShare of 3 is stored without complaint and it is Problem that
 * reports it. In both, an empty string means success and other text is the reason for failure.
 */
#include "platform/simulated/SimulatedAdSettings.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace platform {

namespace {

struct Number {
    std::string_view name;
    double SimulatedAdSettings::*field;
};

struct Price {
    std::string_view name;
    std::optional<double> SimulatedAdSettings::*field;
};

// The table a field is in decides its check: these go through TimeProblem, those in kShares must
// lie in 0..1. Keep the array size equal to the entries, since a spare slot would hold a null
// member pointer that Problem then reads through.
constexpr std::array<Number, 7> kTimes = {{
    {"startDelay", &SimulatedAdSettings::startDelay},
    {"loadDelayMin", &SimulatedAdSettings::loadDelayMin},
    {"loadDelayMax", &SimulatedAdSettings::loadDelayMax},
    {"interstitialLength", &SimulatedAdSettings::interstitialLength},
    {"rewardedLength", &SimulatedAdSettings::rewardedLength},
    {"rewardedRetryDelay", &SimulatedAdSettings::rewardedRetryDelay},
    {"bannerRefreshInterval", &SimulatedAdSettings::bannerRefreshInterval},
}};

constexpr std::array<Number, 4> kShares = {{
    {"fillShare", &SimulatedAdSettings::fillShare},
    {"showFailShare", &SimulatedAdSettings::showFailShare},
    {"closedEarlyShare", &SimulatedAdSettings::closedEarlyShare},
    {"rewardAfterCloseShare", &SimulatedAdSettings::rewardAfterCloseShare},
}};

constexpr std::array<Price, 3> kPrices = {{
    {"interstitialRevenue", &SimulatedAdSettings::interstitialRevenue},
    {"rewardedRevenue", &SimulatedAdSettings::rewardedRevenue},
    {"bannerRevenue", &SimulatedAdSettings::bannerRevenue},
}};

constexpr std::string_view kNetworks = "adNetworks";

template <class Table>
auto Find(const Table& table, std::string_view name) {
    // A name that is absent gives the end of the table searched, so compare the result with that
    // same table's end().
    return std::find_if(table.begin(), table.end(), [&](const auto& m) { return m.name == name; });
}

// Every member's name, for the error that cannot quote an unknown one.
std::string MemberNames() {
    std::string names;
    auto add = [&](std::string_view name) {
        names += fmt::format("{}{}", names.empty() ? "" : ", ", name);
    };
    // These names must match the keys Read accepts; a new table or list has to be added in both
    // places.
    for (const Number& time : kTimes) add(time.name);
    for (const Number& share : kShares) add(share.name);
    for (const Price& price : kPrices) add(price.name);
    add(kNetworks);
    return names;
}

// Reads one member into `settings`; the reason when its value does not fit.
std::string Read(SimulatedAdSettings& settings, const std::string& key,
                 const nlohmann::json& value) {
    auto time = Find(kTimes, key);
    auto share = Find(kShares, key);
    if (time != kTimes.end() || share != kShares.end()) {
        if (!value.is_number()) return fmt::format("{} is not a number", key);
        // Both tables hold Number entries, so one assignment serves either. A JSON integer is
        // accepted too: 5 is stored as 5.0.
        settings.*(time != kTimes.end() ? time->field : share->field) = value.get<double>();
        return {};
    }
    if (auto price = Find(kPrices, key); price != kPrices.end()) {
        // Null differs from leaving the member out: null clears the price, while an omitted
        // bannerRevenue stays at 0.0008.
        if (value.is_null()) {
            settings.*(price->field) = std::nullopt;
        } else if (value.is_number()) {
            settings.*(price->field) = value.get<double>();
        } else {
            return fmt::format("{} is neither a number nor null", key);
        }
        return {};
    }
    if (key == kNetworks) {
        if (!value.is_array()) return fmt::format("{} is not a list of names", key);
        // Without the clear, the names read would be appended to the three defaults. A bad entry
        // returns midway, leaving the names before it in the list.
        settings.adNetworks.clear();
        for (const nlohmann::json& name : value) {
            if (!name.is_string()) return fmt::format("{} holds a value that is not a name", key);
            settings.adNetworks.push_back(name.get<std::string>());
        }
        return {};
    }
    return fmt::format("a member is none of the ad settings ({})", MemberNames());
}

}  // namespace

// Stops at the first problem, so a caller sees one reason at a time.
std::string SimulatedAdSettings::Problem() const {
    for (const Number& share : kShares) {
        const double value = this->*(share.field);
        // Written so that NaN fails too.
        if (!(value >= 0 && value <= 1))
            return fmt::format("{} is {}, not between 0 and 1", share.name, value);
    }
    for (const Number& time : kTimes) {
        if (std::string problem = TimeProblem(time.name, this->*(time.field)); !problem.empty())
            return problem;
    }
    // Equal bounds pass.
    if (loadDelayMin > loadDelayMax)
        return fmt::format("loadDelayMin ({}) is above loadDelayMax ({})", loadDelayMin,
                           loadDelayMax);
    for (const Price& price : kPrices) {
        const std::optional<double>& value = this->*(price.field);
        // No price is skipped and 0 is accepted. NaN fails the first test, but infinity passes it
        // and needs isfinite.
        if (value && (!(*value >= 0) || !std::isfinite(*value)))
            return fmt::format("{} is {}, not a revenue", price.name, *value);
    }
    if (adNetworks.empty()) return "adNetworks is empty";
    if (std::string problem = ListProblem(kNetworks, adNetworks.size()); !problem.empty())
        return problem;
    for (std::size_t i = 0; i < adNetworks.size(); ++i) {
        // The message identifies an entry by its index, such as adNetworks[1] for the second, and
        // not by its text.
        const std::string name = fmt::format("adNetworks[{}]", i);
        if (adNetworks[i].empty()) return name + " is empty";
        if (std::string problem = TextProblem(name, adNetworks[i]); !problem.empty())
            return problem;
    }
    return {};
}

LoadedAdSettings LoadSimulatedAdSettings(const std::filesystem::path& file) {
    return LoadSettingsFile<SimulatedAdSettings>(file, "ad settings", Read);
}

}  // namespace platform
