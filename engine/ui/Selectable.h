#pragma once

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"

namespace engine {

// An element the pointer can click (a button, a toggle). The event system
// clicks the first active and enabled one at or above the object it hit.
class Selectable : public Behaviour {
public:
    bool interactable = true;

    // Clicks it as the pointer would: false, and nothing happens, unless it is
    // active, enabled and interactable.
    bool Press();

protected:
    virtual void OnClick() = 0;
};

// The fields every clickable element shares, for the Describe of each kind.
template <class T>
void DescribeSelectable(ComponentTypeBuilder<T>& type) {
    type.Field("interactable", &Selectable::interactable);
}

}  // namespace engine
