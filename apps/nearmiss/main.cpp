#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv) {
    CLI::App app{"nearmiss: plays the car game headless and checks its settings"};
    app.require_subcommand(1);

    auto* version = app.add_subcommand("version", "print the program's version");
    version->callback([] { std::cout << "nearmiss " << NEARMISS_VERSION << "\n"; });

    CLI11_PARSE(app, argc, argv);
    return 0;
}
