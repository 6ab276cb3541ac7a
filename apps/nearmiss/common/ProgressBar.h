#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>

namespace cli {

// A progress line on standard error when it is a terminal, redrawn at most
// ten times a second and wiped at the end.
class ProgressBar {
public:
    ProgressBar(std::ostream& err, long long total, std::string unit);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    bool Shown() const { return shown_; }
    // `done` of the total, then the words after it.
    void Show(long long done, std::string_view after);

private:
    using Clock = std::chrono::steady_clock;
    std::ostream& err_;
    long long total_;
    std::string unit_;
    bool shown_;
    Clock::time_point next_{};
};

}  // namespace cli
