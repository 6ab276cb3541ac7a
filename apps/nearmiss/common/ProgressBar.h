#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>

namespace cli {

// "[#####.....] 50% 10/20 levels, 4.0 levels/s, 3 s left": `done` of `total`
// `unit` after `seconds`, the time left at the rate so far.
std::string ProgressText(long long done, long long total, std::string_view unit, double seconds);

// A progress line on standard error when it is a terminal, redrawn at most
// ten times a second and wiped at the end. Whatever else writes to the
// terminal clears it first, and the next Show draws it again at once.
class ProgressBar {
public:
    ProgressBar(std::ostream& err, long long total, std::string unit);
    // Shown or not whatever `err` is.
    ProgressBar(std::ostream& err, long long total, std::string unit, bool shown);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    bool Shown() const { return shown_; }
    // `done` of the total, then the words after it.
    void Show(long long done, std::string_view after);
    // Wipes the line, if it is drawn, and writes it out.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;
    std::ostream& err_;
    long long total_;
    std::string unit_;
    bool shown_;
    bool drawn_ = false;
    Clock::time_point started_ = Clock::now();
    Clock::time_point next_{};
};

}  // namespace cli
