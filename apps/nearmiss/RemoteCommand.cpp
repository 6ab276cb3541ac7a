/*
 * Reads a settings document from a file or standard input, has CheckRemoteDocument examine it and
 * prints the result as a table or as one JSON object. The status carries the verdict: 0 without
 * warnings, 1 with some, 2 when the text cannot be read or is no settings document.
 */
#include "apps/nearmiss/RemoteCommand.h"

#include "apps/nearmiss/RemoteReport.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <memory>
#include <sstream>

namespace cli {

namespace {

std::optional<std::string> ReadAll(const std::string& file, std::istream& in, std::string& error) {
    std::ostringstream text;
    if (file == "-") {
        // Inserting an empty buffer sets failbit on `text`, but str() still returns the empty
        // string, so empty input goes on to be judged as a document.
        text << in.rdbuf();
        return text.str();
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        error = "cannot read " + file + ": " + std::strerror(errno);
        return std::nullopt;
    }
    text << stream.rdbuf();
    if (stream.bad()) {
        error = "cannot read " + file;
        return std::nullopt;
    }
    return text.str();
}

// Null stands for no value. A text keeps its quotes through dump(), so a real "-" looks different.
std::string Shown(const nlohmann::json& value) { return value.is_null() ? "-" : value.dump(); }

void PrintTable(const RemoteReport& report, std::ostream& out) {
    out << "tag: " << report.tag << "\n";
    out << std::left << std::setw(24) << "key" << std::setw(10) << "getter" << std::setw(9)
        << "default" << std::setw(24) << "raw"
        << "value\n";
    for (const auto& k : report.keys) {
        // Dumped as JSON, so an empty text shows as "" and a line break cannot split the row.
        std::string raw = k.raw ? nlohmann::json(*k.raw).dump() : "(absent)";
        out << std::setw(24) << k.key << std::setw(10) << k.getter << std::setw(9)
            << Shown(k.defaultValue) << std::setw(24) << raw << Shown(k.value)
            << (k.fallback ? "  (fallback: the text does not parse)" : "") << "\n";
    }
    // Unlike setw, std::left stays set on the caller's stream, so it is undone here.
    out << std::right;
    if (report.warnings.empty()) return;
    out << "warnings:\n";
    for (const auto& w : report.warnings)
        out << (w.key ? "\"" + *w.key + "\" " : "") << w.message << "\n";
}

}  // namespace

int RunRemote(const RemoteOptions& options, std::istream& in, std::ostream& out,
              std::ostream& err) {
    std::string error;
    auto text = ReadAll(options.file, in, error);
    if (!text) {
        err << "nearmiss: " << error << "\n";
        return 2;
    }
    auto checked = CheckRemoteDocument(*text);
    if (auto* failure = std::get_if<NotADocument>(&checked)) {
        err << "nearmiss: " << (options.file == "-" ? "standard input" : options.file) << ": "
            << failure->message << "\n";
        return 2;
    }
    const auto& report = std::get<RemoteReport>(checked);
    if (options.json)
        out << report.ToJson().dump() << "\n";
    else
        PrintTable(report, out);
    return report.warnings.empty() ? 0 : 1;
}

void AddRemoteCommand(CLI::App& app, int& status, std::istream& in, std::ostream& out,
                      std::ostream& err) {
    // Shared with the callback, because this function returns before the parse fills the options
    // in.
    auto options = std::make_shared<RemoteOptions>();
    auto* command =
        app.add_subcommand("remote", "check a remote settings document before it reaches players");
    command
        ->add_option("FILE", options->file,
                     "settings document or open answer; \"-\" reads standard input")
        ->required();
    command->add_flag("--json", options->json, "one JSON object");
    command->callback(
        [options, &status, &in, &out, &err] { status = RunRemote(*options, in, out, err); });
}

}  // namespace cli
