#pragma once

#include "server/AnalyticsService.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Engine;
}

namespace cli {

// The reference analytics service inside the program, on a free loopback
// port, its database in the data folder, accepting the game the world's
// settings name with the secret the world's secret store gives, answering
// `openAnswer` to the open request. The world's analytics go to it.
class EmbeddedService {
public:
    // None, with `error`, when the world has no identity to serve or the
    // service cannot start.
    static std::unique_ptr<EmbeddedService> Start(engine::Engine& world,
                                                  const std::filesystem::path& dataFolder,
                                                  std::string openAnswer, std::string& error);

    server::AnalyticsStore& Store() { return *store_; }
    std::string Url() const;

private:
    EmbeddedService() = default;

    std::unique_ptr<server::AnalyticsStore> store_;
    std::unique_ptr<server::AnalyticsService> service_;
};

}  // namespace cli
