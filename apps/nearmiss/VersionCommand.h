/*
 * Declares the function that adds `version` to a CLI11 app.
 */
#pragma once

#include <CLI/CLI.hpp>

#include <ostream>

namespace cli {

void AddVersionCommand(CLI::App& app, int& status, std::ostream& out);

}  // namespace cli
