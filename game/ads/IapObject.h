#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <string>

namespace StudioQuillon::IAPSystem {

// One buy button: the product it buys, the attribution token of a purchase
// of it, and the label that shows its price. It sits on the button's object.
// The controller wires the buttons of its own scene when it is made; a
// button of a later scene wires itself and asks the kept controller for its
// price.
class IapObject : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<IapObject>& type);

    std::string productID;
    std::string attributionKey;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Text> text;

    void Start() override;

    // Adds the press to the button's click action, once.
    void Initialize();
    void OnClickIAPButton();

private:
    bool initialized_ = false;
};

}  // namespace StudioQuillon::IAPSystem
