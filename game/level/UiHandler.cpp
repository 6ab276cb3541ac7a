#include "game/level/UiHandler.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"

namespace game {

namespace {
struct Registration {
    engine::Ref<UiHandler> instance;
};
}  // namespace

void UiHandler::Describe(engine::ComponentTypeBuilder<UiHandler>& type) {
    type.Field("gamePlayUI", &UiHandler::gamePlayUI)
        .Field("gameOverUI", &UiHandler::gameOverUI)
        .Field("endLevelUI", &UiHandler::endLevelUI)
        .Field("gameStartUI", &UiHandler::gameStartUI)
        .Field("raceUI", &UiHandler::raceUI)
        .Field("raceFailUI", &UiHandler::raceFailUI)
        .Field("calculText", &UiHandler::calculText)
        .Field("levelText", &UiHandler::levelText)
        .Field("levelCount", &UiHandler::levelCount)
        .Field("levelCountB", &UiHandler::levelCountB)
        .Field("levelNos", &UiHandler::levelNos)
        .Field("levelNosB", &UiHandler::levelNosB);
}

UiHandler* UiHandler::Instance() {
    engine::Engine* world = engine::Engine::CurrentOrNull();
    if (!world) return nullptr;
    const Registration* registration = world->Services().Find<Registration>();
    return registration ? registration->instance.Get() : nullptr;
}

void UiHandler::Awake() {
    auto& registration = World().Services().GetOrCreate<Registration>();
    if (registration.instance && registration.instance.Get() != this) {
        World().Destroy(Owner());
        return;
    }
    registration.instance = this;
}

void UiHandler::Start() {}
void UiHandler::Update() {}

void UiHandler::OnDestroy() {
    auto* registration = World().Services().Find<Registration>();
    if (registration && registration->instance.Get() == this) registration->instance = nullptr;
}

}  // namespace game
