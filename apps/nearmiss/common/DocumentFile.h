#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

namespace cli {

// The largest document a command reads (1 MiB); the game's are a few kilobytes.
inline constexpr std::size_t kMaxDocumentBytes = 1 << 20;

// "standard input" for "-", else the quoted file name.
std::string SourceName(const std::string& file);

// The whole file ("-": `in`), or none with the reason in `error`.
std::optional<std::string> ReadDocumentFile(const std::string& file, std::istream& in,
                                            std::string& error);

}  // namespace cli
