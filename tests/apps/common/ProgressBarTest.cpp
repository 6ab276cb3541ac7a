/*
 * Checks the wording of the progress line, then how the bar shares a stream with the play report
 * and stays silent without a terminal.
 */
#include "apps/nearmiss/common/ProgressBar.h"
#include "apps/nearmiss/play/PlayReport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(ProgressBarTest, SaysHowFarHowFastAndHowLongIsLeft) {
    struct Case {
        long long done, total;
        double seconds;
        const char* text;
    } const cases[] = {
        {0, 20, 0.0, "[..............................] 0% 0/20 levels"},
        {5, 20, 2.0, "[#######.......................] 25% 5/20 levels, 2.5 levels/s, 6 s left"},
        {10, 20, 1.0, "[###############...............] 50% 10/20 levels, 10 levels/s, 1 s left"},
        {20, 20, 4.0, "[##############################] 100% 20/20 levels, 5.0 levels/s, 0 s left"},
        {3, 0, 1.0, "[##############################] 100% 3/0 levels, 3.0 levels/s, 0 s left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // For 5 of 20 in 2 s the rate is 2.5, the 15 left take 6 s, and a quarter of 30 cells,
        // 7.5, is drawn as 7. No elapsed time leaves out rate and remainder, and a total of zero
        // counts as complete.
        EXPECT_EQ(cli::ProgressText(c.done, c.total, "levels", c.seconds), c.text);
    }
}

// The bar and the timeline share one terminal, here one stream.
TEST(ProgressBarTest, ATimelineLineWipesTheBarAndTheBarComesBackAfterIt) {
    std::ostringstream terminal;
    cli::PlayReport report(terminal, false);
    {
        cli::ProgressBar bar(terminal, 20, "levels", true);
        // The report is declared outside the bar's scope and writes nothing after the bar is gone.
        report.KeepClearOf(bar);
        bar.Show(1, ", 30x real time");
        report.Absence({12, false});
        report.EndFrame();
        const std::string text = terminal.str();
        // "\r" returns to the line's start and "\033[K" erases to its end, so "away" starts on an
        // emptied line.
        const auto wiped = text.find("30x real time\033[K\r\033[Kaway");
        EXPECT_NE(wiped, std::string::npos) << text;
        // Drawn again at once, though a tenth of a second has not passed.
        bar.Show(2, ", 30x real time");
        EXPECT_NE(terminal.str().find("2/20 levels", wiped), std::string::npos);
    }
    // Leaving the scope wipes the bar.
    EXPECT_TRUE(terminal.str().ends_with("\r\033[K"));
}

TEST(ProgressBarTest, NothingIsDrawnWhereNoTerminalIs) {
    std::ostringstream err;
    {
        // Without the fourth argument, given as true above, a string stream gets no drawing.
        cli::ProgressBar bar(err, 20, "levels");
        bar.Show(1, "");
        bar.Clear();
    }
    EXPECT_TRUE(err.str().empty());
}

}  // namespace
