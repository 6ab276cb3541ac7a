/*
 * Turns restore stages into fixed lowercase words, and hands out the single set of purchase
 * signals a world keeps among its services, created at the first request.
 */
#include "game/ads/PurchaseEvents.h"

#include "engine/Engine.h"
#include "engine/ServiceRegistry.h"

namespace StudioQuillon::IAPSystem {

std::string_view RestoreStageName(RestoreStage stage) {
    switch (stage) {
        case RestoreStage::Started:
            return "started";
        case RestoreStage::Succeeded:
            return "succeeded";
        case RestoreStage::Failed:
            return "failed";
        case RestoreStage::TimedOut:
            return "timed out";
    }
    // Reached only by a value outside the four enumerators.
    return "unknown";
}

PurchaseEvents& PurchaseEvents::Of(engine::Engine& world) {
    return world.Services().GetOrCreate<PurchaseEvents>();
}

}  // namespace StudioQuillon::IAPSystem
