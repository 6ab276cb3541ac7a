/*
 * Runs the program's command line inside the test process, with string streams for its input,
 * output and errors, and hands back the status and both texts for the test to check.
 */
#pragma once

#include "apps/nearmiss/CommandLine.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

struct CommandRun {
    int status = 0;
    std::string out;
    std::string err;

    // Each line of the output read as one JSON document.
    std::vector<nlohmann::json> JsonLines() const {
        // The parser throws on a line that is not JSON, an empty one included, which fails the
        // calling test.
        std::vector<nlohmann::json> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
};

inline CommandRun RunNearmiss(std::vector<std::string> args, const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    CommandRun run;
    run.status = cli::RunCommandLine(args, in, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

}  // namespace testing_support
