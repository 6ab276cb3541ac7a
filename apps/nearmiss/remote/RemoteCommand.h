#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>

namespace cli {

struct RemoteOptions {
    std::string file;  // "-" reads standard input
    bool json = false;
    // Print the reference of every setting the game reads instead.
    bool keys = false;
};

// Status 0 without warnings, 1 with warnings, 2 when the file cannot be read,
// is larger than kMaxDocumentBytes (DocumentFile.h) or holds no settings document.
int RunRemote(const RemoteOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

void AddRemoteCommand(CLI::App& app, int& status, std::istream& in, std::ostream& out,
                      std::ostream& err);

}  // namespace cli
