/*
 * Provides the `remote` subcommand, which shows how the game would read a settings document and
 * what in it deserves a warning. AddRemoteCommand binds the command line to a RemoteOptions and
 * leaves a callback that runs RunRemote. That reads the text, has CheckRemoteDocument turn it into
 * a report, and prints the report as a table or as JSON. Results go to `out` and failures to
 * `err`, so a failed run leaves no partial result on the output.
 */
#include "apps/nearmiss/remote/RemoteCommand.h"

#include "apps/nearmiss/remote/SettingsReference.h"

#include "apps/nearmiss/common/DocumentFile.h"
#include "apps/nearmiss/common/HelpFooter.h"
#include "apps/nearmiss/common/TextTable.h"
#include "apps/nearmiss/remote/RemoteReport.h"
#include "engine/Quote.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace cli {

namespace {

using engine::Quote;

// How much a cell of the table quotes of a setting's text.
constexpr std::size_t kShownCharacters = 20;

// Null becomes a bare dash, while a setting whose text is itself a dash is shown in quotes, so the
// two stay apart. Numbers and booleans print as their JSON form.
std::string Shown(const nlohmann::json& value) {
    if (value.is_null()) return "-";
    if (value.is_string()) return Quote(value.get_ref<const std::string&>(), kShownCharacters);
    return value.dump();
}

void PrintTable(const RemoteReport& report, std::ostream& out) {
    out << "tag: " << Quote(report.tag) << "\n";
    if (report.wrapped) out << "plain form, sent to the game as: " << *report.wrapped << "\n";
    // The widths are the least each column takes, so short values line up as they always have.
    TextTable table({{22}, {8}, {7}, {22}, {}});
    table.AddRow({"key", "getter", "default", "raw", "value"});
    for (const auto& k : report.keys) {
        table.AddRow(
            {k.key, k.getter, Shown(k.defaultValue),
             k.raw ? Quote(*k.raw, kShownCharacters) : "(absent)",
             Shown(k.value) + (k.fallback ? "  (fallback: the text does not parse)" : "")});
    }
    table.Print(out);
    if (report.warnings.empty()) return;
    out << "warnings:\n";
    for (const auto& w : report.warnings)
        out << (w.key ? Quote(*w.key) + " " : "") << w.message << "\n";
}

}  // namespace

int RunRemote(const RemoteOptions& options, std::istream& in, std::ostream& out,
              std::ostream& err) {
    // Comes before the check for a file, since the reference needs no document.
    if (options.keys) {
        if (options.json)
            out << SettingsReferenceJson().dump() << "\n";
        else
            out << SettingsReferenceTable();
        return 0;
    }
    if (options.file.empty()) {
        err << "nearmiss: FILE is required (or --keys for the settings the game reads)\n";
        return 2;
    }
    std::string error;
    auto text = ReadDocumentFile(options.file, in, error);
    if (!text) {
        err << "nearmiss: " << error << "\n";
        return 2;
    }
    auto checked = CheckRemoteDocument(*text);
    // A text that is no settings document ends here with status 2, so the report can be taken from
    // the variant below without a further check.
    if (auto* failure = std::get_if<NotADocument>(&checked)) {
        err << "nearmiss: " << SourceName(options.file) << ": " << failure->message << "\n";
        return 2;
    }
    const auto& report = std::get<RemoteReport>(checked);
    // Keys and values may hold bytes that are not valid UTF-8. By default dump throws on those;
    // the replace handler writes the replacement character instead, so the report still comes out.
    if (options.json)
        out << report.ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
            << "\n";
    else
        PrintTable(report, out);
    return report.warnings.empty() ? 0 : 1;
}

void AddRemoteCommand(CLI::App& app, int& status, std::istream& in, std::ostream& out,
                      std::ostream& err) {
    // Parsing happens after this function has returned, and it writes into these options. The
    // callback's copy of the shared pointer keeps them alive until then. The status and the
    // streams are captured by reference, so the caller must keep them alive until parsing is done.
    auto options = std::make_shared<RemoteOptions>();
    auto* command =
        app.add_subcommand("remote", "check a remote settings document before it reaches players");
    CLI::Option* file = command->add_option(
        "FILE", options->file,
        "settings document, plain {\"KEY\": \"VALUE\"} object or open answer (at most 1 MiB); "
        "\"-\" reads standard input");
    command->add_flag("--json", options->json, "one JSON object");
    // Excluding FILE makes the parser refuse the two together, instead of one being silently
    // ignored.
    command
        ->add_flag("--keys", options->keys,
                   "print every setting the game reads: type, default, unit, what it changes")
        ->excludes(file);
    SetHelpFooter(*command,
                  {{0, "the document was read and nothing in it needs a warning"},
                   {1, "the document was read, with warnings"},
                   {2,
                    "the file cannot be read, or holds neither a settings document nor an "
                    "open answer"}},
                  {"nearmiss remote settings.json", "nearmiss remote --json - < answer.json",
                   "nearmiss remote --keys"});
    command->callback(
        [options, &status, &in, &out, &err] { status = RunRemote(*options, in, out, err); });
}

}  // namespace cli
