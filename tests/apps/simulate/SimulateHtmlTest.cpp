/*
 * Turns a small hand-made simulate document into a page with cli::SimulateHtml and checks the page
 * by searching its text. Figures() joins two documents of three groups; the second scales many of
 * its figures by 1.5, so that a swapped or repeated column shows. Count, PlotsOf, Matches and
 * RowWith cut out the pieces of the page that the tests compare. Expected texts follow from the
 * fixture's numbers, so changing one fixture value can move expectations in several tests. The
 * last test opens the page in headless Chromium, to see that a real browser reads and draws it.
 */
#include "apps/nearmiss/simulate/SimulateHtml.h"
#include "support/HeadlessChromium.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <locale>
#include <regex>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// The list `reached` in Group is written out with kLevels + 1 entries, one per level from 0 to 12,
// so this constant and that list have to change together.
constexpr int kLevels = 12;

// One group of a document; `more` moves its figures so that the documents differ.
Json Group(const std::string& profile, int players, double more) {
    // The index is the highest level reached, the value a count of players. The counts add up to
    // 40 and the levels weighted by them to 321, so the mean is 321 / 40 = 8.025. Every group gets
    // this same list, whatever its `players`.
    Json reached = Json::array({0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 4, 6});
    Json interstitials = Json::array();
    Json rewarded = Json::array();
    Json money = Json::array();
    for (int level = 1; level <= kLevels; ++level) {
        interstitials.push_back(level >= 3 ? 0.5 * more : 0.0);
        rewarded.push_back(0.1);
        money.push_back(25.0 * level * more);
    }
    Json packs = Json::array();
    for (int pack = 1; pack <= 8; ++pack) {
        // Pack 1 gets 36 players and, with `more` at 1, a mean level of 12.5. Pack 8 gets nobody,
        // and its mean of 0.0 stands for no value rather than for level 0.
        const int unlocked = pack == 8 ? 0 : 40 - 4 * pack;
        packs.push_back({{"pack", pack},
                         {"players", unlocked},
                         {"mean_level", unlocked == 0 ? 0.0 : 11 + 1.5 * pack * more}});
    }
    // The third of the five distribution values is the one the plot names as the median. With
    // `more` at 1.5 it becomes 0.01845, still below the 0.02 after it, so the list stays in rising
    // order.
    return {{"profile", profile},
            {"players", players},
            {"levels_reached", reached},
            {"stuck_share", 0.125 * more},
            {"interstitials_per_player", 4.2 * more},
            {"rewarded_per_player", 1.3},
            {"interstitials_per_level", interstitials},
            {"rewarded_per_level", rewarded},
            {"revenue_per_player", 0.0142 * more},
            {"revenue_per_player_distribution",
             Json::array({0.001, 0.004, 0.0123 * more, 0.02, 0.031})},
            {"noads_purchases", 3},
            {"money_over_levels", money},
            {"race_wins_per_player", 0.8},
            {"packs_owned_per_player", 1.4},
            {"pack_unlock_levels", packs},
            {"records_per_player_per_level", 5.1},
            {"bytes_per_player_per_level", 2400.0}};
}

// Names that hold markup: kOther is used as a document name and kPro as a profile name. Between
// them they bring angle brackets, an ampersand and double quotes onto the page.
constexpr const char* kOther = "<i>B</i>.json";
constexpr const char* kOtherEscaped = "&lt;i&gt;B&lt;/i&gt;.json";
constexpr const char* kPro = "<b>pro</b> & \"co\"";

// The "all" group has to stay last, at index 2, because the broken-figures cases below reach it by
// that index. Its 40 players are the 28 and 12 of the other two.
Json Document(const std::string& name, double more) {
    return {{"name", name},
            {"groups", Json::array({Group("casual", 28, more), Group(kPro, 12, more),
                                    Group("all", 40, more)})}};
}

Json Difference(const std::string& figure, double difference, double low, double high,
                bool significant) {
    return {{"from", "A.json"},
            {"to", kOther},
            {"profile", "all"},
            {"figure", figure},
            {"difference", difference},
            {"low", low},
            {"high", high},
            {"significant", significant}};
}

// Each call builds a new value, so a test can break its own copy without changing what another
// test sees.
Json Figures() {
    return {
        {"kind", "simulate"},
        {"players", 40},
        {"levels", kLevels},
        {"seed", 7},
        {"profiles", Json::array({{{"name", "casual"}, {"share", 70}, {"players", 28}},
                                  {{"name", kPro}, {"share", 30}, {"players", 12}}})},
        {"documents", Json::array({Document("A.json", 1.0), Document(kOther, 1.5)})},
        {"differences", Json::array({Difference("revenue_per_player", 0.0071, 0.0049, 0.0093, true),
                                     Difference("stuck_share", 0.0625, -0.01, 0.13, false)})}};
}

