#pragma once

#include <CLI/CLI.hpp>

namespace cli {

// A whole number in [min, max], with a one-line message naming the bounds.
CLI::Validator WholeNumberIn(long long min, long long max);

// A folder, or a path where one can be made: no part of it that exists is a file.
CLI::Validator FolderPath();

}  // namespace cli
