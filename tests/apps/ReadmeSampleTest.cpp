#include "apps/CommandTestSupport.h"
#include "support/FencedBlock.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::RunNearmiss;

// The heading line of the README's sample of a `make play` run.
constexpr const char* kSampleHeading = "<!-- a first `make play`, shortened -->";

// A line with its figures and its spacing taken out: what stays from run to run.
std::string Shape(const std::string& line) {
    static const std::regex figure("[0-9]+(\\.[0-9]+)?"), spaces(" +");
    return std::regex_replace(std::regex_replace(line, figure, "#"), spaces, " ");
}

struct Sections {
    std::vector<std::string> timeline;
    std::vector<std::string> summary;
};

// The lines before the first empty one, and those after it.
Sections Split(const std::string& text) {
    Sections sections;
    std::istringstream in(text);
    auto* into = &sections.timeline;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() && into == &sections.timeline)
            into = &sections.summary;
        else
            into->push_back(line);
    }
    return sections;
}

std::set<std::string> Kinds(const std::vector<std::string>& timeline) {
    std::set<std::string> kinds;
    for (const std::string& line : timeline)
        if (line != "...") kinds.insert(line.substr(0, line.find(' ')));
    return kinds;
}

// A summary line up to its first figure's colon or comma.
std::vector<std::string> Beginnings(const std::vector<std::string>& summary) {
    std::vector<std::string> beginnings;
    for (const std::string& line : summary) {
        const std::string shape = Shape(line);
        beginnings.push_back(shape.substr(0, shape.find_first_of(":,")));
    }
    return beginnings;
}

// The README shows what `make play` prints on a fresh folder; a run today has
// the same kinds of lines, its shown lines in that order, and the same summary
// lines. Copy a real run's lines into the sample when this fails.
TEST(ReadmeSampleTest, TheQuickStartSampleHasTheShapeOfARealRun) {
    const std::string readme =
        testing_support::ReadFile(fs::path(NEARMISS_SOURCE_DIR) / "README.md");
    const auto block = testing_support::FencedBlockAfter(readme, kSampleHeading);
    ASSERT_TRUE(block) << "README.md has no sample block after " << kSampleHeading;
    const Sections sample = Split(readme.substr(block->begin, block->end - block->begin));

    testing_support::TempDir dir;
    const auto run = RunNearmiss({"play", "--fresh", "--data", (dir / "data").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Sections real = Split(run.out);

    EXPECT_EQ(Kinds(sample.timeline), Kinds(real.timeline));
    auto next = real.timeline.begin();
    for (const std::string& line : sample.timeline) {
        if (line == "...") continue;
        while (next != real.timeline.end() && Shape(*next) != Shape(line)) ++next;
        ASSERT_NE(next, real.timeline.end()) << "no such line, or not in this order: " << line;
        ++next;
    }
    EXPECT_EQ(Beginnings(sample.summary), Beginnings(real.summary));
}

}  // namespace
