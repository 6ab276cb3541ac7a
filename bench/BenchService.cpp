/*
 * Builds a store and then a service over it in a per-process temporary folder, throwing if either
 * fails to start.
 */
#include "bench/BenchService.h"

#include <unistd.h>

#include <stdexcept>

namespace bench {

BenchService::BenchService(const std::string& name, const std::string& secret)
    : folder_(std::filesystem::temp_directory_path() /
              ("nearmiss-" + name + "-" + std::to_string(::getpid()))) {
    // A folder left by an earlier process with the same id would otherwise bring its old database
    // along.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::string error;
    store_ = server::AnalyticsStore::Open(folder_ / "analytics.db", error);
    if (!store_) throw std::runtime_error(error);
    server::ServiceSettings settings;
    settings.secrets.emplace(kGameId, secret);
    service_ = std::make_unique<server::AnalyticsService>(*store_, settings);
    if (!service_->Start(error)) throw std::runtime_error(error);
}

BenchService::~BenchService() {
    // The service works over the store, so it goes first, and the folder last.
    service_.reset();
    store_.reset();
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace bench
