#pragma once

#include "apps/nearmiss/common/SecretFile.h"

#include <CLI/CLI.hpp>

#include <istream>
#include <ostream>
#include <string>

namespace cli {

struct ServeOptions {
    std::string data = std::string(kDefaultDataFolder);
    int port = 0;
    std::string bind = "127.0.0.1";
    std::string db;  // empty: analytics.db in the data folder
    std::string gameId = "nearmiss-development";
    std::string gameSecretFile;  // empty: velmora-development.key in the data folder
    std::string openAnswer;      // empty: "{}"
    std::string iapAnswer;       // empty: not barred
    std::string faults;
    std::string statsTokenFile;  // empty: GET /stats open on loopback, closed beyond
};

// Runs the analytics service until SIGINT or SIGTERM. The first line printed
// is the address it listens on; the clients its limits turn away are logged
// to `err`. A database in the data folder is kept only while serve owns the
// folder, as `play` would. Status 0; 2 for a bad argument, an unreadable
// file, a data folder another process owns or an address it cannot listen on.
int RunServe(const ServeOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

void AddServeCommand(CLI::App& app, int& status, std::istream& in, std::ostream& out,
                     std::ostream& err);

}  // namespace cli
