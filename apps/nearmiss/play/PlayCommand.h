#pragma once

#include "apps/nearmiss/common/SecretFile.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace cli {

struct PlayOptions {
    int levels = 20;
    std::uint64_t seed = 1;
    std::string profile = "casual";
    std::string data = std::string(kDefaultDataFolder);
    bool fresh = false;
    std::string remoteConfig;  // empty: none
    // Another analytics service than the one inside the program, and the
    // identity the game signs with there (empty: the world's own).
    std::string analytics;
    std::string gameId;
    std::string gameSecretFile;
    // No analytics service: nothing answers.
    bool offline = false;
    bool consent = false;
    bool json = false;
    // The simulated ad network's settings (empty: content/ads.json), and its
    // fill over them (none: theirs).
    std::string adsFile;
    std::optional<double> adFill;
    // The simulated store's settings (empty: content/products.json).
    std::string storeFile;
    // "grant", "deny" or "ignore"; empty: as the profile's pushGrantChance draws it.
    std::string push;
    // The title of the notification that opens the game at its launch; empty: none.
    std::string pushOpen;
    // The service inside the program bars this player's purchases.
    bool iapBanned = false;
};

// The service asks for a newer build: the game shows the update prompt and never starts.
inline constexpr int kUpdateRequired = 3;
// Records of the run were lost: neither delivered nor kept on disk for the next run.
inline constexpr int kRecordsLost = 4;
// The service refused the run's records for good and accepted none.
inline constexpr int kRecordsRefused = 5;

// Plays the game from its first scene until `levels` levels have been left.
// Status 0; 1 when the run is stuck; 2 for a bad argument, an unreadable
// file, a data folder that is a file or one --fresh may not empty;
// kUpdateRequired; 130 after Ctrl-C, with the progress saved and the summary
// so far printed. A run that ends otherwise well ends kRecordsLost when it
// lost records, else kRecordsRefused when the service refused them all.
int RunPlay(const PlayOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

void AddPlayCommand(CLI::App& app, int& status, std::istream& in, std::ostream& out,
                    std::ostream& err);

}  // namespace cli
