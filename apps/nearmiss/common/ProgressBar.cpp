#include "apps/nearmiss/common/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <utility>

namespace cli {

ProgressBar::ProgressBar(std::ostream& err, long long total, std::string unit)
    : err_(err),
      total_(total),
      unit_(std::move(unit)),
      shown_(&err == &std::cerr && ::isatty(STDERR_FILENO)) {}

ProgressBar::~ProgressBar() {
    if (shown_) err_ << "\r\033[K" << std::flush;
}

void ProgressBar::Show(long long done, std::string_view after) {
    if (!shown_ || Clock::now() < next_) return;
    next_ = Clock::now() + std::chrono::milliseconds(100);
    constexpr long long kWidth = 30;
    const long long filled = total_ > 0 ? std::min(kWidth, kWidth * done / total_) : kWidth;
    err_ << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done
         << "/" << total_ << " " << unit_ << after << std::flush;
}

}  // namespace cli
