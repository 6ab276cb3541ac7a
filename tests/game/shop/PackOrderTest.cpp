/*
 * Checks the parsing of the star-separated text that assigns a pack to each shop position.
 * ReadPackOrder returns a table of packs, a count of entries, a rule for which positions are shown
 * and a list of problems. The cases feed it well-formed, overlong and broken texts and compare
 * those results directly, with no scene involved. Broken input is reported in the problems list,
 * and the table still has to hold valid pack numbers.
 */
#include "game/shop/PackOrder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Joins copies with stars and puts none at the ends: Repeat("2", 3) gives "2*2*2".
std::string Repeat(const std::string& entry, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += (i ? "*" : "") + entry;
    return text;
}

// Asks about the whole capacity, not just packNo positions, so a position wrongly shown past the
// end of the text would turn up too.
std::vector<int> Shown(const game::PackOrder& order) {
    std::vector<int> positions;
    for (int p = 0; p < game::kPackOrderCapacity; ++p)
        if (order.Shows(p)) positions.push_back(p);
    return positions;
}

const platform::Culture& Culture() { return platform::Culture::EnUs(); }

// Six entries give packNo 6, and the unused seventh slot stays 0. Position 0 belongs to the
// starting pack and is not among those shown.
TEST(PackOrderTest, ReadsOnePackPerPositionAndShowsPositionsFromOne) {
    const game::PackOrder order = game::ReadPackOrder("0*1*3*5*2*4", Culture(), 9);
    EXPECT_THAT(order.problems, IsEmpty());
    EXPECT_EQ(order.packNo, 6);
    EXPECT_THAT(std::vector<int>(order.carNo.begin(), order.carNo.begin() + 7),
                ElementsAre(0, 1, 3, 5, 2, 4, 0));
    EXPECT_THAT(Shown(order), ElementsAre(1, 2, 3, 4, 5));
}

TEST(PackOrderTest, ReportsEachBrokenRuleAndKeepsOnlyWhatCanBeShown) {
    struct Case {
        std::string text;
        // The number of nodes in the shop. With no value, the entries are not checked against a
        // node count.
        std::optional<std::size_t> nodes;
        int packNo;
        std::vector<int> shown;
        std::vector<std::string> problems;
    };
    // An entry outside the pack range is skipped but still counted: "0*1*9*3*0*-2" keeps packNo 6
    // and shows positions 1 and 3. Too few nodes likewise limit what is shown, not the count. An
    // entry that is no integer is harsher, as it sets packNo to 0 and shows nothing. The text
    // 99999999999 belongs to that group because it does not fit a 32-bit int.
    const Case cases[] = {
        {Repeat("1", 31),
         40,
         30,
         [] {
             std::vector<int> all;
             for (int p = 1; p < 30; ++p) all.push_back(p);
             return all;
         }(),
         {"has 31 entries, more than the shop's 30 positions",
          "entry 0 \"1\" is not the starting pack 0: node 0 keeps the scene's pack, but the shop "
          "passes pack 1 for it"}},
        {"0*1*9*3*0*-2",
         9,
         6,
         {1, 3},
         {"entry 2 \"9\" is not a pack number from 1 to 8",
          "entry 4 \"0\" is not a pack number from 1 to 8",
          "entry 5 \"-2\" is not a pack number from 1 to 8"}},
        {"0*1*2*3*4*5",
         3,
         6,
         {1, 2},
         {"has 6 entries, more than the shop's 3 nodes: those from position 3 on are not shown"}},
        {"0*1*2*3*4*5", std::nullopt, 6, {1, 2, 3, 4, 5}, {}},
        {"12*1", 9, 2, {1}, {"entry 0 \"12\" is not a pack number from 0 to 8"}},
        {"0*2*x*3",
         9,
         0,
         {},
         {"entry 2 \"x\" is not a decimal integer: the shop stops reading there and relabels no "
          "pack"}},
        {"",
         9,
         0,
         {},
         {"entry 0 \"\" is not a decimal integer: the shop stops reading there and relabels no "
          "pack"}},
        {"0*99999999999",
         9,
         0,
         {},
         {"entry 1 \"99999999999\" is not a decimal integer: the shop stops reading there and "
          "relabels no pack"}},
    };
    for (const Case& c : cases) {
        const game::PackOrder order = game::ReadPackOrder(c.text, Culture(), c.nodes);
        EXPECT_EQ(order.packNo, c.packNo) << c.text;
        EXPECT_THAT(Shown(order), ElementsAreArray(c.shown)) << c.text;
        EXPECT_THAT(order.problems, ElementsAreArray(c.problems)) << c.text;
        // Goes through the whole table, including slots of skipped or unread entries, because
        // callers may look up a position that is not shown.
        for (int pack : order.carNo) EXPECT_TRUE(game::IsPackNumber(pack)) << c.text;
    }
}

// packNo drops to 0 for such a text, yet the 2 read before the "x" remains. The 3 after it is not
// read, so its slot keeps 0.
TEST(PackOrderTest, EntriesBeforeAnUnreadableOneStayInTheTable) {
    const game::PackOrder order = game::ReadPackOrder("0*2*x*3", Culture(), 9);
    EXPECT_EQ(order.carNo[1], 2);
    EXPECT_EQ(order.carNo[3], 0);
}

TEST(PackOrderTest, ALongTextIsReadNoFurtherThanTheShopsPositions) {
    const std::string text = Repeat("2", 200000);
    const game::PackOrder order = game::ReadPackOrder(text, Culture(), 9);
    // The count is cut to the 30 positions, while the message still gives the full 200000 entries.
    // Of the problems, the one about the length comes first.
    EXPECT_EQ(order.packNo, game::kPackOrderCapacity);
    EXPECT_EQ(order.problems.front(), "has 200000 entries, more than the shop's 30 positions");
}

}  // namespace
