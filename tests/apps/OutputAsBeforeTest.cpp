#include "apps/CommandTestSupport.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::RunNearmiss;

const fs::path kExpected = fs::path(NEARMISS_SOURCE_DIR) / "tests" / "apps" / "expected";

// What the machine's clocks and ports put into the output; the rest is the
// player's and the settings', and stays as it was to the byte.
std::string WithoutMachineFigures(std::string out, bool delivered) {
    const std::pair<const char*, const char*> machine[] = {
        {R"re(in [0-9.]+ s of real time \([0-9]+x\))re", "in ~ s of real time (~x)"},
        {R"re(127\.0\.0\.1:[0-9]+)re", "127.0.0.1:~"},
        // Milliseconds of the machine's calendar: stamps, session ids, session ends.
        {R"re(\b[0-9]{13}\b)re", "~"},
        {R"re("real_duration","value_double1":[-0-9.e+]+)re",
         R"re("real_duration","value_double1":~)re"},
        {R"re("real_seconds":[^,]+,"speed":[^,]+)re", R"re("real_seconds":~,"speed":~)re"},
    };
    for (const auto& [pattern, stand] : machine)
        out = std::regex_replace(out, std::regex(pattern), stand);
    // A service's answers come on the machine's time: what it has by the close may vary.
    if (delivered)
        out = std::regex_replace(out, std::regex("[0-9]+ delivered, [0-9]+ pending"),
                                 "~ delivered, ~ pending");
    return out;
}

// The first line that differs, rather than two pages of output.
void ExpectSameLines(const std::string& out, const std::string& expected) {
    std::istringstream a(out), b(expected);
    std::string got, want;
    for (int line = 1;; ++line) {
        const bool more = static_cast<bool>(std::getline(a, got));
        const bool wanted = static_cast<bool>(std::getline(b, want));
        if (!more && !wanted) return;
        ASSERT_TRUE(more && wanted && got == want)
            << "line " << line << "\n  printed: " << (more ? got : "(nothing)")
            << "\n  before:  " << (wanted ? want : "(nothing)");
    }
}

struct Case {
    std::string name;
    // Run one after another on one data folder.
    std::vector<std::vector<std::string>> runs;
    bool delivered = false;
    // gtest names the case by it instead of dumping its bytes.
    friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

std::vector<Case> Cases() {
    const std::string pace = (kExpected / "pace.json").string();
    const std::string plain = (kExpected / "plain.json").string();
    const std::vector<std::string> simulate = {
        "simulate", "--players", "6",        "--levels",   "30",
        "--config", plain,       "--config", pace,         "--seed",
        "3",        "--jobs",    "2",        "--profiles", "casual:50,perfect:50"};
    std::vector<std::string> simulateJson = simulate;
    simulateJson.push_back("--json");
    return {
        {"play_casual_120", {{"play", "--fresh", "--offline", "--levels", "120", "--seed", "1"}}},
        {"play_perfect_60",
         {{"play", "--fresh", "--offline", "--levels", "60", "--seed", "2", "--profile",
           "perfect"}}},
        {"play_casual_40_json",
         {{"play", "--fresh", "--offline", "--levels", "40", "--seed", "3", "--json"}}},
        {"play_continued",
         {{"play", "--fresh", "--offline", "--levels", "20", "--seed", "5", "--push", "grant"},
          {"play", "--offline", "--levels", "20", "--seed", "6"}}},
        {"play_service_paced",
         {{"play", "--fresh", "--levels", "40", "--seed", "9", "--remote-config", pace}},
         true},
        {"simulate", {simulate}},
        {"simulate_json", {simulateJson}},
    };
}

struct OutputAsBeforeTest : ::testing::TestWithParam<Case> {};

// play and simulate print, for these seeds, profiles and settings, what they
// printed when the expected files were written; a change of the code's shape
// must leave them as they are. NEARMISS_WRITE_EXPECTED=1 writes them anew, for
// a change that means to change what a player meets.
TEST_P(OutputAsBeforeTest, PrintsWhatItPrintedBefore) {
    const Case& c = GetParam();
    testing_support::TempDir dir;
    std::string out;
    for (std::vector<std::string> args : c.runs) {
        if (args.front() == "play")
            args.insert(args.begin() + 1, {"--data", (dir / "data").string()});
        const testing_support::CommandRun run = RunNearmiss(args);
        ASSERT_EQ(run.status, 0) << run.err;
        out += WithoutMachineFigures(run.out, c.delivered);
    }
    const fs::path expected = kExpected / (c.name + ".txt");
    if (std::getenv("NEARMISS_WRITE_EXPECTED") != nullptr)
        testing_support::WriteFile(expected, out);
    else
        ExpectSameLines(out, testing_support::ReadFile(expected));
}

INSTANTIATE_TEST_SUITE_P(Runs, OutputAsBeforeTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