// The values of the page's data-plot attribute. Five kinds for two documents make the 10 SVGs that
// the tests count.
constexpr const char* kPlotKinds[] = {"levels-reached", "interstitials-per-level",
                                      "money-over-levels", "pack-unlock-levels",
                                      "revenue-per-player"};

// Counts matches that don't overlap, since the search goes on after the whole match. `part` must
// not be empty: the position would never advance and the loop would not end.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The SVG of each plot of one kind, in the documents' order.
std::vector<std::string> PlotsOf(const std::string& page, const std::string& kind) {
    std::vector<std::string> plots;
    const std::string start = "data-plot=\"" + kind + "\"";
    // A piece starts at the attribute, not at the tag that carries it, and stops just before the
    // next closing svg tag. Text inside the plot can be searched without meeting the plot beside
    // it.
    for (std::size_t at = page.find(start); at != std::string::npos; at = page.find(start, at + 1))
        plots.push_back(page.substr(at, page.find("</svg>", at) - at));
    return plots;
}

// Returns the first capture group of each match, so the pattern needs one. The results are copies
// and stay valid after `text` is gone, which callers rely on when they pass a temporary.
std::vector<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        found.push_back((*it)[1]);
    return found;
}

// The table row that holds the text.
std::string RowWith(const std::string& page, const std::string& text) {
    // The first hit decides the row, so a label used in several tables needs more text to single
    // out a later one. Text that isn't found gives an empty row.
    const std::size_t at = page.find(text);
    if (at == std::string::npos) return "";
    const std::size_t begin = page.rfind("<tr", at);
    return page.substr(begin, page.find("</tr>", at) - begin);
}

