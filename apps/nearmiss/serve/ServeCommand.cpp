/*
 * Wires the command line of `serve` to a running analytics service. The options are first turned
 * into service settings, stopping at the first one that cannot be used; then the data folder is
 * claimed if the database lies in it, the database is opened and the service started. The calling
 * thread then only waits for a signal, stops the service and returns the status. The order
 * matters: nothing listens until every input has been read and the store is open.
 */
#include "apps/nearmiss/serve/ServeCommand.h"

#include "apps/nearmiss/common/ArgumentChecks.h"
#include "apps/nearmiss/common/DocumentFile.h"
#include "apps/nearmiss/common/HelpFooter.h"
#include "apps/nearmiss/common/InterruptScope.h"
#include "apps/nearmiss/common/SecretFile.h"
#include "engine/ParseJson.h"
#include "platform/DataFolder.h"
#include "platform/QuotePath.h"
#include "server/AnalyticsService.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/sinks/ostream_sink.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

namespace cli {

namespace {

namespace fs = std::filesystem;

// Returns the status along with printing the message, so a caller can report and leave in one
// statement.
int Fail(std::ostream& err, const std::string& message) {
    err << "nearmiss: " << message << "\n";
    return 2;
}

// A JSON answer document from a file, or `fallback` when no file is named.
std::optional<std::string> ReadAnswer(const std::string& file, const std::string& fallback,
                                      std::istream& in, std::string& error) {
    // The fallback is handed back unparsed; only a document the user names is checked.
    if (file.empty()) return fallback;
    auto text = ReadDocumentFile(file, in, error);
    if (!text) return std::nullopt;
    // Parsed only to refuse malformed JSON before the service starts. The text itself is returned,
    // so the answer keeps its spelling and member order.
    const engine::ParsedJson parsed = engine::ParseJson(*text);
    if (!parsed.document) {
        error = SourceName(file) + ": " + parsed.error;
        return std::nullopt;
    }
    return text;
}

// Whether `file` lies in `folder` itself, however either is spelled.
bool InFolder(const fs::path& file, const fs::path& folder) {
    // Both sides are made absolute and resolved before they are compared, so `d/../d/x.db` lies in
    // `d`. weakly_canonical accepts paths whose last parts do not exist yet, which a first run
    // needs. A file in a subfolder does not count, and a path that cannot be resolved counts as
    // outside.
    std::error_code fileError, folderError;
    const fs::path parent = fs::weakly_canonical(fs::absolute(file).parent_path(), fileError);
    const fs::path own = fs::weakly_canonical(fs::absolute(folder), folderError);
    return !fileError && !folderError && parent == own;
}

}  // namespace

int RunServe(const ServeOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
    std::string error;
    server::ServiceSettings settings;
    settings.bind = options.bind;
    settings.port = options.port;
    auto faults = server::ParseFaults(options.faults, error);
    if (!faults) return Fail(err, "--faults: " + error);
    settings.faults = *faults;
    const fs::path data(options.data);
    auto secret = ReadGameSecret(options.gameSecretFile, data, error);
    if (!secret) return Fail(err, error);
    // The secret is filed under the game id, so --game-id and the secret file have to belong
    // together.
    settings.secrets.emplace(options.gameId, *secret);
    // The default already in the settings serves as the fallback, so leaving the option out
    // changes nothing.
    auto open = ReadAnswer(options.openAnswer, settings.openAnswer, in, error);
    if (!open) return Fail(err, error);
    settings.openAnswer = *open;
    auto iap = ReadAnswer(options.iapAnswer, settings.iapAnswer, in, error);
    if (!iap) return Fail(err, error);
    settings.iapAnswer = *iap;
    if (!options.statsTokenFile.empty()) {
        auto token = ReadSecretFile(options.statsTokenFile, error, "the statistics token");
        if (!token) return Fail(err, error);
        settings.statsToken = std::move(*token);
    }
    // The second argument flushes after every message, so log lines show up at once. The sink
    // keeps a reference to `err`, which must outlive it.
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(err, true);
    sink->set_pattern("[serve] %l: %v");
    settings.log = std::make_shared<spdlog::logger>("serve", sink);

    const fs::path database = options.db.empty() ? data / "analytics.db" : fs::path(options.db);
    // A database in the data folder has one writer, the folder's owner: a
    // `play` on the folder starts one of its own there.
    std::optional<platform::DataFolder> folder;
    if (InFolder(database, data)) {
        // The folder logs to a null sink because a refusal is reported once, through Fail below.
        folder.emplace(data, std::make_shared<spdlog::logger>(
                                 "serve", std::make_shared<spdlog::sinks::null_sink_mt>()));
        // The folder object stays in scope until this function returns, so the claim covers the
        // whole time the service runs.
        if (!folder->Writable())
            return Fail(err, "data folder " + platform::QuotePath(data) + " " + folder->Refusal() +
                                 "; serve writes its database there only as the folder's one "
                                 "owner");
    }
    // Declared after the folder and before the service: destruction runs in reverse, so the
    // service goes first, then the store it refers to, then the claim on the folder.
    auto store = server::AnalyticsStore::Open(database, error, settings.log.get());
    if (!store) return Fail(err, error);
    // Set up before the service starts, so a signal sent as soon as the address is printed already
    // ends the loop below.
    InterruptScope interrupts({SIGINT, SIGTERM});
    server::AnalyticsService service(*store, std::move(settings));
    if (!service.Start(error)) return Fail(err, error);
    // endl flushes, so a program reading this through a pipe learns the address at once; with port
    // 0 that is how it finds the port chosen.
    out << "listening on " << service.BaseUrl() << std::endl;
    while (!interrupts.Interrupted()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    service.Stop();
    return 0;
}

void AddServeCommand(CLI::App& app, int& status, std::istream& in, std::ostream& out,
                     std::ostream& err) {
    // Shared with the callback, which runs during parsing, after this function has returned. The
    // status and the streams are captured by reference, so the caller must keep them alive until
    // then.
    auto options = std::make_shared<ServeOptions>();
    CLI::App* serve = app.add_subcommand(
        "serve",
        "runs the analytics service the game reports to, storing what it accepts; its address "
        "in a browser is a page of the figures, redrawn every second");
    serve->add_option("--data", options->data, "the data folder with the game's secret");
    serve->add_option("--port", options->port, "the port to listen on (0: a free one)")
        ->check(WholeNumberIn(0, 65535));
    serve->add_option("--bind", options->bind, "the address to listen on");
    serve->add_option("--db", options->db, "the database file (default DIR/analytics.db)");
    serve->add_option("--game-id", options->gameId, "the game id its requests carry");
    serve->add_option("--game-secret-file", options->gameSecretFile,
                      "the file whose first line is the game's signing secret");
    serve->add_option("--open-answer", options->openAnswer,
                      "a JSON file answered to the open request");
    serve->add_option("--iap-answer", options->iapAnswer,
                      "a JSON file answered to the purchase status request");
    serve->add_option("--faults", options->faults,
                      "injected faults, as 500=P,drop=P,delay=P:Nms,seed=S");
    serve->add_option("--stats-token-file", options->statsTokenFile,
                      "the file whose first line is the token GET /stats and /live need "
                      "(\"Authorization: Bearer TOKEN\"); beyond loopback, no token closes them; "
                      "the page at / sends the token given after its address as /#token=TOKEN, "
                      "which the browser keeps to itself");
    SetHelpFooter(
        *serve,
        {{0, "stopped by Ctrl-C or SIGTERM, once what was in hand is answered"},
         {2,
          "a bad argument, a file that cannot be used, a database that cannot be "
          "opened, or a data folder another process holds"}},
        {"nearmiss serve --port 8080", "nearmiss serve --port 8080 --faults 500=0.2,seed=7"});
    serve->callback(
        [options, &status, &in, &out, &err] { status = RunServe(*options, in, out, err); });
}

}  // namespace cli
