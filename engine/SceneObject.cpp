#include "engine/SceneObject.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

SceneObject::SceneObject(Engine& world, std::string objectName) : name(std::move(objectName)), world_(&world) {
    auto transform = std::make_unique<Transform>();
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
        Transform* parent = object.transform_->Parent();
        bool now = object.activeSelf_ && (!parent || parent->Owner().activeInHierarchy_);
        if (now == object.activeInHierarchy_) return;
        object.activeInHierarchy_ = now;
        changed.push_back(&object);
        for (Transform* child : object.transform_->Children()) update(child->Owner());
    };
    update(*this);
    for (SceneObject* object : changed) {
        if (object->activeInHierarchy_) world_->Objects().OnActivated(*object);
        else world_->Objects().OnDeactivated(*object);
    }
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component, std::string typeName,
                                     std::uint8_t entryPoints) {
    Component& added = *component;
    world_->Objects().Attach(*this, std::move(component), std::move(typeName), entryPoints);
    return added;
}

std::string SceneObject::TypeNameOf(const std::type_info& type) const {
    if (const ComponentType* registered = world_->Registry().Find(std::type_index(type))) return registered->name;
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                          &std::free);
    std::string full = status == 0 && demangled ? demangled.get() : type.name();
    std::size_t colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

void SceneObject::SendMessage(std::string_view operation, std::string_view argument) {
    bool received = false;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        auto* behaviour = dynamic_cast<Behaviour*>(components_[i].get());
        if (!behaviour || behaviour->IsDestroyPending()) continue;
        if (const Operation* op = world_->Registry().FindOperation(*behaviour, operation)) {
            received = true;
            world_->Guard(*behaviour, operation, [&] { (*op)(*behaviour, argument); });
        }
    }
    if (!received) world_->Log("engine")->warn("message \"{}\" to \"{}\" has no receiver", operation, name);
}

}  // namespace engine
