#pragma once

#include "engine/Behaviour.h"
#include "engine/SceneObject.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

// Owns every scene object of a world, runs the per-behaviour entry points in
// creation order, and destroys objects at the end of the frame.
class ObjectStore {
public:
    explicit ObjectStore(Engine& world) : world_(world) {}
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    SceneObject& Create(std::string name, Transform* parent = nullptr);
    void Attach(SceneObject& object, std::unique_ptr<Component> component, std::string typeName,
                std::uint8_t entryPoints);

    // Objects created between Begin and End are woken together at End, in
    // creation order, once all of them exist (scene loads and copies).
    void BeginBatch();
    void EndBatch();

    // A copy of the template's whole subtree; references inside it that
    // pointed into the template point into the copy.
    SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);

    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    void DestroyPendingNow();
    // Destroys at once every object of a scene that is not kept across loads.
    void UnloadScene();
    // For a dying world: destroys every object, kept ones too, the usual way.
    // From then on nothing is woken, so an OnDestroy that creates objects
    // cannot keep the teardown going.
    void DestroyAll();
    void KeepAcrossLoads(SceneObject& object);
    void SetCurrentScene(SceneId scene) { currentScene_ = scene; }
    SceneId CurrentScene() const { return currentScene_; }
    SceneId SceneOf(const SceneObject& object) const;

    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void RunEndOfFrame();
    void ForEachBehaviour(const std::function<void(Behaviour&)>& visit);

    const std::vector<std::unique_ptr<SceneObject>>& All() const { return objects_; }
    std::vector<SceneObject*> Roots(SceneId scene) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    // An active object by name, or by a path of names from a root.
    SceneObject* Find(std::string_view nameOrPath) const;

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& object : objects_) {
            if (object->destroyPending_ || (!includeInactive && !object->activeInHierarchy_))
                continue;
            if (T* found = object->GetComponent<T>()) return found;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& object : objects_) {
            if (object->destroyPending_ || (!includeInactive && !object->activeInHierarchy_))
                continue;
            for (T* found : object->GetComponents<T>()) out.push_back(found);
        }
        return out;
    }

    // Called by SceneObject when its active-in-hierarchy state flips.
    void OnActivated(SceneObject& object);
    void OnDeactivated(SceneObject& object);

private:
    void Wake(Behaviour& behaviour);
    void MarkForDestruction(SceneObject& object);
    // Marks the roots that pass the filter, for the next DestroyPendingNow.
    template <class Filter>
    void DestroyRoots(Filter filter);
    void DestroyNow(std::vector<SceneObject*> objects, std::vector<Component*> components);
    template <auto Method>
    void RunList(const std::vector<Behaviour*>& list, const char* phase);

    Engine& world_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Behaviour*> behaviours_;
    std::vector<Behaviour*> updates_;
    std::vector<Behaviour*> lateUpdates_;
    std::vector<Behaviour*> endOfFrame_;
    std::vector<Behaviour*> startPending_;
    std::vector<Behaviour*> batch_;
    int batchDepth_ = 0;
    bool tornDown_ = false;
    std::vector<SceneObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    SceneId currentScene_ = 0;
};

}  // namespace engine
