#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace cli {

// The whole of `text` as a decimal whole number, or none.
std::optional<long long> WholeNumber(std::string_view text);

// A whole number in [min, max], with a one-line message naming the bounds.
CLI::Validator WholeNumberIn(long long min, long long max);

// A seed: a whole number from 0 to 2^64 - 1, never a negative one wrapped round.
CLI::Validator SeedNumber();

// A number (a decimal fraction allowed) in [min, max].
CLI::Validator NumberIn(double min, double max);

// A folder, or a path where one can be made: no part of it that exists is a file.
CLI::Validator FolderPath();

// The base address of another analytics service, as `--analytics` gives it,
// without its trailing slashes; none, with `error`, when it is not http or https.
std::optional<std::string> AnalyticsAddress(std::string_view url, std::string& error);

}  // namespace cli
