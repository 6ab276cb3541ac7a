#pragma once

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"

#include <concepts>
#include <memory>

namespace engine {

// How long a behaviour that lives once per world lasts.
enum class InstanceLife {
    // It dies with its scene; the next scene brings the next one.
    Scene,
    // It is kept across scene loads for the rest of the run.
    Run,
};

// The class-wide `Instance` of a behaviour, held per world so that worlds
// share nothing. The place is held through a weak handle: an instance that
// died (its scene unloaded) holds it no more, nor does a behaviour whose
// OnDestroy has run. T is the behaviour, or an interface a behaviour
// registers itself as.
template <class T>
class WorldInstance {
public:
    // The live instance of the current world, or none.
    static T* Instance() {
        Engine* world = Engine::CurrentOrNull();
        return world ? Instance(*world) : nullptr;
    }
    static T* Instance(Engine& world) {
        const Slot* slot = world.Services().Find<Slot>();
        return slot && slot->Held() ? slot->instance : nullptr;
    }
    // The start of a behaviour that lives once per world, in its Awake:
    // it takes the place, or, as a copy while another holds it, removes its
    // own object and answers false, and Awake stops there.
    static bool ClaimOrRemove(T& self, InstanceLife life) requires std::derived_from<T, Behaviour> {
        Engine& world = self.World();
        if (!Claim(world, self)) {
            world.Destroy(self.Owner());
            return false;
        }
        if (life == InstanceLife::Run) world.DontDestroyOnLoad(self.Owner());
        return true;
    }
    // Takes the place unless another live instance holds it. False: this
    // copy may not stay, and its caller removes its own object. `alive` is
    // the object whose life is the instance's (the behaviour itself).
    static bool Claim(Engine& world, T& self, const Object& alive) {
        Slot& slot = world.Services().GetOrCreate<Slot>();
        T* holder = Instance(world);
        if (holder && holder != &self) return false;
        slot = Slot::Of(alive, self);
        return true;
    }
    static bool Claim(Engine& world, T& self) { return Claim(world, self, self); }
    // Takes the place whoever holds it: the last one made is the instance.
    static void Replace(Engine& world, T& self, const Object& alive) {
        world.Services().GetOrCreate<Slot>() = Slot::Of(alive, self);
    }
    static void Replace(Engine& world, T& self) { Replace(world, self, self); }
    // Gives the place up, when `self` holds it.
    static void Release(Engine& world, const T& self) {
        Slot* slot = world.Services().Find<Slot>();
        if (slot && slot->instance == &self) *slot = {};
    }

private:
    struct Slot {
        std::shared_ptr<ObjectHandle> handle;
        T* instance = nullptr;
        // The holder, when it is a behaviour.
        const Behaviour* behaviour = nullptr;

        static Slot Of(const Object& alive, T& self) {
            return {alive.Handle(), &self, dynamic_cast<const Behaviour*>(&alive)};
        }
        bool Held() const {
            return handle && handle->target && !(behaviour && behaviour->HasBeenDestroyed());
        }
    };
};

}  // namespace engine
