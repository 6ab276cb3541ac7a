/*
 * Implements a scene object's lifetime, its active state and message delivery. Components are
 * owned here, but attaching one and reacting to a changed active state go through the world's
 * ObjectStore. Component names, entry points and named operations come from the world's registry.
 */
#include "engine/SceneObject.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/Quote.h"

#include <memory>

namespace engine {

SceneObject::SceneObject(Engine& world, std::string objectName)
    : name(std::move(objectName)), world_(&world) {
    auto transform = std::make_unique<engine::Transform>();
    // The transform does not pass through Attach, so its owner and type name are filled in by
    // hand. It takes index 0 of components_, which makes it the last one popped by the destructor.
    transform->owner_ = this;
    transform->typeName_ = "Transform";
    transform_ = transform.get();
    components_.push_back(std::move(transform));
}

SceneObject::~SceneObject() {
    // The transform goes last: other components may still look at it.
    while (!components_.empty()) components_.pop_back();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
}

void SceneObject::RefreshActiveInHierarchy() {
    // Flags of the whole subtree first, so that an Awake sees its children's state.
    std::vector<SceneObject*> changed;
    std::function<void(SceneObject&)> update = [&](SceneObject& object) {
        engine::Transform* parent = object.transform_->Parent();
        bool now = object.activeSelf_ && (!parent || parent->Owner().activeInHierarchy_);
        // An unchanged object ends the walk, since its descendants depend on it only through this
        // flag. If A is switched off and its child B was already off, B's children are not
        // visited.
        if (now == object.activeInHierarchy_) return;
        object.activeInHierarchy_ = now;
        changed.push_back(&object);
        for (engine::Transform* child : object.transform_->Children()) update(child->Owner());
    };
    update(*this);
    // Parents come before their children here. The flag is read afresh, so a change made by an
    // earlier callback decides which call is made.
    for (SceneObject* object : changed) {
        if (object->activeInHierarchy_)
            world_->Objects().OnActivated(*object);
        else
            world_->Objects().OnDeactivated(*object);
    }
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
    // Taken before the move, which hands over ownership but leaves the component at the same
    // address.
    Component& added = *component;
    if (const ComponentType* type = world_->Registry().Find(std::type_index(typeid(added)))) {
        Attach(std::move(component), type->name, type->entryPoints);
    } else {
        Attach(std::move(component), TypeNameOf(typeid(added)),
               kUpdate | kLateUpdate | kEndOfFrame);
    }
    return added;
}

void SceneObject::Attach(std::unique_ptr<Component> component, std::string typeName,
                         std::uint8_t entryPoints) {
    world_->Objects().Attach(*this, std::move(component), std::move(typeName), entryPoints);
}

std::string SceneObject::TypeNameOf(const std::type_info& type) const {
    return world_->Registry().NameOf(type);
}

void SceneObject::SendMessage(std::string_view operation, std::string_view argument) {
    bool received = false;
    // Walks by index because an operation may add components, and growing the vector would
    // invalidate iterators.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        auto* behaviour = ComponentCast<Behaviour>(components_[i].get());
        if (!behaviour || behaviour->IsDestroyPending()) continue;
        if (const Operation* op = world_->Registry().FindOperation(*behaviour, operation)) {
            received = true;
            world_->Guard(*behaviour, operation, [&] { (*op)(*behaviour, argument); });
        }
    }
    if (!received)
        world_->Log("engine")->warn("message {} to {} has no receiver", Quote(operation),
                                    Quote(name));
}

}  // namespace engine
