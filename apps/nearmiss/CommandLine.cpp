#include "apps/nearmiss/CommandLine.h"

#include "apps/nearmiss/VersionCommand.h"
#include "apps/nearmiss/play/PlayCommand.h"
#include "apps/nearmiss/remote/RemoteCommand.h"
#include "apps/nearmiss/serve/ServeCommand.h"
#include "apps/nearmiss/simulate/SimulateCommand.h"
#include "apps/nearmiss/tables/RouteCommand.h"
#include "apps/nearmiss/tables/ScheduleCommand.h"
#include "engine/Quote.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace cli {

int RunCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err) {
    CLI::App app{
        "nearmiss: plays the car game headless, checks its settings and serves its analytics"};
    app.require_subcommand(1);
    int status = 0;
    AddPlayCommand(app, status, in, out, err);
    AddVersionCommand(app, status, out);
    AddRouteCommand(app, status, out, err);
    AddScheduleCommand(app, status, out);
    AddRemoteCommand(app, status, in, out, err);
    AddServeCommand(app, status, in, out, err);
    AddSimulateCommand(app, status, in, out, err);
    // CLI11 would only say that a command is required.
    if (!args.empty() && !args.front().starts_with('-') &&
        app.get_subcommands(
               [&](const CLI::App* command) { return command->check_name(args.front()); })
            .empty()) {
        err << "nearmiss: unknown command '" << engine::EscapeControl(args.front()) << "'\n"
            << "commands:";
        for (const CLI::App* command : app.get_subcommands({})) err << " " << command->get_name();
        err << "\n";
        return 2;
    }
    // CLI11 takes the arguments last first, without the program name.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp& e) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp& e) {
        out << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::ExtrasError&) {
        // The library's message repeats the arguments as they came.
        std::string quoted;
        for (const std::string& arg : app.remaining(true)) quoted += " " + engine::Quote(arg);
        err << "nearmiss: not expected:" << quoted << "\n";
        return 2;
    } catch (const CLI::ParseError& e) {
        err << "nearmiss: " << e.what() << "\n";
        return 2;
    }
    return status;
}

}  // namespace cli
