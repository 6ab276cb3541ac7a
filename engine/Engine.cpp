#include "engine/Engine.h"

#include "engine/EngineComponents.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/EventSystem.h"

namespace engine {

namespace {
// The only process-wide state: which world the static facades talk to.
Engine* currentWorld = nullptr;
}  // namespace

Engine::Engine(EngineOptions options)
    : random_(options.seed),
      screen_(options.screen),
      rendering_(options.rendering),
      invocations_(*this),
      routines_(*this),
      events_(std::make_unique<EventSystem>(*this)),
      objects_(*this),
      scenes_(*this) {
    RegisterEngineComponents(registry_);
    currentWorld = this;
}

Engine::~Engine() {
    if (currentWorld == this) currentWorld = nullptr;
}

Engine& Engine::Current() {
    if (!currentWorld) throw std::logic_error("no engine world exists");
    return *currentWorld;
}

Engine* Engine::CurrentOrNull() { return currentWorld; }

void Engine::MakeCurrent() { currentWorld = this; }

void Engine::Step(float dt) {
    MakeCurrent();
    time_.BeginFrame(dt);
    scenes_.ApplyPendingLoad();
    objects_.RunStarts();
    input_.BeginFrame();
    events_->Process();
    objects_.RunUpdates();
    invocations_.RunDue();
    routines_.ResumeDue();
    objects_.RunLateUpdates();
    RenderFrame(*this);
    objects_.RunEndOfFrame();
    routines_.ResumeEndOfFrame();
    frameEnded.Emit();
    objects_.DestroyPendingNow();
    for (const std::string& failure : mainThread_.Drain()) {
        Log("engine")->error("a main-thread task threw: {}", failure);
    }
}

void Engine::SetApplicationFocus(bool hasFocus) {
    objects_.ForEachBehaviour([&](Behaviour& b) {
        Guard(b, "OnApplicationFocus", [&] { b.OnApplicationFocus(hasFocus); });
    });
    focusChanged.Emit(hasFocus);
}

void Engine::SetApplicationPause(bool paused) {
    objects_.ForEachBehaviour([&](Behaviour& b) {
        Guard(b, "OnApplicationPause", [&] { b.OnApplicationPause(paused); });
    });
    pauseChanged.Emit(paused);
}

void Engine::Quit() { quitting.Emit(); }

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
    return objects_.Create(std::move(name), parent ? &parent->Transform() : nullptr);
}

SceneObject& Engine::Instantiate(const SceneObject& original, SceneObject* parent) {
    return objects_.Instantiate(original, parent ? &parent->Transform() : nullptr);
}

void Engine::ReportException(const Component& component, std::string_view phase,
                             std::exception_ptr error) {
    std::string what = "unknown exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log("engine")->error("{} on \"{}\" threw in {}: {}", component.TypeName(),
                         component.Owner().name, phase, what);
}

}  // namespace engine
