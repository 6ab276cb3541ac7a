#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <ostream>
#include <string>

namespace cli {

struct ScheduleOptions {
    std::optional<std::string> text;  // none: the built-in schedule
    int level = 0;
    int wins = 0;
    bool json = false;
};

// The ladder a level index and a win count select, its labels, and the rung
// that a race won now would grant.
int RunSchedule(const ScheduleOptions& options, std::ostream& out);

void AddScheduleCommand(CLI::App& app, int& status, std::ostream& out);

}  // namespace cli
