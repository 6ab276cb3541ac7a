/*
 * Owns the scene objects and takes their behaviours from Awake through Start and the frame phases
 * to OnDestroy. Attach files a new behaviour in the phase lists and wakes it, or leaves that to
 * EndBatch while a tree is being built; Wake queues it for RunStarts, and the phase runs skip it
 * until it has started. Destroy merely marks and queues, and DestroyPendingNow later calls
 * OnDestroy and frees the memory. The phase lists hold bare pointers, so they have to be purged
 * before anything is freed.
 */
#include "engine/ObjectStore.h"

#include "engine/ComponentCast.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/InvocationQueue.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/RoutineScheduler.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine {

// The returned reference survives growth of objects_, which holds the objects through unique_ptr;
// it ends when the object is destroyed.
SceneObject& ObjectStore::Create(std::string name, Transform* parent) {
    auto object = std::make_unique<SceneObject>(world_, std::move(name));
    SceneObject& ref = *object;
    ref.scene_ = currentScene_;
    objects_.push_back(std::move(object));
    if (parent) ref.Transform().SetParent(parent, false);
    // A child made for a parent on its way out (from an OnDestroy) goes with it.
    if (parent && parent->Owner().destroyPending_) {
        // Queued in its own right: when an OnDestroy asks, DestroyNow has already gathered the
        // parent's tree and would miss this child. The next round of DestroyPendingNow takes it.
        MarkForDestruction(ref);
        destroyObjects_.push_back(&ref);
    }
    return ref;
}

// Takes ownership of the component. Outside a batch, a behaviour on an active object has its Awake
// run before this returns, so the caller must have it fully set up beforehand.
void ObjectStore::Attach(SceneObject& object, std::unique_ptr<Component> component,
                         std::string typeName, std::uint8_t entryPoints) {
    Component& added = *component;
    added.owner_ = &object;
    added.typeName_ = std::move(typeName);
    // Added to an object on its way out (from an OnDestroy): it goes with it, unwoken.
    added.destroyPending_ = object.destroyPending_;
    object.components_.push_back(std::move(component));
    auto* behaviour = ComponentCast<Behaviour>(&added);
    if (!behaviour) return;
    behaviour->entryPoints_ = entryPoints;
    behaviours_.push_back(behaviour);
    // A behaviour goes just into the lists its bits name: with kUpdate and kLateUpdate set it
    // costs nothing in the end-of-frame phase.
    if (entryPoints & kUpdate) updates_.push_back(behaviour);
    if (entryPoints & kLateUpdate) lateUpdates_.push_back(behaviour);
    if (entryPoints & kEndOfFrame) endOfFrame_.push_back(behaviour);
    if (batchDepth_ > 0) {
        batch_.push_back(behaviour);
    } else if (object.activeInHierarchy_ && !object.destroyPending_) {
        Wake(*behaviour);
    }
}

void ObjectStore::BeginBatch() { ++batchDepth_; }

// Batches nest, and the outermost end does the waking: after two BeginBatch calls the first
// EndBatch takes the depth from 2 to 1 and returns.
void ObjectStore::EndBatch() {
    if (--batchDepth_ > 0) return;
    // Taken into a local first, since an Awake below may open a batch of its own and fill batch_
    // again.
    auto batch = std::move(batch_);
    batch_.clear();
    for (Behaviour* behaviour : batch) {
        // Tested at its turn, because an earlier Awake in this loop may have destroyed, woken or
        // deactivated this one. A behaviour on an inactive object is left for OnActivated.
        if (!behaviour->destroyPending_ && !behaviour->awoken_ &&
            behaviour->owner_->activeInHierarchy_) {
            Wake(*behaviour);
        }
    }
}

void ObjectStore::Wake(Behaviour& behaviour) {
    if (tornDown_) return;
    // The flag is set before the call, so an Awake that switches its own object off and on is not
    // entered again. Queuing first also puts this behaviour's Start ahead of those it wakes
    // itself.
    behaviour.awoken_ = true;
    startPending_.push_back(&behaviour);
    world_.Guard(behaviour, "Awake", [&] { behaviour.Awake(); });
}

void ObjectStore::OnActivated(SceneObject& object) {
    if (batchDepth_ > 0) return;
    // An Awake may add components, deactivate the object or destroy it, so the loop goes by index
    // and repeats the checks at each step.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        if (!object.activeInHierarchy_ || object.destroyPending_) return;
        auto* behaviour = ComponentCast<Behaviour>(object.components_[i].get());
        if (behaviour && !behaviour->awoken_ && !behaviour->destroyPending_) Wake(*behaviour);
    }
}

