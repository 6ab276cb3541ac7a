/*
 * Checks the lookup that maps a mistyped word to the closest name in a list, or to nothing when no
 * name is near enough, including for empty input.
 */
#include "apps/nearmiss/common/NearestName.h"

#include <gtest/gtest.h>

namespace {

TEST(NearestNameTest, NamesTheOptionASlipWasMeantFor) {
    const std::vector<std::string> names = {"levels", "seed", "profile", "data", "json", "jobs"};
    struct Case {
        const char* typed;
        std::optional<std::string> meant;
    } const cases[] = {
        {"levles", "levels"},  // two letters swapped
        {"level", "levels"},   // one left out
        {"leevels", "levels"}, {"profil", "profile"},     {"seeed", "seed"},  {"jsno", "json"},
        {"levels", "levels"},  {"lvls", std::nullopt},  // two slips in four letters
        {"x", std::nullopt},   {"players", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(cli::NearestName(c.typed, names), c.meant);
    }
}

TEST(NearestNameTest, TheFewestSlipsWinAndATieGoesToTheFirstListed) {
    // "jobz" is one letter from "jobs" but three from "json". "jos" is one missing letter from
    // either candidate, so only the list order decides.
    EXPECT_EQ(cli::NearestName("jobz", {"json", "jobs"}), "jobs");
    EXPECT_EQ(cli::NearestName("jos", {"jobs", "joss"}), "jobs");
}

}  // namespace
