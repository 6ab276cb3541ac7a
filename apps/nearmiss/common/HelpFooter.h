#pragma once

#include <CLI/CLI.hpp>

#include <initializer_list>
#include <string_view>

namespace cli {

struct ExitStatus {
    int status = 0;
    std::string_view meaning;
};

// Ends a command's --help with what each exit status means and a few
// examples, each a whole command line.
void SetHelpFooter(CLI::App& command, std::initializer_list<ExitStatus> statuses,
                   std::initializer_list<std::string_view> examples);

}  // namespace cli
