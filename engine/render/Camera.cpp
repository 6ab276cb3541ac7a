/*
 * Finds the world's main camera and keeps a camera's output image at the screen's size.
 */
#include "engine/render/Camera.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/ObjectStore.h"

namespace engine {

void Camera::Describe(ComponentTypeBuilder<Camera>& type) {
    type.Field("backgroundColor", &Camera::backgroundColor);
}

Camera* Camera::Main(Engine& world) {
    // Asked every frame: walk the objects without collecting them first.
    for (const auto& object : world.Objects().All()) {
        // Objects waiting to be destroyed are passed over, so a replacement camera can be found at
        // once.
        if (!object->ActiveInHierarchy() || object->IsDestroyPending() ||
            !object->CompareTag("MainCamera"))
            continue;
        for (Camera* camera : object->GetComponents<Camera>()) {
            if (camera->enabled) return camera;
        }
    }
    return nullptr;
}

RenderTexture& Camera::ScreenTarget() {
    const ScreenSize& screen = World().Screen();
    if (output_.Width() != screen.width || output_.Height() != screen.height) {
        // A size change replaces the image, so the previous frame's picture is lost; otherwise the
        // same image is reused.
        output_ = RenderTexture(screen.width, screen.height);
    }
    return output_;
}

}  // namespace engine
