/*
 * Keeps the command pages in step with the program's own help. The command names come from the
 * program's answer to an unknown command, so a new command without a page fails here. Each page is
 * then split at its fenced block: the block is compared with the help, and the rest is searched
 * for the option names.
 */
#include "apps/CommandTestSupport.h"
#include "support/FencedBlock.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::RunNearmiss;

const fs::path kPages = fs::path(NEARMISS_SOURCE_DIR) / "docs" / "commands";

// The program's own list, which an unknown command is answered with.
std::vector<std::string> Commands() {
    // The 10 skips the newline and "commands:", leaving the names, which are split at white space.
    const std::string err = RunNearmiss({"no-such-command"}).err;
    std::istringstream words(err.substr(err.find("\ncommands:") + 10));
    std::vector<std::string> names;
    for (std::string name; words >> name;) names.push_back(name);
    return names;
}

// Gives the names without their dashes, each once: "--ad-fill" becomes "ad-fill". Help itself is
// dropped, so pages need not explain it.
std::set<std::string> LongOptions(const std::string& help) {
    std::set<std::string> names;
    const std::regex option("--([a-z][a-z0-9-]*)");
    for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it)
        names.insert((*it)[1]);
    names.erase("help");
    return names;
}

// Each command's page, docs/commands/NAME.md, holds under its "## Options"
// heading what `nearmiss NAME --help` prints, and names every long option in
// its prose. NEARMISS_WRITE_PAGES=1 writes the blocks anew from the help.
TEST(CommandPagesTest, EachPageHoldsItsCommandsHelpAndNamesEveryOption) {
    // Being set is enough, whatever the value.
    const bool write = std::getenv("NEARMISS_WRITE_PAGES") != nullptr;
    const std::vector<std::string> commands = Commands();
    // An empty list would let the loop pass without checking a page.
    ASSERT_FALSE(commands.empty());
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const fs::path file = kPages / (command + ".md");
        ASSERT_TRUE(fs::is_regular_file(file)) << file << ": the command has no page";
        std::string page = testing_support::ReadFile(file);
        const auto block = testing_support::FencedBlockAfter(page, "## Options");
        ASSERT_TRUE(block) << file << ": no fenced block under \"## Options\"";
        const std::string help = RunNearmiss({command, "--help"}).out;
        if (write) {
            page.replace(block->begin, block->end - block->begin, help);
            testing_support::WriteFile(file, page);
            // A writing run compares nothing, so missing prose shows only in the next ordinary
            // run.
            continue;
        }
        EXPECT_EQ(page.substr(block->begin, block->end - block->begin), help)
            << file << "'s Options block is not what `nearmiss " << command
            << " --help` prints; NEARMISS_WRITE_PAGES=1 ctest --preset asan -R CommandPagesTest "
               "writes it anew";
        // The block is cut out because the help in it would otherwise count as a mention of each
        // option.
        const std::string prose = page.substr(0, block->begin) + page.substr(block->end);
        // The lookahead wants the whole name: "--ad-fill-rate" is no mention of "--ad-fill".
        for (const std::string& name : LongOptions(help))
            EXPECT_TRUE(std::regex_search(prose, std::regex("--" + name + "(?![a-z0-9-])")))
                << file << " says nothing of --" << name << " beside its Options block";
    }
}

}  // namespace
