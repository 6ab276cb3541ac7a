#include "engine/ui/Toggle.h"

namespace engine {

void Toggle::SetIsOn(bool value) {
    if (isOn == value) return;
    isOn = value;
    onValueChanged.Invoke(isOn);
}

void Toggle::OnClick() { SetIsOn(!isOn); }

}  // namespace engine
