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
// port, answering `openAnswer` to the open request and `iapAnswer` (empty:
// the service's own, not barred) to the purchase check.
class EmbeddedService {
public:
    // Its database in the data folder.
    static constexpr std::string_view kDatabaseFile = "analytics.db";

    // Its database in the world's data folder, accepting the game the
    // world's settings name with the secret the world's secret store gives;
    // the world's analytics go to it. None, with `error` saying why in a
    // line, when the world has no data folder of its own to keep the
    // database in, no identity to serve, or the service cannot start.
    static std::unique_ptr<EmbeddedService> Start(engine::Engine& world, std::string openAnswer,
                                                  std::string& error, std::string iapAnswer = {});
    // Its database in `database`, accepting `gameId` signed with `secret`.
    // None, with `error`, when the database cannot be opened or the service
    // cannot start.
    static std::unique_ptr<EmbeddedService> Start(const std::filesystem::path& database,
                                                  const std::string& gameId,
                                                  const std::string& secret, std::string openAnswer,
                                                  std::string& error, spdlog::logger* log = nullptr,
                                                  std::string iapAnswer = {});

    server::AnalyticsStore& Store() { return *store_; }
    std::string Url() const;

private:
    EmbeddedService() = default;

    std::unique_ptr<server::AnalyticsStore> store_;
    std::unique_ptr<server::AnalyticsService> service_;
};

}  // namespace cli
