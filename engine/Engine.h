#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/InputState.h"
#include "engine/InvocationQueue.h"
#include "engine/LayerTable.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/ObjectStore.h"
#include "engine/RandomGenerator.h"
#include "engine/RoutineScheduler.h"
#include "engine/SceneManager.h"
#include "engine/ServiceRegistry.h"
#include "engine/Signal.h"
#include "engine/Time.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class EventSystem;

struct ScreenSize {
    int width = 0;
    int height = 0;
};

struct EngineOptions {
    std::uint32_t seed = 0;
    // Small, so that headless runs spend little on image effects; a host that
    // shows the picture asks for the phone's 360x640.
    ScreenSize screen{90, 160};
    // Off: no camera renders, no image effect runs, no pixel is touched.
    bool rendering = true;
};

// One world: scenes, objects, clocks, input, the event system, the random
// generator, the main-thread queue and the services the host hands in. The
// host drives it with Step(dt); nothing in it runs on its own.
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The world that static facades and class-wide instances reach. The newest
    // world is current; Step makes its world current again.
    static Engine& Current();
    static Engine* CurrentOrNull();
    void MakeCurrent();

    // One frame, in a fixed order: pending scene load, starts, input, updates,
    // due invocations and routines, late updates, rendering, end of frame,
    // deferred destruction, main-thread queue.
    void Step(float dt);
    // Real time passing without frames (the application in the background).
    void PassRealTime(double seconds) { time_.PassRealTime(seconds); }
    void SetApplicationFocus(bool hasFocus);
    void SetApplicationPause(bool paused);
    void Quit();

    engine::Time& Time() { return time_; }
    const engine::Time& Time() const { return time_; }
    InputState& Input() { return input_; }
    RandomGenerator& Random() { return random_; }
    SceneManager& Scenes() { return scenes_; }
    ObjectStore& Objects() { return objects_; }
    ComponentRegistry& Registry() { return registry_; }
    const ComponentRegistry& Registry() const { return registry_; }
    InvocationQueue& Invocations() { return invocations_; }
    const InvocationQueue& Invocations() const { return invocations_; }
    RoutineScheduler& Routines() { return routines_; }
    MainThreadQueue& MainThread() { return mainThread_; }
    ServiceRegistry& Services() { return services_; }
    LayerTable& Layers() { return layers_; }
    EventSystem& Events() { return *events_; }
    Logging& Logs() { return logging_; }
    std::shared_ptr<spdlog::logger> Log(std::string_view name) { return logging_.Get(name); }
    ScreenSize& Screen() { return screen_; }
    bool Rendering() const { return rendering_; }

    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    void Destroy(SceneObject& object) { objects_.Destroy(object); }
    void Destroy(Component& component) { objects_.Destroy(component); }
    void DontDestroyOnLoad(SceneObject& object) { objects_.KeepAcrossLoads(object); }

    // Hooks for services that are not behaviours (stores that flush, SDK stand-ins).
    Signal<bool> focusChanged;
    Signal<bool> pauseChanged;
    Signal<> quitting;
    Signal<> frameEnded;

    // Runs one entry point; an exception is logged with the object's and the
    // component's names and goes no further.
    template <class F>
    void Guard(const Component& component, std::string_view phase, F&& call) {
        try {
            call();
        } catch (...) {
            ReportException(component, phase, std::current_exception());
        }
    }
    void ReportException(const Component& component, std::string_view phase,
                         std::exception_ptr error);

private:
    // Declared first so that everything below can log while it is torn down.
    Logging logging_;
    ServiceRegistry services_;
    ComponentRegistry registry_;
    LayerTable layers_;
    engine::Time time_;
    InputState input_;
    RandomGenerator random_;
    MainThreadQueue mainThread_;
    ScreenSize screen_;
    bool rendering_;
    InvocationQueue invocations_;
    RoutineScheduler routines_;
    std::unique_ptr<EventSystem> events_;
    ObjectStore objects_;
    SceneManager scenes_;
};

}  // namespace engine
