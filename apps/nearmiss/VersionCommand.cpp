/*
 * Registers a subcommand whose callback keeps references, so `status` and `out` must outlive the
 * parsing.
 */
#include "apps/nearmiss/VersionCommand.h"

namespace cli {

void AddVersionCommand(CLI::App& app, int& status, std::ostream& out) {
    app.add_subcommand("version", "print the program's version")->callback([&status, &out] {
        out << "nearmiss " << NEARMISS_VERSION << "\n";
        status = 0;
    });
}

}  // namespace cli
