#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"

#include <optional>
#include <set>
#include <string_view>

namespace engine {

class SceneObject;

// clang-format off
enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Backspace, Tab,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    LeftShift, RightShift, LeftControl, RightControl,
};
// clang-format on

std::optional<KeyCode> KeyCodeFromName(std::string_view name);
std::string_view KeyName(KeyCode key);

// Input the host injects between frames; the engine commits it at the input
// phase of a frame, so "pressed this frame" means since the previous frame.
class InputState {
public:
    // Host side.
    void SetPointerPosition(Vector2 position) { position_ = position; }
    void PressPointer(Vector2 position);
    // A press over a scene object: nothing casts rays into the scene, so the
    // host names what is under the pointer. Also a press of the pointer.
    void PressPointerOn(SceneObject& object, Vector2 position = {});
    void ReleasePointer();
    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key);

    // Called by the engine once per frame.
    void BeginFrame();

    // Game side. Only the primary pointer (button 0) exists.
    bool GetMouseButton(int button) const { return button == 0 && pointerHeld_; }
    bool GetMouseButtonDown(int button) const { return button == 0 && pointerDown_; }
    bool GetMouseButtonUp(int button) const { return button == 0 && pointerUp_; }
    Vector2 MousePosition() const { return position_; }
    bool GetKey(KeyCode key) const { return keysHeld_.contains(key); }
    bool GetKeyDown(KeyCode key) const { return keysDown_.contains(key); }
    bool GetKeyUp(KeyCode key) const { return keysUp_.contains(key); }
    bool AnyKeyDown() const { return !keysDown_.empty() || pointerDown_; }
    // The object the pointer was pressed on this frame, if any and alive.
    SceneObject* PressedObject() const;

private:
    Vector2 position_;
    bool hostPointerHeld_ = false;
    bool queuedPointerDown_ = false;
    bool queuedPointerUp_ = false;
    std::set<KeyCode> hostKeysHeld_, queuedDown_, queuedUp_;
    Ref<SceneObject> queuedPressedObject_;

    bool pointerHeld_ = false;
    bool pointerDown_ = false;
    bool pointerUp_ = false;
    std::set<KeyCode> keysHeld_, keysDown_, keysUp_;
    Ref<SceneObject> pressedObject_;
};

}  // namespace engine
