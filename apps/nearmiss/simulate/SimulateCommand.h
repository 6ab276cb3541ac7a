#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

struct SimulateOptions {
    int players = 100;
    int levels = 20;
    // "name:share,...", shares of content/profiles.json's players.
    std::string profiles = "casual:100";
    // The settings documents (or open answers), each played by the same players.
    std::vector<std::string> configs;
    std::uint64_t seed = 1;
    // Worker threads; 0: the machine's cores.
    int jobs = 0;
    std::string out;
    bool json = false;
    // "K/N": only the K-th of N slices of the players, written as a part.
    std::string shard;
    // Parts to merge into the one run's figures.
    std::vector<std::string> merge;
    // The records go to this analytics service, signed as `gameId` (empty:
    // the game's own) with the first line of `gameSecretFile` (empty: the
    // development key in nearmiss-data, as `play` and `serve` have it).
    std::string analytics;
    std::string gameId;
    std::string gameSecretFile;
    // The records go to the reference service, started here for the run.
    bool serve = false;
};

// Plays every player under every document and reports the figures; with a
// shard, writes its part; with parts, merges them. Status 0, or 2 for a bad
// argument or a file that cannot be read or written.
int RunSimulate(const SimulateOptions& options, std::istream& in, std::ostream& out,
                std::ostream& err);

void AddSimulateCommand(CLI::App& app, int& status, std::istream& in, std::ostream& out,
                        std::ostream& err);

}  // namespace cli
