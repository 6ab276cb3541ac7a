/*
 * Builds the command tree, parses one argument list against it and turns the outcome into an exit
 * status. Each command is added with a reference to one local `status`, and parsing runs the
 * chosen command's callback, so the parse is also the run. Defaults that commands inherit are set
 * before the commands are added. An empty line and an unknown command name are answered before
 * CLI11 sees the arguments. Help and version go to `out` with status 0, complaints to `err` with
 * status 2.
 */
#include "apps/nearmiss/CommandLine.h"

#include "apps/nearmiss/VersionCommand.h"
#include "apps/nearmiss/common/HelpFooter.h"
#include "apps/nearmiss/common/HelpFormatter.h"
#include "apps/nearmiss/common/NearestName.h"
#include "apps/nearmiss/common/Verbosity.h"
#include "apps/nearmiss/play/PlayCommand.h"
#include "apps/nearmiss/remote/RemoteCommand.h"
#include "apps/nearmiss/serve/ServeCommand.h"
#include "apps/nearmiss/simulate/SimulateCommand.h"
#include "apps/nearmiss/tables/RouteCommand.h"
#include "apps/nearmiss/tables/ScheduleCommand.h"
#include "engine/Quote.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>

namespace cli {

namespace {

std::vector<std::string> CommandNames(CLI::App& app) {
    std::vector<std::string> names;
    // The empty filter asks for all the commands added; called without an argument,
    // get_subcommands gives only those the parse chose.
    for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
    return names;
}

// "; did you mean --levels?" when `typed` looks like a slip for one of
// `command`'s long options, or nothing.
std::string Suggestion(const CLI::App& command, const std::string& typed) {
    // Short options and plain words get no suggestion, only text that starts with two dashes.
    if (!typed.starts_with("--")) return {};
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options())
        for (const std::string& name : option->get_lnames()) names.push_back(name);
    // CLI11 keeps long names without their dashes, and what follows '=' is a value: `--levls=60`
    // is looked up as `levls`. Without an '=', find gives npos and substr keeps the whole name.
    std::string_view given(typed);
    given.remove_prefix(2);
    const auto nearest = NearestName(given.substr(0, given.find('=')), names);
    return nearest ? "; did you mean --" + *nearest + "?" : std::string();
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err) {
    CLI::App app{
        "nearmiss: plays the car game headless, checks its settings and serves its analytics",
        "nearmiss"};
    app.require_subcommand(1);
    // Set before the commands are added, which take it from here.
    app.formatter(std::make_shared<HelpFormatter>());
    // Every option's help shows its default; the commands inherit this.
    app.option_defaults()->always_capture_default();
    // The flag's callback runs only when -v is given, so the quiet level has to be set here.
    SetVerbosity(0);
    app.add_flag_function(
        "-v,--verbose", [](std::int64_t count) { SetVerbosity(static_cast<int>(count)); },
        "Show the game's log beyond its warnings and errors: -v its information, -vv all of it");
    // -v may follow the command too.
    app.fallthrough();
    app.set_version_flag("--version", std::string("nearmiss ") + NEARMISS_VERSION,
                         "Print the program's version and exit");
    SetHelpFooter(
        app,
        {{0, "done (each command's --help says what more its statuses mean)"},
         {2, "a bad argument, or a file that cannot be used; said in one line"}},
        {"nearmiss play --levels 60 --profile perfect --fresh", "nearmiss remote settings.json",
         "nearmiss simulate --players 300 --config A.json --config B.json --out report",
         "nearmiss COMMAND --help"});
    // Commands keep a reference to this, so it must outlive the parse. It stays 0 unless a command
    // changes it.
    int status = 0;
    AddPlayCommand(app, status, in, out, err);
    AddVersionCommand(app, status, out);
    AddRouteCommand(app, status, out, err);
    AddScheduleCommand(app, status, out);
    AddRemoteCommand(app, status, in, out, err);
    AddServeCommand(app, status, in, out, err);
    AddSimulateCommand(app, status, in, out, err);
    // An empty list is no default worth showing.
    for (CLI::App* command : app.get_subcommands({}))
        for (CLI::Option* option : command->get_options())
            if (option->get_default_str() == "[]") option->default_str("");
    // CLI11 would only say that a command is required.
    if (args.empty()) {
        err << app.help();
        return 2;
    }
    // A first argument with a dash is left to CLI11, since options may stand before the command.
    if (!args.front().starts_with('-') && app.get_subcommands([&](const CLI::App* command) {
                                                 return command->check_name(args.front());
                                             })
                                              .empty()) {
        err << "nearmiss: unknown command '" << engine::EscapeControl(args.front()) << "'";
        if (const auto nearest = NearestName(args.front(), CommandNames(app)))
            err << "; did you mean " << *nearest << "?";
        err << "\ncommands:";
        for (const std::string& name : CommandNames(app)) err << " " << name;
        err << "\n";
        return 2;
    }
    // CLI11 takes the arguments last first, without the program name.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // The handlers for help, version and extras stand before the one for ParseError: their types
    // derive from it, and the first handler that matches is taken.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp& e) {
        // help() passes on to the command the parse had selected, so `nearmiss play --help` prints
        // the help of `play`.
        out << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp& e) {
        out << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        return 0;
    } catch (const CLI::ExtrasError&) {
        // The library's message repeats the arguments as they came.
        const std::vector<std::string> extras = app.remaining(true);
        std::string quoted;
        for (const std::string& arg : extras) quoted += " " + engine::Quote(arg);
        const std::vector<CLI::App*> chosen = app.get_subcommands();
        // A suggestion comes from the chosen command's own options, or the program's when no
        // command was chosen, and only for the first leftover argument.
        const CLI::App& command = chosen.empty() ? app : *chosen.front();
        err << "nearmiss: not expected:" << quoted << Suggestion(command, extras.front()) << "\n";
        return 2;
    } catch (const CLI::ParseError& e) {
        err << "nearmiss: " << e.what() << "\n";
        return 2;
    }
    return status;
}

}  // namespace cli
