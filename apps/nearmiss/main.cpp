/*
 * Passes the arguments after the program name to RunCommandLine and returns its result.
 */
#include "apps/nearmiss/CommandLine.h"

#include <iostream>

int main(int argc, char** argv) {
    return cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout,
                               std::cerr);
}
