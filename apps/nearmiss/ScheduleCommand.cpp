/*
 * Shows which rung of the race reward ladder a level index and a win count select, and what that
 * rung grants. RunSchedule looks the rung up first, since both the ladder's entries and the grant
 * are derived from it, then prints everything as one JSON object or as text. The helpers above it
 * turn grants and labels into either form. AddScheduleCommand registers the subcommand and hands
 * the parsed options over.
 */
#include "apps/nearmiss/ScheduleCommand.h"

#include "apps/nearmiss/ArgumentChecks.h"
#include "apps/nearmiss/CommandWorld.h"
#include "game/state/RaceRewardSchedule.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <iomanip>
#include <limits>
#include <memory>

namespace cli {

namespace {

// Whole amounts become integers, so 5 prints as 5 and not 5.0, while 2.5 stays a float. The limit
// keeps the cast within the 64-bit range and leaves infinities as floats; NaN fails the first
// comparison.
nlohmann::json Number(float amount) {
    if (std::trunc(amount) == amount && std::fabs(amount) < 1e15f)
        return static_cast<std::int64_t>(amount);
    return amount;
}

nlohmann::json GrantJson(const std::optional<game::RaceGrant>& grant) {
    if (!grant) return nullptr;
    // A pack grant carries a pack number in place of an amount, so readers of the JSON must look
    // at the letter first.
    if (grant->letter == 'P') return {{"letter", "P"}, {"pack", grant->pack}};
    return {{"letter", std::string(1, grant->letter)}, {"amount", Number(grant->amount)}};
}

std::string GrantText(const std::optional<game::RaceGrant>& grant,
                      const platform::Culture& culture) {
    if (!grant) return "nothing";
    switch (grant->letter) {
        case 'L':
            return "+" + culture.ToText(grant->amount) + " to NonButtonStartLevel";
        case 'M':
            return "+" + culture.ToText(grant->amount) +
                   " to Money (after rounding it to two decimals)";
        default:
            return "car pack " + std::to_string(grant->pack) + ", unlocked and selected";
    }
}

// Line breaks in a label are shown as "\n" so that each rung keeps one line.
std::string OneLine(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

}  // namespace

int RunSchedule(const ScheduleOptions& options, std::ostream& out) {
    CommandWorld command;
    const std::string schedule = options.text.value_or(std::string(game::kBuiltInRaceRewards));
    const auto rung = game::LookupRung(schedule, options.wins, options.level);
    const auto ladder = game::LadderEntries(schedule, rung.ladder);
    const auto grant = game::GrantOf(rung, *command.host.culture, *command.world.Log("state"));

    if (options.json) {
        nlohmann::json labels = nlohmann::json::array();
        for (const auto& entry : ladder) {
            auto label = game::RungLabel(entry);
            // An entry without a label adds a null, which keeps this list parallel to the ladder's
            // entries.
            labels.push_back(label ? nlohmann::json(*label) : nlohmann::json());
        }
        out << nlohmann::json{{"ladder", rung.ladder},
                              {"rung_index", rung.rungIndex},
                              {"entry",
                               rung.entry ? nlohmann::json(*rung.entry) : nlohmann::json()},
                              {"labels", labels},
                              {"grant", GrantJson(grant)}}
                   .dump()
            << "\n";
        return 0;
    }

    out << "schedule: " << game::SplitSchedule(schedule).size() << " entries\n";
    out << "level index " << options.level << " with " << options.wins << " wins: ladder "
        << rung.ladder << ", rung " << rung.rungIndex << "\n";
    if (ladder.empty()) {
        out << "ladder " << rung.ladder << " does not exist in this schedule\n";
    } else {
        for (std::size_t i = 0; i < ladder.size(); ++i) {
            auto label = game::RungLabel(ladder[i]);
            // `i` counts within the ladder, while rungIndex counts through the whole schedule, so
            // the ladder's offset is added before the two are compared. On ladder 0 they are
            // equal.
            int index = rung.ladder * game::kRungsPerLadder + static_cast<int>(i);
            // std::left stays in force until changed, so std::right is restored for the next row's
            // number. The test for this race comes before the one for won rungs: with 2 wins,
            // rungs 0 and 1 read "won" unless one of them is the current race.
            out << std::setw(4) << index << "  " << std::left << std::setw(10) << ladder[i]
                << std::setw(16) << (label ? OneLine(*label) : "(layout label)") << std::right
                << (index == rung.rungIndex              ? "<- this race"
                    : static_cast<int>(i) < options.wins ? "won"
                                                         : "")
                << "\n";
        }
    }
    out << "entry: " << (rung.entry ? "\"" + *rung.entry + "\"" : "none (outside the schedule)")
        << "\n";
    out << "grants: " << GrantText(grant, *command.host.culture) << "\n";
    return 0;
}

void AddScheduleCommand(CLI::App& app, int& status, std::ostream& out) {
    // Shared with the callbacks, which run after this function has returned.
    auto options = std::make_shared<ScheduleOptions>();
    auto* command =
        app.add_subcommand("schedule", "show the race reward ladder a level and win count select");
    command->add_option_function<std::string>(
        "--text", [options](const std::string& text) { options->text = text; },
        "schedule text, entries separated by \"*\" (default: the built-in schedule)");
    command->add_option("--level", options->level, "level index (0-based)")
        ->check(WholeNumberIn(0, std::numeric_limits<int>::max()));
    command->add_option("--wins", options->wins, "races won since the last reset")
        ->check(WholeNumberIn(0, std::numeric_limits<int>::max()));
    command->add_flag("--json", options->json, "one JSON object");
    command->callback([options, &status, &out] { status = RunSchedule(*options, out); });
}

}  // namespace cli
