#include "engine/ui/Button.h"

namespace engine {

void Button::OnClick() { onClick.Invoke(); }

}  // namespace engine
