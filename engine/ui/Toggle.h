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

    // Notifies only when the value changes: the switch itself, then its listeners.
    void SetIsOn(bool value);

protected:
    void OnClick() override;
    // A switch that shows its value does so here, before the listeners hear of it.
    virtual void ValueChanged() {}
};

// The fields of a toggle, for a type that derives from one.
template <class T>
void DescribeToggle(ComponentTypeBuilder<T>& type) {
    DescribeSelectable(type);
    type.Field("isOn", &Toggle::isOn).Field("onValueChanged", &Toggle::onValueChanged);
}

}  // namespace engine
