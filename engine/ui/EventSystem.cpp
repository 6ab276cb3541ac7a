/*
 * Turns the mouse position and button 0 into pointer events for interface objects. A raycast walks
 * the hierarchy from its roots, numbers the objects as it goes, collects the graphics under the
 * point and sorts them so that the front entry is the topmost. A press is kept in pressed_, and
 * the release, perhaps many frames later, is compared with it.
 */
#include "engine/ui/EventSystem.h"

#include "engine/Engine.h"
#include "engine/InputState.h"
#include "engine/ObjectStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

#include <algorithm>

namespace engine {

namespace {

struct Hit {
    SceneObject* object;
    int sortingOrder;
    int hierarchyOrder;
};

// Depth first, as the hierarchy is drawn; an element belongs to its nearest canvas.
void CollectHits(SceneObject& object, const Canvas* canvas, Vector2 point, int& order,
                 std::vector<Hit>& hits) {
    if (!object.ActiveInHierarchy() || object.IsDestroyPending()) return;
    // A nested canvas replaces the outer one for its subtree, so its own enabled flag and sorting
    // order decide there.
    if (const Canvas* own = object.GetComponent<Canvas>()) canvas = own;
    // Taken before the children are visited: a root numbered 0 with two leaf children gives them 1
    // and 2, so a child ranks above its parent.
    const int here = order++;
    if (canvas && canvas->enabled) {
        for (const Graphic* graphic : object.GetComponents<Graphic>()) {
            if (graphic->enabled && graphic->raycastTarget &&
                graphic->ScreenRect().Contains(point)) {
                hits.push_back({&object, canvas->sortingOrder, here});
            }
        }
    }
    for (Transform* child : object.Transform().Children())
        CollectHits(child->Owner(), canvas, point, order, hits);
}

// Walks up from the hit object. A selectable that is not interactable still ends the walk; Press
// then refuses, and nothing above it is clicked instead.
Selectable* ClickTargetOf(SceneObject& object) {
    for (Transform* t = &object.Transform(); t; t = t->Parent()) {
        for (Selectable* selectable : t->Owner().GetComponents<Selectable>()) {
            if (selectable->IsActiveAndEnabled()) return selectable;
        }
    }
    return nullptr;
}

}  // namespace

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) const {
    std::vector<Hit> hits;
    int order = 0;
    for (const auto& object : world_.Objects().All()) {
        if (!object->Transform().Parent()) CollectHits(*object, nullptr, screenPoint, order, hits);
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return a.hierarchyOrder > b.hierarchyOrder;
    });
    std::vector<RaycastResult> results;
    results.reserve(hits.size());
    for (const Hit& hit : hits) results.push_back({hit.object, hit.object->layer});
    return results;
}

SceneObject* EventSystem::TopmostAt(Vector2 screenPoint) const {
    auto hits = RaycastAll(screenPoint);
    return hits.empty() ? nullptr : hits.front().object;
}

void EventSystem::Process() {
    const InputState& input = world_.Input();
    const Vector2 position = input.MousePosition();
    if (input.GetMouseButtonDown(0)) {
        SceneObject* hit = TopmostAt(position);
        pressed_ = hit ? ClickTargetOf(*hit) : nullptr;
        if (hit) {
            for (Behaviour* behaviour : hit->GetComponents<Behaviour>()) {
                // Checked on each turn, since an earlier handler may have disabled or destroyed
                // this one.
                if (!behaviour->IsActiveAndEnabled() || behaviour->IsDestroyPending()) continue;
                world_.Guard(*behaviour, "OnPointerDown",
                             [&] { behaviour->OnPointerDown({position}); });
            }
        }
    }
    if (input.GetMouseButtonUp(0)) {
        // Raycast again: the press may have changed what is under the pointer.
        SceneObject* hit = TopmostAt(position);
        Selectable* target = hit ? ClickTargetOf(*hit) : nullptr;
        Selectable* pressed = pressed_.Get();
        pressed_ = nullptr;
        // Both are null when press and release found no selectable; the null test keeps that from
        // counting as a click.
        if (target && target == pressed)
            world_.Guard(*target, "OnPointerClick", [&] { target->Press(); });
    }
}

}  // namespace engine
