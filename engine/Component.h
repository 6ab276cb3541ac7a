#pragma once

#include "engine/Object.h"

#include <string>

namespace engine {

class Engine;
class SceneObject;
class Transform;
// How a type tells the registry its fields and operations (ComponentRegistry.h).
template <class T>
class ComponentTypeBuilder;

// Anything attached to a scene object. A copy belongs to no object until the
// engine attaches it.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& other) : Object(other) {}
    Component& operator=(const Component&) = delete;

    SceneObject& Owner() const { return *owner_; }
    engine::Transform& Transform() const;
    Engine& World() const;
    // The registered type name ("UiHandler"), used in logs and scene files.
    const std::string& TypeName() const { return typeName_; }
    bool IsDestroyPending() const { return destroyPending_; }

private:
    friend class ObjectStore;
    friend class SceneObject;
    SceneObject* owner_ = nullptr;
    std::string typeName_;
    bool destroyPending_ = false;
};

}  // namespace engine
