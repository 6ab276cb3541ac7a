#include "engine/Engine.h"

#include "engine/EngineComponents.h"
#include "engine/ExceptionText.h"
#include "engine/Quote.h"
#include "engine/components/Physics.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/EventSystem.h"

namespace engine {

Engine::Engine(EngineOptions options)
    : lifetime_(*this),
      random_(options.seed),
      screen_(options.screen),
      recordLimit_(options.recordLimit),
      rendering_(options.rendering),
      invocations_(*this),
      routines_(*this),
      tweens_(*this),
      events_(std::make_unique<EventSystem>(*this)),
      objects_(*this),
      scenes_(*this, options.sceneDocuments ? std::move(options.sceneDocuments)
                                            : std::make_shared<SceneDocuments>()) {
    RegisterEngineComponents(registry_);
}

Engine::~Engine() {
    {
        // What runs now (OnDestroy, a service's Stop) may reach its world as the current one.
        CurrentWorldScope current(*this);
        objects_.DestroyAll();
        // Nothing can raise them any more; the hooks let go of what they hold.
        focusChanged.DisconnectAll();
        pauseChanged.DisconnectAll();
        quitting.DisconnectAll();
        frameEnded.DisconnectAll();
        scenes_.sceneLoaded.DisconnectAll();
        for (const std::string& failure : services_.StopThreads())
            Log("engine")->error("a service's thread did not stop cleanly: {}", failure);
        mainThread_.Close();
        services_.Clear();
    }
    // A host scope left open must not name a dead world.
    CurrentWorldScope::Forget(*this);
}

Engine& Engine::Current() {
    Engine* world = CurrentWorldScope::Innermost();
    if (!world) throw std::logic_error("no engine world exists");
    return *world;
}

Engine* Engine::CurrentOrNull() { return CurrentWorldScope::Innermost(); }

void Engine::Step(float dt) {
    CurrentWorldScope current(*this);
    time_.BeginFrame(dt);
    scenes_.ApplyPendingLoad();
    objects_.RunStarts();
    input_.BeginFrame();
    events_->Process();
    Physics::DeliverPointerPress(*this);
    objects_.RunUpdates();
    invocations_.RunDue();
    routines_.ResumeDue();
    tweens_.Step();
    objects_.RunLateUpdates();
    followers_.Settle(moves_);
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
    CurrentWorldScope current(*this);
    objects_.ForEachBehaviour([&](Behaviour& b) {
        Guard(b, "OnApplicationFocus", [&] { b.OnApplicationFocus(hasFocus); });
    });
    focusChanged.Emit(hasFocus);
}

void Engine::SetApplicationPause(bool paused) {
    CurrentWorldScope current(*this);
    objects_.ForEachBehaviour([&](Behaviour& b) {
        Guard(b, "OnApplicationPause", [&] { b.OnApplicationPause(paused); });
    });
    pauseChanged.Emit(paused);
}

void Engine::Quit() {
    CurrentWorldScope current(*this);
    quitting.Emit();
}

void Engine::SetTargetFrameRate(int framesPerSecond) {
    if (framesPerSecond <= 0 && framesPerSecond != -1) {
        Log("engine")->warn(
            "target frame rate {} is not a rate; -1 (as fast as the host steps) is kept",
            framesPerSecond);
        framesPerSecond = -1;
    }
    targetFrameRate_ = framesPerSecond;
}

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
    return objects_.Create(std::move(name), parent ? &parent->Transform() : nullptr);
}

SceneObject& Engine::Instantiate(const SceneObject& original, SceneObject* parent) {
    return objects_.Instantiate(original, parent ? &parent->Transform() : nullptr);
}

void Engine::ReportException(const Component& component, std::string_view phase,
                             std::exception_ptr error) {
    Log("engine")->error("{} on {} threw in {}: {}", component.TypeName(),
                         Quote(component.Owner().name), phase, EscapeControl(ExceptionText(error)));
}

}  // namespace engine
