/*
 * Reads the first line of a file as a secret, and turns an unreadable or empty one into an error
 * message that names the file.
 */
#include "apps/nearmiss/SecretFile.h"

#include "engine/Quote.h"

#include <fstream>

namespace cli {

std::optional<std::string> ReadSecretFile(const std::filesystem::path& file, std::string& error,
                                          std::string_view what) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) {
        error = "cannot read " + std::string(what) + " " + engine::Quote(file.string());
        return std::nullopt;
    }
    // getline removes only the newline, so a file with CRLF line ends would otherwise leave a
    // carriage return in the secret. A first line of just "\r\n" therefore counts as empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
        error = std::string(what) + " " + engine::Quote(file.string()) + " is empty";
        return std::nullopt;
    }
    return line;
}

}  // namespace cli
