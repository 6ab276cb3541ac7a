/*
 * Shows what a race won at a given level index and win count would grant, together with the ladder
 * of entries around it. RunSchedule picks the schedule text, looks up the rung in it, and derives
 * both the ladder's entries and the grant from that rung. The results then go out either as one
 * JSON object or as a text report, with GrantJson and GrantText wording the same grant for each
 * form. AddScheduleCommand fills the options from the command line and runs it.
 */
#include "apps/nearmiss/tables/ScheduleCommand.h"

#include "apps/nearmiss/common/ArgumentChecks.h"
#include "apps/nearmiss/common/CommandWorld.h"
#include "apps/nearmiss/common/HelpFooter.h"
#include "apps/nearmiss/common/JsonNumber.h"
#include "apps/nearmiss/common/TextTable.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "game/state/RaceRewardSchedule.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <memory>

namespace cli {

namespace {

// No grant becomes JSON null. Letter P carries a pack number and no amount; the other letters
// carry an amount and no pack, so a reader must look at the letter first.
nlohmann::json GrantJson(const std::optional<game::RaceGrant>& grant) {
    if (!grant) return nullptr;
    if (grant->letter == 'P') return {{"letter", "P"}, {"pack", grant->pack}};
    // The letter is made a one-character string because a bare char would be stored in the JSON as
    // its numeric code.
    return {{"letter", std::string(1, grant->letter)}, {"amount", JsonNumber(grant->amount)}};
}

// Amounts are written by the given culture, so their number format follows the host's. Only L and
// M read the amount; the default case reads the pack, the field GrantJson gives for P.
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

}  // namespace

int RunSchedule(const ScheduleOptions& options, std::ostream& out) {
    CommandWorld command;
    // The text stands for a remote "raceRewards", so it is chosen by the game's own rule.
    const std::string schedule = game::ChooseSchedule(options.text);
    // Compares contents, not where the text came from: a --text identical to the built-in schedule
    // is also reported as built-in.
    const bool builtIn = schedule == game::kBuiltInRaceRewards;
    // The order matters: the rung's ladder number selects the entries listed, and the same rung
    // decides the grant.
    const auto rung = game::LookupRung(schedule, options.wins, options.level);
    const auto ladder = game::LadderEntries(schedule, rung.ladder);
    const auto grant = game::GrantOf(rung, *command.host.culture, *command.world.Log("state"));

    if (options.json) {
        nlohmann::json labels = nlohmann::json::array();
        for (const auto& entry : ladder) {
            auto label = game::RungLabel(entry);
            // An entry without a label still adds a null, so labels[i] stays matched to the
            // ladder's entry i.
            labels.push_back(label ? nlohmann::json(*label) : nlohmann::json());
        }
        // The text is outside input: bytes that are not UTF-8 are replaced, not fatal.
        out << nlohmann::json{{"schedule", builtIn ? "built-in" : "text"},
                              {"ladder", rung.ladder},
                              {"rung_index", rung.rungIndex},
                              {"entry",
                               rung.entry ? nlohmann::json(*rung.entry) : nlohmann::json()},
                              {"labels", labels},
                              {"grant", GrantJson(grant)}}
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
            << "\n";
        return 0;
    }

    // Counts the entries of the whole schedule, not just those of the selected ladder.
    out << "schedule: " << (builtIn ? "built-in, " : "the text, ")
        << game::SplitSchedule(schedule).size() << " entries\n";
    // Only a --text that was given but empty gets this note; with no --text the built-in schedule
    // needs no explaining.
    if (options.text && options.text->empty())
        out << "the text is empty: races grant from, and the results screen shows, the built-in "
               "schedule, as for an empty remote \"raceRewards\"\n";
    out << "level index " << options.level << " with " << options.wins << " wins: ladder "
        << rung.ladder << ", rung " << rung.rungIndex << "\n";
    if (ladder.empty()) {
        out << "ladder " << rung.ladder << " does not exist in this schedule\n";
    } else {
        TextTable table({{4, true}, {8}, {14}, {}});
        for (std::size_t i = 0; i < ladder.size(); ++i) {
            auto label = game::RungLabel(ladder[i]);
            // Turns the position within the ladder into one in the whole schedule, so it can be
            // compared with rungIndex. Ladder 0 starts at index 0 and ladder 1 at kRungsPerLadder.
            int index = rung.ladder * game::kRungsPerLadder + static_cast<int>(i);
            // Entries and labels can come straight from the command line, so control characters
            // are escaped before they reach the terminal. In the last column this race's rung is
            // tested first, so it is not marked "won" even when its position is below RungsWon.
            table.AddRow({std::to_string(index), engine::EscapeControl(ladder[i]),
                          label ? engine::EscapeControl(*label) : "(layout label)",
                          index == rung.rungIndex                              ? "<- this race"
                          : static_cast<int>(i) < game::RungsWon(options.wins) ? "won"
                                                                               : ""});
        }
        table.Print(out);
    }
    out << "entry: " << (rung.entry ? engine::Quote(*rung.entry) : "none (outside the schedule)")
        << "\n";
    out << "grants: " << GrantText(grant, *command.host.culture) << "\n";
    return 0;
}

void AddScheduleCommand(CLI::App& app, int& status, std::ostream& out) {
    auto options = std::make_shared<ScheduleOptions>();
    auto* command =
        app.add_subcommand("schedule", "show the race reward ladder a level and win count select");
    // Setting the optional from a callback keeps an absent --text apart from an empty one, which
    // RunSchedule's note depends on.
    command->add_option_function<std::string>(
        "--text", [options](const std::string& text) { options->text = text; },
        "schedule text as remote \"raceRewards\" would hold it, entries separated by \"*\" "
        "(default, or when empty: the built-in schedule)");
    // The lower bound keeps negative level indexes out of the ladder lookup.
    command->add_option("--level", options->level, "level index (0-based)")
        ->check(WholeNumberIn(0, std::numeric_limits<int>::max()));
    command->add_option("--wins", options->wins, "races won since the last reset")
        ->check(WholeNumberIn(0, std::numeric_limits<int>::max()));
    command->add_flag("--json", options->json, "one JSON object");
    SetHelpFooter(*command, {{0, "the ladder was printed"}, {2, "a bad argument"}},
                  {"nearmiss schedule --level 120 --wins 2", "nearmiss schedule --json"});
    // RunSchedule returns 0 on both of its paths, so the status 2 in the footer concerns arguments
    // rejected before this runs.
    command->callback([options, &status, &out] { status = RunSchedule(*options, out); });
}

}  // namespace cli
