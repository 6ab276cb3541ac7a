#include "apps/CommandTestSupport.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunNearmiss;

const fs::path kExpected = fs::path(NEARMISS_SOURCE_DIR) / "tests" / "apps" / "expected";

struct Case {
    std::string name;
    std::string seed;
    std::string profiles;
    // Settings documents in tests/apps/expected, one population each.
    std::vector<std::string> configs;
    std::string jobs = "1";
    friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

const Case kCases[] = {
    {"casual_plain", "1", "casual:100", {"plain.json"}},
    {"perfect_paced", "2", "perfect:100", {"pace.json"}},
    {"mixed_both", "17", "casual:60,perfect:40", {"plain.json", "pace.json"}, "2"},
    {"casual_paced", "40", "casual:100", {"pace.json", "plain.json"}, "3"},
};

struct SimulateFiguresAsBeforeTest : ::testing::TestWithParam<Case> {};

// simulate writes, for these seeds, profiles and documents, the figures it
// wrote when the expected files were made, to the byte: a change that means
// to make a player cost less must not change what any player met.
// NEARMISS_WRITE_EXPECTED=1 writes them anew, for a change that means to.
TEST_P(SimulateFiguresAsBeforeTest, WritesTheFiguresItWroteBefore) {
    const Case& c = GetParam();
    testing_support::TempDir dir;
    std::vector<std::string> args = {"simulate",
                                     "--players",
                                     "4",
                                     "--levels",
                                     "25",
                                     "--seed",
                                     c.seed,
                                     "--profiles",
                                     c.profiles,
                                     "--jobs",
                                     c.jobs,
                                     "--out",
                                     (dir / "out").string()};
    for (const std::string& config : c.configs)
        args.insert(args.end(), {"--config", (kExpected / config).string()});
    const testing_support::CommandRun run = RunNearmiss(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string figures = ReadFile(dir / "out" / "figures.json");
    const fs::path expected = kExpected / ("figures_" + c.name + ".json");
    if (std::getenv("NEARMISS_WRITE_EXPECTED") != nullptr)
        testing_support::WriteFile(expected, figures);
    else
        EXPECT_TRUE(figures == ReadFile(expected)) << "figures.json differs from " << expected;
}

INSTANTIATE_TEST_SUITE_P(Runs, SimulateFiguresAsBeforeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
