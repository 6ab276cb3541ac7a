/*
 * Registers the button's fields and passes an accepted click on to onClick's listeners.
 */
#include "engine/ui/Button.h"

#include "engine/ComponentRegistry.h"

namespace engine {

void Button::Describe(ComponentTypeBuilder<Button>& type) {
    DescribeSelectable(type);
    type.Field("onClick", &Button::onClick);
}

void Button::OnClick() { onClick.Invoke(); }

}  // namespace engine
