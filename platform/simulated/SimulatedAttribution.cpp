/*
 * Keeps three separate histories, one for each kind of tracked event, and writes a debug line for
 * each call. Text is quoted for the log but stored as given, and string views are copied into
 * owned strings so the records outlive the caller's buffers. Each Add passes kKept, the limit on
 * that history.
 */
#include "platform/simulated/SimulatedAttribution.h"

#include "engine/Quote.h"

#include <utility>

namespace platform {

SimulatedAttribution::SimulatedAttribution(std::shared_ptr<spdlog::logger> logger,
                                           std::string deviceId)
    : logger_(std::move(logger)), deviceId_(std::move(deviceId)) {}

void SimulatedAttribution::TrackEvent(std::string_view token) {
    logger_->debug("attribution event {}", engine::Quote(token));
    events_.Add(std::string(token), kKept);
}

void SimulatedAttribution::TrackRevenueEvent(std::string_view token, double revenue,
                                             std::string_view currency,
                                             std::string_view transactionId) {
    logger_->debug("attribution revenue event {}: {} {} transaction {}", engine::Quote(token),
                   revenue, engine::Quote(currency), engine::Quote(transactionId));
    revenueEvents_.Add(
        {std::string(token), revenue, std::string(currency), std::string(transactionId)}, kKept);
}

void SimulatedAttribution::TrackAdRevenue(const AdRevenueRecord& record) {
    // The check spares building the revenue text when debug logging is off. The record is added
    // outside it, so the history does not depend on the log level.
    if (logger_->should_log(spdlog::level::debug)) {
        const std::string revenue =
            record.revenue ? fmt::format("{} {}", *record.revenue, engine::Quote(record.currency))
                           : "no revenue";
        logger_->debug("attribution ad revenue from {}: {} ({} {} {})",
                       engine::Quote(record.source), revenue, engine::Quote(record.adNetwork),
                       engine::Quote(record.adUnit), engine::Quote(record.placement));
    }
    adRevenue_.Add(record, kKept);
}

std::string SimulatedAttribution::DeviceId() { return deviceId_; }

}  // namespace platform