// Stops routines but leaves scheduled invocations, which still fall due while the object is
// inactive. The awoken_ and started_ flags stay set, so reactivation repeats neither Awake nor
// Start.
void ObjectStore::OnDeactivated(SceneObject& object) {
    for (const auto& component : object.components_) {
        if (auto* behaviour = ComponentCast<Behaviour>(component.get()))
            world_.Routines().StopAll(*behaviour);
    }
}

namespace {

// The copies' handles by the originals', gathered as the tree is copied and
// sorted once before the look-ups: a copy of a template has few objects and
// many references.
class HandleRemap : public RefRemap {
public:
    void Add(const std::shared_ptr<ObjectHandle>& from, std::shared_ptr<ObjectHandle> to) {
        pairs_.emplace_back(from.get(), std::move(to));
    }
    void Sort() {
        std::sort(pairs_.begin(), pairs_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // Valid only after Sort, as it searches by halves. A handle from outside the copied tree, or
    // an empty one, comes back unchanged, so a copy keeps sharing outside objects but points at
    // its own children.
    std::shared_ptr<ObjectHandle> Map(
        const std::shared_ptr<ObjectHandle>& original) const override {
        auto found = std::lower_bound(
            pairs_.begin(), pairs_.end(), original.get(),
            [](const auto& pair, const ObjectHandle* key) { return pair.first < key; });
        return found == pairs_.end() || found->first != original.get() ? original : found->second;
    }

private:
    std::vector<std::pair<const ObjectHandle*, std::shared_ptr<ObjectHandle>>> pairs_;
};

}  // namespace

// Works in three steps: copy the tree, redirect references, then wake. A component may refer to an
// object copied after it, so redirecting waits for the whole tree, and the batch keeps Awake from
// seeing references that still lead to the original.
SceneObject& ObjectStore::Instantiate(const SceneObject& original, Transform* parent) {
    HandleRemap remap;
    std::vector<std::pair<Component*, const ComponentType*>> copies;
    BeginBatch();
    std::function<SceneObject&(const SceneObject&, Transform*)> copyTree =
        [&](const SceneObject& from, Transform* under) -> SceneObject& {
        // The copy gets the current scene from Create, not the scene of the original.
        SceneObject& to = Create(from.name, under);
        to.tag = from.tag;
        to.layer = from.layer;
        to.Transform().SetLocalPosition(from.Transform().LocalPosition());
        to.Transform().SetLocalRotation(from.Transform().LocalRotation());
        to.Transform().SetLocalScale(from.Transform().LocalScale());
        to.activeSelf_ = from.activeSelf_;
        to.RefreshActiveInHierarchy();
        remap.Add(from.Handle(), to.Handle());
        remap.Add(from.Transform().Handle(), to.Transform().Handle());
        for (const auto& component : from.components_) {
            // Create has already given the copy a transform, and its values were set above.
            if (component.get() == &from.Transform() || component->destroyPending_) continue;
            const Component& original = *component;
            // typeid on a reference to a polymorphic object gives its dynamic type, which is what
            // picks the right copy function.
            const ComponentType* type = world_.Registry().Find(std::type_index(typeid(original)));
            if (!type || !type->copy) {
                world_.Log("engine")->error(
                    "cannot copy {} of {}: the type is not registered as copyable",
                    component->typeName_, Quote(from.name));
                continue;
            }
            auto copy = type->copy(*component);
            Component* added = copy.get();
            remap.Add(component->Handle(), copy->Handle());
            Attach(to, std::move(copy), type->name, type->entryPoints);
            copies.emplace_back(added, type);
        }
        for (Transform* child : from.Transform().Children()) {
            if (!child->Owner().destroyPending_) copyTree(child->Owner(), &to.Transform());
        }
        return to;
    };
    SceneObject& root = copyTree(original, parent);
    if (!parent) root.name += "(Clone)";
    remap.Sort();
    for (auto& [component, type] : copies) {
        for (const auto& [name, field] : type->fields) field.remap(*component, remap);
    }
    EndBatch();
    return root;
}

// Marks the whole subtree at once, so look-ups, phases and waking pass it over from now on
// although it stays in memory until DestroyPendingNow.
void ObjectStore::MarkForDestruction(SceneObject& object) {
    object.destroyPending_ = true;
    for (const auto& component : object.components_) component->destroyPending_ = true;
    for (Transform* child : object.Transform().Children()) MarkForDestruction(child->Owner());
}

// Queues just the top of the tree, as DestroyNow gathers the descendants itself. A call for
// something already marked, such as a child of a destroyed object, does nothing.
void ObjectStore::Destroy(SceneObject& object) {
    if (object.destroyPending_) return;
    MarkForDestruction(object);
    destroyObjects_.push_back(&object);
}

void ObjectStore::Destroy(Component& component) {
    if (&component == &component.Owner().Transform()) {
        world_.Log("engine")->error("the transform of {} cannot be destroyed; destroy the object",
                                    Quote(component.Owner().name));
        return;
    }
    if (component.destroyPending_) return;
    component.destroyPending_ = true;
    destroyComponents_.push_back(&component);
}

// Repeats until a round leaves both queues empty, since an OnDestroy may destroy more or create
// children under a dying parent. Moving the queues out lets such requests collect for the next
// round.
void ObjectStore::DestroyPendingNow() {
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        auto objects = std::move(destroyObjects_);
        auto components = std::move(destroyComponents_);
        destroyObjects_.clear();
        destroyComponents_.clear();
        DestroyNow(std::move(objects), std::move(components));
    }
}

// The order matters: gather, call OnDestroy while everything is still in memory, purge the bare
// pointers, and free last.
void ObjectStore::DestroyNow(std::vector<SceneObject*> objects,
                             std::vector<Component*> components) {
    std::vector<SceneObject*> dying;
    std::function<void(SceneObject&)> collect = [&](SceneObject& object) {
        dying.push_back(&object);
        for (Transform* child : object.Transform().Children()) collect(child->Owner());
    };
    for (SceneObject* object : objects) collect(*object);
    std::unordered_set<SceneObject*> dyingSet(dying.begin(), dying.end());
    // Components of dying objects are finished along with their object; left in here they would be
    // finished a second time.
    std::erase_if(components, [&](Component* c) { return dyingSet.contains(c->owner_); });

    auto finish = [&](Component& component) {
        auto* behaviour = ComponentCast<Behaviour>(&component);
        if (!behaviour) return;
        if (behaviour->awoken_)
            world_.Guard(*behaviour, "OnDestroy", [&] { behaviour->OnDestroy(); });
        behaviour->destroyed_ = true;
        // Done after OnDestroy, which may itself have started routines that would otherwise
        // outlive the behaviour.
        world_.Routines().StopAll(*behaviour);
        world_.Invocations().CancelAll(*behaviour);
    };
    for (SceneObject* object : dying) {
        // By index, because an OnDestroy may attach another component to this object; that one is
        // reached too, but was never woken and gets no OnDestroy.
        for (std::size_t i = 0; i < object->components_.size(); ++i)
            finish(*object->components_[i]);
    }
    for (Component* component : components) finish(*component);

    // Built after the OnDestroy calls so that it includes components they attached, whose pointers
    // are in the lists as well.
    std::unordered_set<const Component*> dead(components.begin(), components.end());
    for (SceneObject* object : dying) {
        for (const auto& component : object->components_) dead.insert(component.get());
    }
    auto isDead = [&](Behaviour* b) { return dead.contains(b); };
    for (auto* list :
         {&behaviours_, &updates_, &lateUpdates_, &endOfFrame_, &startPending_, &batch_}) {
        std::erase_if(*list, isDead);
    }
    for (Component* component : components) {
        std::erase_if(component->owner_->components_,
                      [&](const auto& c) { return c.get() == component; });
    }
    std::erase_if(objects_, [&](const auto& object) { return dyingSet.contains(object.get()); });
}

// Marks and queues matching roots with their subtrees; nothing is freed until DestroyPendingNow.
template <class Filter>
void ObjectStore::DestroyRoots(Filter filter) {
    for (const auto& object : objects_) {
        if (!object->Transform().Parent() && !object->destroyPending_ && filter(*object)) {
            MarkForDestruction(*object);
            destroyObjects_.push_back(object.get());
        }
    }
}

void ObjectStore::UnloadScene() {
    DestroyRoots([](const SceneObject& object) { return object.scene_ != kKeptAcrossLoads; });
    DestroyPendingNow();
}

void ObjectStore::DestroyAll() {
    auto everything = [](const SceneObject&) { return true; };
    DestroyRoots(everything);
    // Set before DestroyPendingNow runs any OnDestroy: from here Wake returns at once, so nothing
    // created during teardown comes alive.
    tornDown_ = true;
    DestroyPendingNow();
    // What an OnDestroy created was never woken, so it goes without a call.
    for (const auto& object : objects_) {
        world_.Log("engine")->warn("{} was created while its world was being destroyed",
                                   Quote(object->name));
    }
    DestroyRoots(everything);
    DestroyPendingNow();
}

// The mark goes on the root, because UnloadScene tests roots alone. Keeping a child therefore
// keeps its entire tree.
void ObjectStore::KeepAcrossLoads(SceneObject& object) {
    object.Transform().Root().Owner().scene_ = kKeptAcrossLoads;
}

// Asks the root, as a child's own scene_ is not updated when its root is marked as kept.
SceneId ObjectStore::SceneOf(const SceneObject& object) const {
    return object.Transform().Root().Owner().scene_;
}

void ObjectStore::RunStarts() {
    if (startPending_.empty()) return;
    // Behaviours woken by a Start land in the emptied startPending_ and wait for the next call.
    auto pending = std::move(startPending_);
    startPending_.clear();
    std::vector<Behaviour*> waiting;
    for (Behaviour* behaviour : pending) {
        if (behaviour->destroyPending_) continue;
        if (!behaviour->IsActiveAndEnabled()) {
            waiting.push_back(behaviour);
            continue;
        }
        // Set before the call, so a Start that throws still counts as started and the behaviour
        // takes part in the phases.
        behaviour->started_ = true;
        world_.Guard(*behaviour, "Start", [&] { behaviour->Start(); });
    }
    // Those still inactive or disabled go back in front to keep their place: with A, B, C pending,
    // B disabled and D woken by A's Start, the queue ends as B, D.
    startPending_.insert(startPending_.begin(), waiting.begin(), waiting.end());
}

template <auto Method>
void ObjectStore::RunList(const std::vector<Behaviour*>& list, const char* phase) {
    // The count is fixed on entry and elements are read by index, since a call may attach
    // behaviours, which lengthens the list and can move its storage.
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* behaviour = list[i];
        if (!behaviour->started_ || !behaviour->enabled || behaviour->destroyPending_ ||
            !behaviour->owner_->activeInHierarchy_) {
            continue;
        }
        // Caught per behaviour, so one that throws is reported and the rest of the list still
        // runs.
        try {
            (behaviour->*Method)();
        } catch (...) {
            world_.ReportException(*behaviour, phase, std::current_exception());
        }
    }
}

