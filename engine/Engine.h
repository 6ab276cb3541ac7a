#pragma once

#include "engine/Signal.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace spdlog {
class logger;
}

namespace engine {

// The world's parts; a file that uses one includes its header.
class Component;
class ComponentRegistry;
class CurrentWorldScope;
class EventSystem;
class InputState;
class InvocationQueue;
class LayerTable;
class Logging;
class MainThreadQueue;
class ObjectStore;
class RandomGenerator;
class RoutineScheduler;
class SceneDocuments;
class SceneManager;
class SceneObject;
class ServiceRegistry;
class SplineFollowers;
class Time;
class TransformMoves;
class TweenRunner;

struct ScreenSize {
    int width = 0;
    int height = 0;
};

struct EngineOptions {
    std::uint32_t seed = 0;
    // How many of their latest calls the stand-in components keep (sounds
    // played, forces applied, parameter changes); their total counts go on.
    std::size_t recordLimit = 256;
    // Small, so that headless runs spend little on image effects; a host that
    // shows the picture asks for the phone's 360x640.
    ScreenSize screen{90, 160};
    // Off: no camera renders, no image effect runs, no pixel is touched.
    bool rendering = true;
    // The scene files read so far, which worlds of one host may share; none:
    // the world keeps its own.
    std::shared_ptr<SceneDocuments> sceneDocuments = nullptr;
};

// One world: scenes, objects, clocks, input, the event system, the random
// generator, the main-thread queue and the services the host hands in. The
// host drives it with Step(dt); nothing in it runs on its own, reads the
// machine's clock or sleeps.
//
// Its death destroys every object the usual way (OnDestroy, routines stopped,
// invocations cancelled), then stops the services that own a thread, then
// drops the main-thread queue unrun and the services.
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The world that static facades and class-wide instances reach on this
    // thread (CurrentWorldScope.h): the newest living world made here, or the
    // world whose frame or host call is running, or one a host scope names.
    static Engine& Current();
    static Engine* CurrentOrNull();
    // A world is driven by the thread it was made on.
    bool MadeOnThisThread() const { return thread_ == std::this_thread::get_id(); }

    // One frame, in a fixed order: pending scene load, starts, input, updates,
    // due invocations and routines, tweens, late updates, spline followers,
    // rendering, end of frame, deferred destruction, main-thread queue.
    void Step(float dt);
    // Real time passing without frames (the application in the background).
    void PassRealTime(double seconds);
    void SetApplicationFocus(bool hasFocus);
    void SetApplicationPause(bool paused);
    void Quit();

    // Frames per second the game asks for; -1, the default, is as fast as the
    // host steps. Only the host acts on it, when it chooses its step.
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int framesPerSecond);

    engine::Time& Time() { return *time_; }
    const engine::Time& Time() const { return *time_; }
    InputState& Input() { return *input_; }
    RandomGenerator& Random() { return *random_; }
    SceneManager& Scenes() { return *scenes_; }
    ObjectStore& Objects() { return *objects_; }
    ComponentRegistry& Registry() { return *registry_; }
    const ComponentRegistry& Registry() const { return *registry_; }
    InvocationQueue& Invocations() { return *invocations_; }
    const InvocationQueue& Invocations() const { return *invocations_; }
    RoutineScheduler& Routines() { return *routines_; }
    TweenRunner& Tweens() { return *tweens_; }
    TransformMoves& Moves() { return *moves_; }
    SplineFollowers& Followers() { return *followers_; }
    MainThreadQueue& MainThread() { return *mainThread_; }
    ServiceRegistry& Services() { return *services_; }
    LayerTable& Layers() { return *layers_; }
    EventSystem& Events() { return *events_; }
    Logging& Logs() { return *logging_; }
    std::shared_ptr<spdlog::logger> Log(std::string_view name);
    ScreenSize& Screen() { return screen_; }
    std::size_t RecordLimit() const { return recordLimit_; }
    bool Rendering() const { return rendering_; }

    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    void DontDestroyOnLoad(SceneObject& object);

    // Hooks for services that are not behaviours (stores that flush, SDK
    // stand-ins). They are cut once the world's objects are gone.
    Signal<bool> focusChanged{"focusChanged"};
    Signal<bool> pauseChanged{"pauseChanged"};
    Signal<> quitting{"quitting"};
    Signal<> frameEnded{"frameEnded"};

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
    const std::thread::id thread_ = std::this_thread::get_id();
    // The parts are held by pointer, so that this header needs none of their
    // definitions; they are made in this order and dropped in the reverse.
    // The loggers first, so that everything below can log while it is torn down.
    std::unique_ptr<Logging> logging_;
    std::unique_ptr<CurrentWorldScope> lifetime_;
    std::unique_ptr<ServiceRegistry> services_;
    std::unique_ptr<ComponentRegistry> registry_;
    std::unique_ptr<LayerTable> layers_;
    std::unique_ptr<engine::Time> time_;
    std::unique_ptr<InputState> input_;
    std::unique_ptr<RandomGenerator> random_;
    std::unique_ptr<MainThreadQueue> mainThread_;
    ScreenSize screen_;
    std::size_t recordLimit_;
    int targetFrameRate_ = -1;
    bool rendering_;
    std::unique_ptr<InvocationQueue> invocations_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<TweenRunner> tweens_;
    // Before the objects, which tell them of their moves and deaths.
    std::unique_ptr<TransformMoves> moves_;
    std::unique_ptr<SplineFollowers> followers_;
    std::unique_ptr<EventSystem> events_;
    std::unique_ptr<ObjectStore> objects_;
    std::unique_ptr<SceneManager> scenes_;
};

}  // namespace engine
