#include "engine/ui/Toggle.h"

#include "engine/ComponentRegistry.h"

namespace engine {

void Toggle::Describe(ComponentTypeBuilder<Toggle>& type) {
    DescribeSelectable(type);
    type.Field("isOn", &Toggle::isOn).Field("onValueChanged", &Toggle::onValueChanged);
}

void Toggle::SetIsOn(bool value) {
    if (isOn == value) return;
    isOn = value;
    onValueChanged.Invoke(isOn);
}

void Toggle::OnClick() { SetIsOn(!isOn); }

}  // namespace engine