void ObjectStore::RunUpdates() { RunList<&Behaviour::Update>(updates_, "Update"); }
void ObjectStore::RunLateUpdates() { RunList<&Behaviour::LateUpdate>(lateUpdates_, "LateUpdate"); }
void ObjectStore::RunEndOfFrame() {
    RunList<&Behaviour::OnEndOfFrame>(endOfFrame_, "OnEndOfFrame");
}

// Visits behaviours that are awake, even if their Start is still to come. Those added by a visit
// are left out, as the count is taken first.
void ObjectStore::ForEachBehaviour(const std::function<void(Behaviour&)>& visit) {
    const std::size_t count = behaviours_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* behaviour = behaviours_[i];
        if (behaviour->awoken_ && !behaviour->destroyPending_ && behaviour->IsActiveAndEnabled())
            visit(*behaviour);
    }
}

std::vector<SceneObject*> ObjectStore::Roots(SceneId scene) const {
    std::vector<SceneObject*> roots;
    for (const auto& object : objects_) {
        if (!object->Transform().Parent() && object->scene_ == scene && !object->destroyPending_) {
            roots.push_back(object.get());
        }
    }
    return roots;
}

// Scans in creation order, which removal preserves, so the oldest active match wins.
SceneObject* ObjectStore::FindWithTag(std::string_view tag) const {
    for (const auto& object : objects_) {
        if (object->activeInHierarchy_ && !object->destroyPending_ && object->tag == tag)
            return object.get();
    }
    return nullptr;
}

std::vector<SceneObject*> ObjectStore::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> found;
    for (const auto& object : objects_) {
        if (object->activeInHierarchy_ && !object->destroyPending_ && object->tag == tag)
            found.push_back(object.get());
    }
    return found;
}

// A plain name matches an active object at any depth. A path must begin at a root: "Level/Door"
// gives the root name "Level" and hands "Door" to that root's transform.
SceneObject* ObjectStore::Find(std::string_view nameOrPath) const {
    std::size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        for (const auto& object : objects_) {
            if (object->activeInHierarchy_ && !object->destroyPending_ &&
                object->name == nameOrPath) {
                return object.get();
            }
        }
        return nullptr;
    }
    std::string_view rootName = nameOrPath.substr(0, slash);
    for (const auto& object : objects_) {
        if (object->Transform().Parent() || object->destroyPending_ || object->name != rootName)
            continue;
        Transform* found = object->Transform().Find(nameOrPath.substr(slash + 1));
        // An inactive match does not end the search; further roots of the same name are tried.
        if (found && found->Owner().activeInHierarchy_) return &found->Owner();
    }
    return nullptr;
}

}  // namespace engine
