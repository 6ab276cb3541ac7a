/*
 * Declares the scene tree's node and defines its typed component lookups. An object owns its
 * components, the transform among them, while the tree itself is followed through the transforms'
 * parent and child links. Lookups test components in stored order with ComponentCast and pass over
 * those awaiting destruction; the ones that search children go depth first, starting with the
 * object itself. Pointers they return are not owned by the caller.
 */
#pragma once

#include "engine/Behaviour.h"
#include "engine/Component.h"
#include "engine/ComponentCast.h"
#include "engine/Object.h"
#include "engine/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Engine;

// The scene that holds an object; kept objects belong to none.
using SceneId = int;
// Loads are numbered from 1 and a new object starts at 0, so -1 matches neither.
inline constexpr SceneId kKeptAcrossLoads = -1;

// A node of the scene tree: name, tag, layer, active flag, a transform and
// components. Objects are made and destroyed through the engine.
class SceneObject : public Object {
public:
    SceneObject(Engine& world, std::string name);
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Engine& World() const { return *world_; }
    // Inside the class this accessor's name hides the type's, which is why the type is written
    // engine::Transform throughout.
    engine::Transform& Transform() const { return *transform_; }
    SceneId Scene() const { return scene_; }
    bool IsDestroyPending() const { return destroyPending_; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    template <class T, class... Args>
    requires std::derived_from<T, Component> T& AddComponent(Args&&... args);
    // Attaches a component made elsewhere. Its name and the entry points the
    // engine calls come from its registered type; an unregistered behaviour
    // gets every entry point, so nothing it overrides is skipped.
    Component& AddComponent(std::unique_ptr<Component> component);

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Calls the named operation on every behaviour of this object that has it.
    void SendMessage(std::string_view operation, std::string_view argument = {});

    // Used by the engine when the tree or the active flags change.
    void RefreshActiveInHierarchy();

private:
    // scene_ and destroyPending_ have no setter, so outside code can change them only through this
    // friend.
    friend class ObjectStore;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;
    std::string TypeNameOf(const std::type_info& type) const;
    void Attach(std::unique_ptr<Component> component, std::string typeName,
                std::uint8_t entryPoints);

    Engine* world_;
    // Points at the transform owned by components_, and is valid only as long as that entry stays
    // there.
    engine::Transform* transform_;
    std::vector<std::unique_ptr<Component>> components_;
    SceneId scene_ = 0;
    bool activeSelf_ = true;
    // Cached result of activeSelf_ and the parent's own cached flag. It goes stale when either of
    // them or the parent changes, until RefreshActiveInHierarchy runs.
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
};

template <class T>
T* FindComponentFor(SceneObject& object) {
    // A SceneObject is not a component, so the lookup must not even be instantiated for it; `if
    // constexpr` discards that branch. For component types the result is null when none is found.
    if constexpr (std::is_same_v<T, SceneObject>) {
        return &object;
    } else {
        return object.GetComponent<T>();
    }
}

template <class T, class... Args>
requires std::derived_from<T, Component> T& SceneObject::AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    std::uint8_t entryPoints = 0;
    // The static type is known here, so the entry points come from T itself rather than from its
    // registration. A component that is not a Behaviour keeps 0, meaning no entry points.
    if constexpr (std::derived_from<T, Behaviour>) entryPoints = Behaviour::EntryPointsOf<T>();
    Attach(std::move(component), TypeNameOf(typeid(T)), entryPoints);
    return ref;
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components_) {
        if (c->IsDestroyPending()) continue;
        if (auto* t = ComponentCast<T>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (c->IsDestroyPending()) continue;
        if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive,
                                    bool firstOnly) const {
    // Cuts off the whole subtree: below an inactive object nothing is active in the hierarchy,
    // whatever the children's own flags say. An inactive starting object therefore yields nothing
    // unless includeInactive is set.
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
        if (c->IsDestroyPending()) continue;
        if (auto* t = ComponentCast<T>(c.get())) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (engine::Transform* child : transform_->Children()) {
        child->Owner().CollectInChildren(out, includeInactive, firstOnly);
        // The return above leaves only the child's own call, so each level has to stop as well.
        // This relies on `out` being empty when a firstOnly search starts.
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    // With firstOnly set, `out` ends up holding one match at most.
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    // Begins with this object's own transform, so a match here wins over one on an ancestor.
    // Unlike the search through children, it ignores the active flags.
    for (const engine::Transform* t = transform_; t; t = t->Parent()) {
        if (auto* found = t->Owner().GetComponent<T>()) return found;
    }
    return nullptr;
}

}  // namespace engine
