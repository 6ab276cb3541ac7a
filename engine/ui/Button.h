#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// Raises onClick when clicked. The pointer reaches it through a graphic on its
// object or below it.
class Button : public Selectable {
public:
    static void Describe(ComponentTypeBuilder<Button>& type);

    ClickEvent onClick{"onClick"};

protected:
    void OnClick() override;
};

}  // namespace engine
