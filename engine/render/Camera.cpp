#include "engine/render/Camera.h"

#include "engine/Engine.h"

namespace engine {

Camera* Camera::Main(Engine& world) {
    for (SceneObject* object : world.Objects().FindAllWithTag("MainCamera")) {
        for (Camera* camera : object->GetComponents<Camera>()) {
            if (camera->enabled) return camera;
        }
    }
    return nullptr;
}

RenderTexture& Camera::ScreenTarget() {
    const ScreenSize& screen = World().Screen();
    if (output_.Width() != screen.width || output_.Height() != screen.height) {
        output_ = RenderTexture(screen.width, screen.height);
    }
    return output_;
}

}  // namespace engine
