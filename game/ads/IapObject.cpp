/*
 * Runs a buy button: Start wires the click and asks the purchase controller to show the price, and
 * a click hands productID to that controller, which is looked up afresh each time.
 */
#include "game/ads/IapObject.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "game/ads/ControllerIAP.h"

namespace StudioQuillon::IAPSystem {

void IapObject::Describe(engine::ComponentTypeBuilder<IapObject>& type) {
    type.Field("productID", &IapObject::productID)
        .Field("attributionKey", &IapObject::attributionKey)
        .Field("button", &IapObject::button)
        .Field("text", &IapObject::text)
        .Operation("Initialize", &IapObject::Initialize)
        .Operation("OnClickIAPButton", &IapObject::OnClickIAPButton);
}

void IapObject::Start() {
    Initialize();
    if (ControllerIAP* controller = ControllerIAP::Instance()) controller->ShowPrice(*this);
}

void IapObject::Initialize() {
    // Initialize can be called again from outside or by name, and a second listener would send
    // each click to the controller twice.
    if (initialized_) return;
    engine::Button* target = button.Get();
    if (!target) {
        World().Log("iap")->warn("the buy button of \"{}\" on {} has no button to press", productID,
                                 Owner().name);
        return;
    }
    // Set only once a button was found, so a call made while the field is empty can be repeated
    // after it is filled.
    initialized_ = true;
    target->onClick.AddListener(engine::Ref<IapObject>(*this), [this] { OnClickIAPButton(); });
}

void IapObject::OnClickIAPButton() {
    if (ControllerIAP* controller = ControllerIAP::Instance()) {
        controller->PurchaseButtonClick(productID);
        return;
    }
    World().Log("iap")->warn("\"{}\" was pressed with no purchase controller: nothing is bought",
                             productID);
}

}  // namespace StudioQuillon::IAPSystem
