#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// An on/off switch; a click flips it. Assigning isOn directly does not notify.
class Toggle : public Selectable {
public:
    static void Describe(ComponentTypeBuilder<Toggle>& type);

    bool isOn = false;
    // Listeners get the new value; scene calls get it as "True" or "False".
    ValueChangedEvent onValueChanged{"onValueChanged"};

    // Notifies only when the value changes.
    void SetIsOn(bool value);

protected:
    void OnClick() override;
};

}  // namespace engine
