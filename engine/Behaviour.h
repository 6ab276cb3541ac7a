#pragma once

#include "engine/Component.h"
#include "engine/Routine.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace engine {

class Collider;
struct Collision;
struct PointerEventData;

// Which entry points a behaviour type overrides; the engine only walks the
// behaviours that have something to do in a phase.
enum EntryPoint : std::uint8_t {
    kUpdate = 1 << 0,
    kLateUpdate = 1 << 1,
    kEndOfFrame = 1 << 2,
};

// A component with the fixed entry points the engine calls. Entry points are
// public so the engine and tests can reach them; game code never calls them.
class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other), enabled(other.enabled) {}

    bool enabled = true;
    bool IsActiveAndEnabled() const;

    // On creation (when the object is first active), before any other entry point.
    virtual void Awake() {}
    // Once, before the first frame in which the behaviour is active and enabled.
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnEndOfFrame() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnPointerDown(const PointerEventData& /*event*/) {}
    // A pointer press over this object's collider, outside the interface.
    virtual void OnMouseDown() {}
    virtual void OnDestroy() {}

    // Runs the named operation of this behaviour after `delay` seconds of game time.
    void Invoke(std::string_view operation, float delay);
    void CancelInvoke(std::string_view operation);
    void CancelInvoke();
    bool IsInvoking(std::string_view operation) const;

    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    bool HasAwoken() const { return awoken_; }
    bool HasStarted() const { return started_; }
    // Its destruction has run (OnDestroy, when it had woken); what is left
    // is freed with its object.
    bool HasBeenDestroyed() const { return destroyed_; }
    std::uint8_t EntryPoints() const { return entryPoints_; }

    template <class T>
    static constexpr std::uint8_t EntryPointsOf() {
        std::uint8_t mask = 0;
        if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Behaviour::Update)>)
            mask |= kUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Behaviour::LateUpdate)>)
            mask |= kLateUpdate;
        if constexpr (!std::is_same_v<decltype(&T::OnEndOfFrame),
                                      decltype(&Behaviour::OnEndOfFrame)>)
            mask |= kEndOfFrame;
        return mask;
    }

private:
    friend class ObjectStore;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    std::uint8_t entryPoints_ = 0;
};

}  // namespace engine
