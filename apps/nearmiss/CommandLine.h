#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

// Runs one command line of the program. A bad argument gets a one-line error
// on `err` and status 2.
int RunCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err);

}  // namespace cli
