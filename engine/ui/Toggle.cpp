/*
 * Sends clicks and code changes through SetIsOn, so both notify alike.
 */
#include "engine/ui/Toggle.h"

#include "engine/ComponentRegistry.h"

namespace engine {

void Toggle::Describe(ComponentTypeBuilder<Toggle>& type) { DescribeToggle(type); }

void Toggle::SetIsOn(bool value) {
    if (isOn == value) return;
    // Stored before notifying, so a listener that sets the same value again stops at the check
    // above.
    isOn = value;
    ValueChanged();
    onValueChanged.Invoke(isOn);
}

void Toggle::OnClick() { SetIsOn(!isOn); }

}  // namespace engine