// The bare double slash also catches addresses without a scheme. The http: check rules out an SVG
// namespace declaration too, which SVG placed directly in HTML does not need.
TEST(SimulateHtmlTest, ThePageNeedsNothingFromOutside) {
    const std::string page = cli::SimulateHtml(Figures());
    for (const char* outside : {"http:", "https:", "//", "src=", "href=", "url(", "@import",
                                "<script", "<link", "<img", "<iframe"}) {
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
    // A backward search from position 0 can match only at the very start, so this checks what the
    // page begins with.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
}

// The bound adds up to 1 + 3 + 10 + 2 = 16 places. It is a minimum, so the page may name the
// document more often, but a place that drops or wrongly escapes the name can bring the count
// below it.
TEST(SimulateHtmlTest, NamesFromTheDocumentAreEscapedEverywhere) {
    const std::string page = cli::SimulateHtml(Figures());
    EXPECT_EQ(page.find("<i>"), std::string::npos);
    EXPECT_EQ(page.find("<b>pro"), std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;pro&lt;/b&gt; &amp; &quot;co&quot;"), std::string::npos);
    // The page title, the figures' columns, each plot's title and tooltip, the differences.
    EXPECT_GE(Count(page, kOtherEscaped), 1u + 3u + 2u * 5u + 2u);
}

TEST(SimulateHtmlTest, EachPlotIsThereForEachDocumentWithTheirValues) {
    const std::string page = cli::SimulateHtml(Figures());
    for (const char* kind : kPlotKinds) {
        const std::vector<std::string> plots = PlotsOf(page, kind);
        // This has to stop the test on failure, because the next lines index both plots.
        ASSERT_EQ(plots.size(), 2u) << kind;
        EXPECT_NE(plots[0].find("A.json"), std::string::npos) << kind;
        EXPECT_NE(plots[1].find(kOtherEscaped), std::string::npos) << kind;
        EXPECT_EQ(plots[1].find("no data"), std::string::npos) << kind;
    }
    EXPECT_EQ(Count(page, "<svg"), 10u);
    EXPECT_EQ(Count(page, "</svg>"), 10u);
    // One rect in the plot is not a bar, hence the 1 taken off the count below.
    const std::vector<std::string> packs = PlotsOf(page, "pack-unlock-levels");
    // Seven packs unlocked, the eighth by nobody, so it has no bar.
    EXPECT_EQ(Count(packs[0], "<rect") - 1, 7u);
    EXPECT_NE(packs[0].find(">12.5</text>"), std::string::npos);
    EXPECT_NE(packs[0].find("pack 1: 36 players, at level 12.5 on average"), std::string::npos);
    EXPECT_NE(PlotsOf(page, "revenue-per-player")[0].find("median 0.0123"), std::string::npos);
    EXPECT_NE(PlotsOf(page, "levels-reached")[0].find("level 12: 6 players"), std::string::npos);
}

// Equal tick labels in the same order show that both plots use one scale. With a scale for each
// document, bars of equal height would stand for different amounts.
TEST(SimulateHtmlTest, SideBySidePlotsShareTheirAxes) {
    const std::string page = cli::SimulateHtml(Figures());
    const std::regex ytick("class=\"ytick\"[^>]*>([^<]*)<");
    const std::regex xtick("class=\"xtick\"[^>]*>([^<]*)<");
    for (const char* kind : kPlotKinds) {
        const std::vector<std::string> plots = PlotsOf(page, kind);
        ASSERT_EQ(plots.size(), 2u) << kind;
        EXPECT_GE(Matches(plots[0], ytick).size(), 3u) << kind;
        EXPECT_EQ(Matches(plots[0], ytick), Matches(plots[1], ytick)) << kind;
        EXPECT_EQ(Matches(plots[0], xtick), Matches(plots[1], xtick)) << kind;
    }
    // The second document's money reaches 450, above the first one's 300.
    const std::vector<std::string> money = Matches(PlotsOf(page, "money-over-levels")[0], ytick);
    // The ticks run upward, so the last one is the top of the axis. The first document's own plot
    // reaches 500 only because the second document's 450 counts for it too.
    EXPECT_EQ(money.back(), "500");
}

TEST(SimulateHtmlTest, TheTablesHoldEveryDocumentAndGroup) {
    const std::string page = cli::SimulateHtml(Figures());
    EXPECT_NE(page.find("Players per document: <b>40</b>"), std::string::npos);
    EXPECT_NE(page.find("Seed: <b>7</b>"), std::string::npos);
    // Three groups of two documents: the first's figure, then the second's.
    const std::string revenue = RowWith(page, "<td>Ad revenue per player</td>");
    // The two cells must stand next to each other, which fixes the order of the documents: 0.0142,
    // then 0.0142 * 1.5 = 0.0213.
    EXPECT_EQ(Count(revenue, "<td class=\"num\">0.0142</td><td class=\"num\">0.0213</td>"), 3u)
        << revenue;
    const std::string level = RowWith(page, "<td>Mean highest level reached</td>");
    // The mean comes from the level counts themselves, 321 / 40. Dividing by a group's `players`
    // would give about 11.46 for the group of 28.
    EXPECT_EQ(Count(level, "<td class=\"num\">8.025</td>"), 6u) << level;
}

TEST(SimulateHtmlTest, OnlySignificantDifferencesAreMarked) {
    const std::string page = cli::SimulateHtml(Figures());
    // The signed number belongs to the search text because the same label also has a row in the
    // figures table, which comes earlier on the page.
    const std::string revenue =
        RowWith(page, "<td>Ad revenue per player</td><td class=\"num\">+0.0071");
    EXPECT_NE(revenue.find("class=\"significant\""), std::string::npos) << revenue;
    EXPECT_NE(revenue.find("&#9679; significant"), std::string::npos) << revenue;
    EXPECT_NE(revenue.find("[+0.0049, +0.0093]"), std::string::npos) << revenue;
    const std::string stuck =
        RowWith(page, "<td>Share of players stuck</td><td class=\"num\">+0.0625");
    // This would also hold for an empty row. The interval check after it shows that the row was
    // found.
    EXPECT_EQ(stuck.find("significant"), std::string::npos) << stuck;
    EXPECT_NE(stuck.find("[-0.01, +0.13]"), std::string::npos) << stuck;
}

// Groups digits by three with points and writes a decimal comma, so 1234.5 becomes 1.234,5. The
// grouping string holds the byte 3, not the character '3'.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(SimulateHtmlTest, NumbersHaveAPointWhateverTheLocale) {
    const std::string expected = cli::SimulateHtml(Figures());
    // The new locale owns the facet and deletes it with its last copy. It has no name, so the C
    // library's locale has to be set by a call of its own.
    const std::locale before =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    // Where the machine has it, the C library's numbers use a comma too.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const std::string page = cli::SimulateHtml(Figures());
    // Both locales belong to the whole process, so they are put back before the checks and before
    // any later test formats a number.
    std::setlocale(LC_NUMERIC, "C");
    std::locale::global(before);
    EXPECT_EQ(page, expected);
    EXPECT_NE(page.find("0.0142"), std::string::npos);
}

// Broken or thin figures: the page still ends and says "no data" where figures are missing.
TEST(SimulateHtmlTest, MissingFiguresSayNoDataOnAWholePage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string expected;  // in the page
    };
    const std::vector<Case> cases = {
        {"no documents", [](Json& f) { f["documents"] = Json::array(); }, "no data"},
        {"a document without groups", [](Json& f) { f["documents"][1]["groups"] = Json::array(); },
         "no data"},
        {"zero players",
         [](Json& f) {
             // The level counts now add up to 0, so a mean over them would divide zero by zero.
             Json& all = f["documents"][1]["groups"][2];
             all["players"] = 0;
             all["levels_reached"] = Json::array({0, 0, 0});
         },
         "no data"},
        {"values not finite",
         [&](Json& f) {
             // Infinity goes to level 4 of the money and NaN to the median, so a plot's scale as
             // well as its labels meet a value that can't be drawn.
             Json& all = f["documents"][0]["groups"][2];
             all["revenue_per_player"] = nan;
             all["money_over_levels"][3] = inf;
             all["revenue_per_player_distribution"][2] = nan;
             f["differences"][0]["low"] = -inf;
         },
         "no data"},
        {"values far out of range",
         [](Json& f) {
             // Converting a double this large to an integer type is undefined in C++, so pack
             // numbers need a range check before they serve as an index or a position.
             Json& all = f["documents"][1]["groups"][2];
             all["pack_unlock_levels"][0]["pack"] = -1e300;
             all["pack_unlock_levels"][1]["pack"] = 1e300;
             all["money_over_levels"][0] = 1e300;
             all["revenue_per_player_distribution"][0] = -1e300;
         },
         "1.000e+300"},
        {"members of the wrong type",
         [](Json& f) {
             // The JSON library throws when a value is read as a type it doesn't hold, so the page
             // has to check types before it reads. The pack list mixes a number and a string where
             // objects belong.
             f["players"] = "forty";
             f["profiles"] = 3;
             f["documents"][0]["groups"][2]["levels_reached"] = "many";
             f["documents"][0]["groups"][2]["pack_unlock_levels"] = Json::array({1, "x"});
             f["differences"] = Json::object();
         },
         "no data"},
        {"a single document",
         [](Json& f) {
             f["documents"].erase(1);
             f["differences"] = Json::array();
         },
         "a single document has nothing to compare"},
        {"no figures at all", [](Json& f) { f = Json(); }, "no data"},
    };
    // The character before must not be a letter, which lets words such as "finance" pass. A word
    // that begins with "inf" or "nan" after a space would match, so the page's own wording has to
    // avoid those.
    const std::regex notANumber("[^a-z](nan|inf)", std::regex::icase);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json figures = Figures();
        c.change(figures);
        const std::string page = cli::SimulateHtml(figures);
        EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
        // The closing text is 7 + 7 + 1 = 15 characters long. Finding it at the very end shows
        // that the page was written to its end.
        EXPECT_EQ(page.substr(page.size() - 15), "</body></html>\n");
        EXPECT_NE(page.find(c.expected), std::string::npos);
        EXPECT_FALSE(std::regex_search(page, notANumber));
        EXPECT_EQ(Count(page, "<svg"), Count(page, "</svg>"));
        EXPECT_EQ(Count(page, "<table"), Count(page, "</table>"));
    }
}

