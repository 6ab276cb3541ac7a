#pragma once

#include "engine/Engine.h"
#include "engine/Object.h"

#include <memory>

namespace engine {

// The class-wide `Instance` of a behaviour, held per world so that worlds
// share nothing. The place is held through a weak handle: an instance that
// died (its scene unloaded) holds it no more. T is the behaviour, or an
// interface a behaviour registers itself as.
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
        return slot && slot->handle && slot->handle->target ? slot->instance : nullptr;
    }
    // Takes the place unless another live instance holds it. False: this
    // copy may not stay, and its caller removes its own object. `alive` is
    // the object whose life is the instance's (the behaviour itself).
    static bool Claim(Engine& world, T& self, const Object& alive) {
        Slot& slot = world.Services().GetOrCreate<Slot>();
        T* holder = Instance(world);
        if (holder && holder != &self) return false;
        slot = {alive.Handle(), &self};
        return true;
    }
    static bool Claim(Engine& world, T& self) { return Claim(world, self, self); }
    // Takes the place whoever holds it: the last one made is the instance.
    static void Replace(Engine& world, T& self, const Object& alive) {
        world.Services().GetOrCreate<Slot>() = {alive.Handle(), &self};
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
    };
};

}  // namespace engine
