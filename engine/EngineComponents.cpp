/*
 * Fills a world's registry with the built-in component types; the Engine constructor calls it once
 * per world. Register is a template that inspects the type itself, so the full class definitions
 * are included here.
 */
#include "engine/EngineComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/components/Animator.h"
#include "engine/components/AudioSource.h"
#include "engine/components/Collider.h"
#include "engine/components/ParticleSystem.h"
#include "engine/components/Renderer.h"
#include "engine/components/Rigidbody.h"
#include "engine/components/TextMesh.h"
#include "engine/components/TrailRenderer.h"
#include "engine/render/Camera.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplinePath.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

void RegisterEngineComponents(ComponentRegistry& registry) {
    // The strings are the names by which scene files find a type, so changing one breaks the files
    // that use it. Registering another type under the same name later replaces the built-in one.
    registry.Register<Canvas>("Canvas");
    registry.Register<Text>("Text");
    registry.Register<Image>("Image");
    registry.Register<Button>("Button");
    registry.Register<Toggle>("Toggle");

    registry.Register<AudioSource>("AudioSource");
    registry.Register<ParticleSystem>("ParticleSystem");
    registry.Register<Renderer>("Renderer");
    registry.Register<TrailRenderer>("TrailRenderer");
    registry.Register<Animator>("Animator");
    registry.Register<Collider>("Collider");
    registry.Register<Rigidbody>("Rigidbody");
    registry.Register<TextMesh>("TextMesh");

    // The returned builders are ignored, because Register already calls a type's own Describe
    // where it has one.
    registry.Register<Camera>("Camera");

    registry.Register<SplinePath>("SplinePath");
    registry.Register<SplineFollower>("SplineFollower");
}

}  // namespace engine
