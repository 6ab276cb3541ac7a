#include "game/ads/AdRequests.h"

#include "engine/Engine.h"

namespace game {

namespace {
struct Registration {
    AdRequests* requests = nullptr;
};
}  // namespace

AdRequests::~AdRequests() = default;

AdRequests* AdRequests::Registered() {
    engine::Engine* world = engine::Engine::CurrentOrNull();
    if (!world) return nullptr;
    const Registration* registration = world->Services().Find<Registration>();
    return registration ? registration->requests : nullptr;
}

void AdRequests::Register(engine::Engine& world, AdRequests* requests) {
    world.Services().GetOrCreate<Registration>().requests = requests;
}

void AdRequests::Unregister(engine::Engine& world, AdRequests* requests) {
    auto* registration = world.Services().Find<Registration>();
    if (registration && registration->requests == requests) registration->requests = nullptr;
}

}  // namespace game
