/*
 * Adds the subcommand that prints the program's version line. Its callback keeps references to the
 * status and stream, so both must outlive parsing.
 */
#include "apps/nearmiss/VersionCommand.h"

#include "apps/nearmiss/common/HelpFooter.h"

namespace cli {

void AddVersionCommand(CLI::App& app, int& status, std::ostream& out) {
    CLI::App* command = app.add_subcommand("version", "print the program's version");
    SetHelpFooter(*command, {{0, "always"}}, {"nearmiss version", "nearmiss --version"});
    command->callback([&status, &out] {
        out << "nearmiss " << NEARMISS_VERSION << "\n";
        status = 0;
    });
}

}  // namespace cli
