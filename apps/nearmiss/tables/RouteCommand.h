#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <ostream>

namespace cli {

struct RouteOptions {
    // The remote level switch; none leaves the setting absent.
    std::optional<int> ab;
    int levels = 10;
    bool json = false;
};

// From a fresh install: the scene the boot scene's router loads for level
// index 0, then the scene that the next-level step loads after each completed
// level, by that router's own constants. Status 2 when the boot scene or its
// router cannot be loaded.
int RunRoute(const RouteOptions& options, std::ostream& out, std::ostream& err);

void AddRouteCommand(CLI::App& app, int& status, std::ostream& out, std::ostream& err);

}  // namespace cli
