#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace cli {

// CLI11's help, with each option's "Needs:" and "Excludes:" names in the
// order of their names: the library lists them by their addresses, which
// differ from one build to the next.
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_option_opts(const CLI::Option* option) const override;
};

}  // namespace cli
