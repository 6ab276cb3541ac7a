#pragma once

#include <CLI/CLI.hpp>

namespace cli {

// A whole number in [min, max], with a one-line message naming the bounds.
CLI::Validator WholeNumberIn(long long min, long long max);

}  // namespace cli
