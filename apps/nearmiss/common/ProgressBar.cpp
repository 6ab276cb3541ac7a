/*
 * Formats progress as text and keeps it on a single terminal line. Show redraws over the previous
 * line within a time limit, and Clear erases it, with `drawn_` telling both whether a line is
 * there.
 */
#include "apps/nearmiss/common/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <utility>

namespace cli {

std::string ProgressText(long long done, long long total, std::string_view unit, double seconds) {
    constexpr long long kWidth = 30;
    // Clamped so that a `done` outside 0 to `total` cannot give a string a negative length; a
    // total of 0 counts as complete.
    const long long filled = total > 0 ? std::clamp(kWidth * done / total, 0LL, kWidth) : kWidth;
    const long long percent = total > 0 ? std::clamp(100 * done / total, 0LL, 100LL) : 100;
    std::ostringstream text;
    text << "[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << percent
         << "% " << done << "/" << total << " " << unit;
    if (done > 0 && seconds > 0) {
        const double rate = static_cast<double>(done) / seconds;
        // 10 of 20 after 2.5 s is a rate of 4.0, and the 10 left take 2.5 s, rounded up to 3.
        text << ", " << std::fixed << std::setprecision(rate < 10 ? 1 : 0) << rate << " " << unit
             << "/s, " << std::setprecision(0)
             << std::ceil(static_cast<double>(std::max(total - done, 0LL)) / rate) << " s left";
    }
    return text.str();
}

ProgressBar::ProgressBar(std::ostream& err, long long total, std::string unit)
    : ProgressBar(err, total, std::move(unit), &err == &std::cerr && ::isatty(STDERR_FILENO)) {}

ProgressBar::ProgressBar(std::ostream& err, long long total, std::string unit, bool shown)
    : err_(err), total_(total), unit_(std::move(unit)), shown_(shown) {}

ProgressBar::~ProgressBar() { Clear(); }

void ProgressBar::Show(long long done, std::string_view after) {
    // The time limit holds only while a line is drawn, so a Show after Clear draws at once.
    if (!shown_ || (drawn_ && Clock::now() < next_)) return;
    next_ = Clock::now() + std::chrono::milliseconds(100);
    const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
    // The erase code after the text removes what a longer earlier line left behind.
    err_ << "\r" << ProgressText(done, total_, unit_, seconds) << after << "\033[K" << std::flush;
    drawn_ = true;
}

void ProgressBar::Clear() {
    if (!drawn_) return;
    err_ << "\r\033[K" << std::flush;
    drawn_ = false;
}

}  // namespace cli
