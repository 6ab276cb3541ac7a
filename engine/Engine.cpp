/*
 * Builds one world out of its parts, drives it frame by frame and takes it down again. The host
 * calls in from outside: each step runs the parts in a fixed order, and the focus, pause and quit
 * calls pass the host's news to behaviours or signal listeners. The calls that run game code first
 * open a scope that makes this world the current one, which is how the static lookup finds it.
 * Creating, copying and destroying objects is handed on to the object store.
 */
#include "engine/Engine.h"

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"
#include "engine/CurrentWorldScope.h"
#include "engine/EngineComponents.h"
#include "engine/ExceptionText.h"
#include "engine/InputState.h"
#include "engine/InvocationQueue.h"
#include "engine/LayerTable.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/ObjectStore.h"
#include "engine/Quote.h"
#include "engine/RandomGenerator.h"
#include "engine/RoutineScheduler.h"
#include "engine/SceneDocuments.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"
#include "engine/Time.h"
#include "engine/TransformMoves.h"
#include "engine/components/Physics.h"
#include "engine/render/RenderPipeline.h"
#include "engine/spline/SplineFollowers.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/EventSystem.h"

#include <stdexcept>

namespace engine {

// Several parts receive *this while later ones are still null, so their constructors may keep the
// reference but must not reach for a part declared below them.
Engine::Engine(EngineOptions options)
    : logging_(std::make_unique<Logging>()),
      lifetime_(std::make_unique<CurrentWorldScope>(*this)),
      services_(std::make_unique<ServiceRegistry>()),
      registry_(std::make_unique<ComponentRegistry>()),
      layers_(std::make_unique<LayerTable>()),
      time_(std::make_unique<engine::Time>()),
      input_(std::make_unique<InputState>()),
      random_(std::make_unique<RandomGenerator>(options.seed)),
      mainThread_(std::make_unique<MainThreadQueue>()),
      screen_(options.screen),
      recordLimit_(options.recordLimit),
      rendering_(options.rendering),
      invocations_(std::make_unique<InvocationQueue>(*this)),
      routines_(std::make_unique<RoutineScheduler>(*this)),
      tweens_(std::make_unique<TweenRunner>(*this)),
      moves_(std::make_unique<TransformMoves>()),
      followers_(std::make_unique<SplineFollowers>()),
      events_(std::make_unique<EventSystem>(*this)),
      objects_(std::make_unique<ObjectStore>(*this)),
      scenes_(std::make_unique<SceneManager>(*this, options.sceneDocuments
                                                        ? std::move(options.sceneDocuments)
                                                        : std::make_shared<SceneDocuments>())) {
    RegisterEngineComponents(*registry_);
}

// The body empties the world while each part still exists; the parts themselves go afterwards, as
// members.
Engine::~Engine() {
    {
        // What runs now (OnDestroy, a service's Stop) may reach its world as the current one.
        CurrentWorldScope current(*this);
        // Comes first, so that an OnDestroy still finds the services registered and the hooks
        // connected.
        objects_->DestroyAll();
        // Nothing can raise them any more; the hooks let go of what they hold.
        focusChanged.DisconnectAll();
        pauseChanged.DisconnectAll();
        quitting.DisconnectAll();
        frameEnded.DisconnectAll();
        scenes_->sceneLoaded.DisconnectAll();
        // Threads stop before the queue closes, since one still running could go on posting tasks
        // to it.
        for (const std::string& failure : services_->StopThreads())
            Log("engine")->error("a service's thread did not stop cleanly: {}", failure);
        mainThread_->Close();
        services_->Clear();
    }
    // A host scope left open must not name a dead world.
    CurrentWorldScope::Forget(*this);
}

// Throws when this thread has no open scope, even if a world lives on another thread;
// CurrentOrNull gives null instead.
Engine& Engine::Current() {
    Engine* world = CurrentWorldScope::Innermost();
    if (!world) throw std::logic_error("no engine world exists");
    return *world;
}

Engine* Engine::CurrentOrNull() { return CurrentWorldScope::Innermost(); }

void Engine::PassRealTime(double seconds) { time_->PassRealTime(seconds); }

std::shared_ptr<spdlog::logger> Engine::Log(std::string_view name) { return logging_->Get(name); }

void Engine::Step(float dt) {
    // With worlds A and then B made on one thread, B is current; stepping A makes A current for
    // this frame, and B is again on return.
    CurrentWorldScope current(*this);
    time_->BeginFrame(dt);
    // Before the starts, so that behaviours of a newly loaded scene can start and update in this
    // same frame.
    scenes_->ApplyPendingLoad();
    objects_->RunStarts();
    input_->BeginFrame();
    events_->Process();
    Physics::DeliverPointerPress(*this);
    objects_->RunUpdates();
    invocations_->RunDue();
    routines_->ResumeDue();
    tweens_->Step();
    objects_->RunLateUpdates();
    // By now updates, tweens and late updates have moved what they move, so the picture drawn next
    // shows followers in their settled places.
    followers_->Settle(*moves_);
    RenderFrame(*this);
    objects_->RunEndOfFrame();
    routines_->ResumeEndOfFrame();
    // Listeners run before the deferred destruction, so objects awaiting it still exist for them.
    frameEnded.Emit();
    objects_->DestroyPendingNow();
    // Failures come back as texts, to be logged here. Tasks run after this frame's destruction
    // pass, so a destruction they defer waits for the next frame.
    for (const std::string& failure : mainThread_->Drain()) {
        Log("engine")->error("a main-thread task threw: {}", failure);
    }
}

void Engine::SetApplicationFocus(bool hasFocus) {
    CurrentWorldScope current(*this);
    objects_->ForEachBehaviour([&](Behaviour& b) {
        Guard(b, "OnApplicationFocus", [&] { b.OnApplicationFocus(hasFocus); });
    });
    focusChanged.Emit(hasFocus);
}

void Engine::SetApplicationPause(bool paused) {
    CurrentWorldScope current(*this);
    objects_->ForEachBehaviour([&](Behaviour& b) {
        Guard(b, "OnApplicationPause", [&] { b.OnApplicationPause(paused); });
    });
    pauseChanged.Emit(paused);
}

void Engine::Quit() {
    CurrentWorldScope current(*this);
    quitting.Emit();
}

// Accepts positive rates and -1: 60 is stored as it is, while 0 or -5 is logged and becomes -1.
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
    return objects_->Create(std::move(name), parent ? &parent->Transform() : nullptr);
}

SceneObject& Engine::Instantiate(const SceneObject& original, SceneObject* parent) {
    return objects_->Instantiate(original, parent ? &parent->Transform() : nullptr);
}

void Engine::Destroy(SceneObject& object) { objects_->Destroy(object); }
void Engine::Destroy(Component& component) { objects_->Destroy(component); }
void Engine::DontDestroyOnLoad(SceneObject& object) { objects_->KeepAcrossLoads(object); }

// Guard calls this from its catch block. The component must be attached to an object, because its
// owner's name is read; control characters in the exception's text are escaped before they reach
// the log.
void Engine::ReportException(const Component& component, std::string_view phase,
                             std::exception_ptr error) {
    Log("engine")->error("{} on {} threw in {}: {}", component.TypeName(),
                         Quote(component.Owner().name), phase, EscapeControl(ExceptionText(error)));
}

}  // namespace engine
