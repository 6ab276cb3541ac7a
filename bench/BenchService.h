#pragma once

#include "server/AnalyticsService.h"
#include "server/AnalyticsStore.h"

#include <filesystem>
#include <memory>
#include <string>

namespace bench {

// The reference analytics service on a free loopback port, knowing the game
// "nearmiss-development" by `secret`, over a fresh database in a temporary
// folder of its own that goes with it.
class BenchService {
public:
    static constexpr const char* kGameId = "nearmiss-development";

    BenchService(const std::string& name, const std::string& secret);
    ~BenchService();
    BenchService(const BenchService&) = delete;
    BenchService& operator=(const BenchService&) = delete;

    // The temporary folder; what is put in it goes with it.
    const std::filesystem::path& Folder() const { return folder_; }
    int Port() const { return service_->Port(); }
    server::AnalyticsStore& Store() { return *store_; }
    void Stop() { service_->Stop(); }

private:
    std::filesystem::path folder_;
    std::unique_ptr<server::AnalyticsStore> store_;
    std::unique_ptr<server::AnalyticsService> service_;
};

}  // namespace bench
