/*
 * Gives a behaviour its delayed calls and coroutines by handing them to the world's shared queue
 * and scheduler. The behaviour passes itself as owner, which lets the cancel-all and stop-all
 * forms reach its own entries.
 */
#include "engine/Behaviour.h"

#include "engine/Engine.h"
#include "engine/InvocationQueue.h"
#include "engine/RoutineScheduler.h"
#include "engine/SceneObject.h"

namespace engine {

// Its own flag is not enough: the owning object must be active in the hierarchy too.
bool Behaviour::IsActiveAndEnabled() const { return enabled && Owner().ActiveInHierarchy(); }

void Behaviour::Invoke(std::string_view operation, float delay) {
    World().Invocations().Schedule(*this, operation, delay);
}

void Behaviour::CancelInvoke(std::string_view operation) {
    World().Invocations().Cancel(*this, operation);
}

void Behaviour::CancelInvoke() { World().Invocations().CancelAll(*this); }

bool Behaviour::IsInvoking(std::string_view operation) const {
    return World().Invocations().IsPending(*this, operation);
}

RoutineId Behaviour::StartCoroutine(Routine routine) {
    return World().Routines().Start(*this, std::move(routine));
}

void Behaviour::StopCoroutine(RoutineId id) { World().Routines().Stop(id); }

void Behaviour::StopAllCoroutines() { World().Routines().StopAll(*this); }

}  // namespace engine
