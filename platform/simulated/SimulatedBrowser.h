#pragma once

#include <spdlog/logger.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Browser.h"

namespace platform {

// A browser nobody sees: each address is logged and kept in the order opened.
class SimulatedBrowser : public Browser {
public:
    explicit SimulatedBrowser(std::shared_ptr<spdlog::logger> logger);

    void OpenUrl(std::string_view url) override;

    const std::vector<std::string>& Opened() const;

private:
    std::shared_ptr<spdlog::logger> logger_;
    std::vector<std::string> opened_;
};

}  // namespace platform
