/*
 * Lets a click through to OnClick only when the element can take it.
 */
#include "engine/ui/Selectable.h"

namespace engine {

bool Selectable::Press() {
    if (!interactable || !IsActiveAndEnabled()) return false;
    OnClick();
    return true;
}

}  // namespace engine
