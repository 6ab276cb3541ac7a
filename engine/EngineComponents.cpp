#include "engine/EngineComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/components/Animator.h"
#include "engine/components/AudioSource.h"
#include "engine/components/Collider.h"
#include "engine/components/ParticleSystem.h"
#include "engine/components/Renderer.h"
#include "engine/components/Rigidbody.h"
#include "engine/components/TrailRenderer.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

namespace {

template <class T>
ComponentTypeBuilder<T> GraphicFields(ComponentTypeBuilder<T> builder) {
    builder.Field("rect", &Graphic::rect)
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget);
    return builder;
}

}  // namespace

void RegisterEngineComponents(ComponentRegistry& registry) {
    registry.Register<Canvas>("Canvas").Field("sortingOrder", &Canvas::sortingOrder);
    GraphicFields(registry.Register<Text>("Text")).Field("text", &Text::text);
    GraphicFields(registry.Register<Image>("Image"))
        .Field("sprite", &Image::sprite)
        .Field("fillAmount", &Image::fillAmount);
    registry.Register<Button>("Button")
        .Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick);
    registry.Register<Toggle>("Toggle")
        .Field("isOn", &Toggle::isOn)
        .Field("interactable", &Toggle::interactable)
        .Field("onValueChanged", &Toggle::onValueChanged);

    registry.Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("pitch", &AudioSource::pitch)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Operation("Play", &AudioSource::Play)
        .Operation("Stop", &AudioSource::Stop);
    registry.Register<ParticleSystem>("ParticleSystem")
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Operation("Play", &ParticleSystem::Play)
        .Operation("Stop", &ParticleSystem::Stop);
    registry.Register<Renderer>("Renderer").Field("enabled", &Renderer::enabled);
    registry.Register<TrailRenderer>("TrailRenderer")
        .Field("enabled", &TrailRenderer::enabled)
        .Field("emitting", &TrailRenderer::emitting)
        .Operation("Clear", &TrailRenderer::Clear);
    registry.Register<Animator>("Animator").Field("speed", &Animator::speed);
    registry.Register<Collider>("Collider").Field("enabled", &Collider::enabled).Field("isTrigger", &Collider::isTrigger);
    registry.Register<Rigidbody>("Rigidbody")
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("mass", &Rigidbody::mass)
        .Field("velocity", &Rigidbody::velocity);

    registry.Register<Camera>("Camera").Field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace engine
