/*
 * Logs a quoted form of each address and appends an owned copy to a list that Opened exposes by
 * reference and nothing trims.
 */
#include "platform/simulated/SimulatedBrowser.h"

#include "engine/Quote.h"

#include <utility>

namespace platform {

SimulatedBrowser::SimulatedBrowser(std::shared_ptr<spdlog::logger> logger)
    : logger_(std::move(logger)) {}

void SimulatedBrowser::OpenUrl(std::string_view url) {
    logger_->info("browser opened {}", engine::Quote(url, 200));
    opened_.emplace_back(url);
}

const std::vector<std::string>& SimulatedBrowser::Opened() const { return opened_; }

}  // namespace platform