TEST(SimulateHtmlTest, HeadlessChromiumShowsTheRunsFigures) {
    testing_support::TempDir dir;
    const auto report = dir / "report.html";
    testing_support::WriteFile(report, cli::SimulateHtml(Figures()));

    const testing_support::ChromiumRun dom = testing_support::DumpDom(report);
    ASSERT_EQ(dom.error, "") << dom.err;
    ASSERT_EQ(dom.status, 0) << dom.err;
    // The browser read the names as text and built every plot.
    EXPECT_EQ(Count(dom.out, "<svg"), 10u);
    // The browser writes its parsed tree back as HTML and escapes text again. The escaped name
    // therefore means it was read as text; an i element would appear as a tag.
    EXPECT_NE(dom.out.find(kOtherEscaped), std::string::npos);
    EXPECT_EQ(dom.out.find("<i>"), std::string::npos);
    EXPECT_NE(dom.out.find(">12.5</text>"), std::string::npos);
    EXPECT_NE(dom.out.find(">median 0.0123</text>"), std::string::npos);
    EXPECT_NE(dom.out.find("<td class=\"num\">0.0213</td>"), std::string::npos);

    // A blank page of the same size is the picture of nothing drawn.
    const auto blank = dir / "blank.html";
    testing_support::WriteFile(blank, "<!DOCTYPE html><html><body></body></html>");
    const auto shot = dir / "report.png";
    const auto blankShot = dir / "blank.png";
    for (const auto& [page, png] : {std::pair{report, shot}, std::pair{blank, blankShot}}) {
        const testing_support::ChromiumRun run = testing_support::Screenshot(page, png, 1200, 2000);
        ASSERT_EQ(run.error, "") << run.err;
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const std::string picture = testing_support::ReadFile(shot);
    const testing_support::PngSize size = testing_support::ReadPngSize(picture);
    EXPECT_EQ(size.width, 1200);
    EXPECT_EQ(size.height, 2000);
    // An evenly white picture compresses to very little, so the file size tells a drawn page from
    // an empty one. Both shots need the same width and height for the comparison to mean anything.
    EXPECT_GT(picture.size(), 4 * testing_support::ReadFile(blankShot).size());
}

}  // namespace
