/*
 * Builds the end of a command's help: a table of exit statuses, then the examples, both in the
 * order given.
 */
#include "apps/nearmiss/common/HelpFooter.h"

#include <iomanip>
#include <sstream>

namespace cli {

void SetHelpFooter(CLI::App& command, std::initializer_list<ExitStatus> statuses,
                   std::initializer_list<std::string_view> examples) {
    std::ostringstream footer;
    footer << "Exit status:\n";
    // setw pads only the next item, so the status fills five columns and the meanings line up.
    for (const ExitStatus& status : statuses)
        footer << "  " << std::left << std::setw(5) << status.status << status.meaning << "\n";
    footer << "\nExamples:\n";
    for (std::string_view example : examples) footer << "  " << example << "\n";
    command.footer(footer.str());
}

}  // namespace cli
