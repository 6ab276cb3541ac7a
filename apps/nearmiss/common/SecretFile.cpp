/*
 * Reads a secret from the first line of a file, falling back to the development key in the data
 * folder when no file is named.
 */
#include "apps/nearmiss/common/SecretFile.h"

#include "engine/Quote.h"

#include <fstream>

namespace cli {

std::optional<std::string> ReadSecretFile(const std::filesystem::path& file, std::string& error,
                                          std::string_view what) {
    std::ifstream in(file);
    std::string line;
    // A file with no bytes fails here as unreadable; one whose first line is blank is reported as
    // empty below.
    if (!in || !std::getline(in, line)) {
        error = "cannot read " + std::string(what) + " " + engine::Quote(file.string());
        return std::nullopt;
    }
    // A file with Windows line ends leaves a carriage return, which would otherwise become part of
    // the secret.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
        error = std::string(what) + " " + engine::Quote(file.string()) + " is empty";
        return std::nullopt;
    }
    return line;
}

std::optional<std::string> ReadGameSecret(const std::string& file,
                                          const std::filesystem::path& dataFolder,
                                          std::string& error) {
    auto secret = ReadSecretFile(
        file.empty() ? dataFolder / kDevelopmentKeyFile : std::filesystem::path(file), error);
    if (!secret && file.empty()) error += " (nearmiss play makes it in its data folder)";
    return secret;
}

}  // namespace cli
