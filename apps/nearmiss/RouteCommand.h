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

// From a fresh install: the scene the boot router loads for level index 0,
// then the scene that the next-level step loads after each completed level.
int RunRoute(const RouteOptions& options, std::ostream& out);

void AddRouteCommand(CLI::App& app, int& status, std::ostream& out);

}  // namespace cli
