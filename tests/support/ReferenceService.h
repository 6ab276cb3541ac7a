#pragma once

#include "server/AnalyticsService.h"
#include "server/AnalyticsStore.h"
#include "support/TempDir.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace testing_support {

// The reference analytics service on a free loopback port over a fresh
// database, stopped at the end. Only in a header, since only the test
// programs that link the service may include it.
class ReferenceService {
public:
    explicit ReferenceService(server::ServiceSettings settings) {
        std::string error;
        store_ = server::AnalyticsStore::Open(dir_ / "analytics.db", error);
        if (!store_) throw std::runtime_error(error);
        service_ = std::make_unique<server::AnalyticsService>(*store_, std::move(settings));
        if (!service_->Start(error)) throw std::runtime_error(error);
    }
    ~ReferenceService() { service_->Stop(); }
    ReferenceService(const ReferenceService&) = delete;
    ReferenceService& operator=(const ReferenceService&) = delete;

    server::AnalyticsStore& Store() { return *store_; }
    int Port() const { return service_->Port(); }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()); }
    // The service's /stats document.
    std::string Stats() const { return service_->Stats(); }

private:
    TempDir dir_;
    std::unique_ptr<server::AnalyticsStore> store_;
    std::unique_ptr<server::AnalyticsService> service_;
};

}  // namespace testing_support
