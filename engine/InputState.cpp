/*
 * Turns host pointer and key events, which may arrive at any point between frames, into state that
 * holds still for a whole frame. Press and release calls update a live "held" state and queue
 * edges; BeginFrame then copies the held state and moves the queued edges into the fields the game
 * reads. The pointer position is the exception: it is written straight through and is visible
 * before the next BeginFrame.
 */
#include "engine/InputState.h"

#include "engine/SceneObject.h"

#include <array>
#include <string>
#include <utility>

namespace engine {

namespace {

struct KeyNameEntry {
    KeyCode key;
    std::string_view name;
};

// KeyCode::None is left out, so KeyCodeFromName("None") yields nullopt although
// KeyName(KeyCode::None) yields "None".
constexpr std::array kKeyNames{
    KeyNameEntry{KeyCode::A, "A"},
    KeyNameEntry{KeyCode::B, "B"},
    KeyNameEntry{KeyCode::C, "C"},
    KeyNameEntry{KeyCode::D, "D"},
    KeyNameEntry{KeyCode::E, "E"},
    KeyNameEntry{KeyCode::F, "F"},
    KeyNameEntry{KeyCode::G, "G"},
    KeyNameEntry{KeyCode::H, "H"},
    KeyNameEntry{KeyCode::I, "I"},
    KeyNameEntry{KeyCode::J, "J"},
    KeyNameEntry{KeyCode::K, "K"},
    KeyNameEntry{KeyCode::L, "L"},
    KeyNameEntry{KeyCode::M, "M"},
    KeyNameEntry{KeyCode::N, "N"},
    KeyNameEntry{KeyCode::O, "O"},
    KeyNameEntry{KeyCode::P, "P"},
    KeyNameEntry{KeyCode::Q, "Q"},
    KeyNameEntry{KeyCode::R, "R"},
    KeyNameEntry{KeyCode::S, "S"},
    KeyNameEntry{KeyCode::T, "T"},
    KeyNameEntry{KeyCode::U, "U"},
    KeyNameEntry{KeyCode::V, "V"},
    KeyNameEntry{KeyCode::W, "W"},
    KeyNameEntry{KeyCode::X, "X"},
    KeyNameEntry{KeyCode::Y, "Y"},
    KeyNameEntry{KeyCode::Z, "Z"},
    KeyNameEntry{KeyCode::Alpha0, "Alpha0"},
    KeyNameEntry{KeyCode::Alpha1, "Alpha1"},
    KeyNameEntry{KeyCode::Alpha2, "Alpha2"},
    KeyNameEntry{KeyCode::Alpha3, "Alpha3"},
    KeyNameEntry{KeyCode::Alpha4, "Alpha4"},
    KeyNameEntry{KeyCode::Alpha5, "Alpha5"},
    KeyNameEntry{KeyCode::Alpha6, "Alpha6"},
    KeyNameEntry{KeyCode::Alpha7, "Alpha7"},
    KeyNameEntry{KeyCode::Alpha8, "Alpha8"},
    KeyNameEntry{KeyCode::Alpha9, "Alpha9"},
    KeyNameEntry{KeyCode::Space, "Space"},
    KeyNameEntry{KeyCode::Return, "Return"},
    KeyNameEntry{KeyCode::Escape, "Escape"},
    KeyNameEntry{KeyCode::Backspace, "Backspace"},
    KeyNameEntry{KeyCode::Tab, "Tab"},
    KeyNameEntry{KeyCode::UpArrow, "UpArrow"},
    KeyNameEntry{KeyCode::DownArrow, "DownArrow"},
    KeyNameEntry{KeyCode::LeftArrow, "LeftArrow"},
    KeyNameEntry{KeyCode::RightArrow, "RightArrow"},
    KeyNameEntry{KeyCode::LeftShift, "LeftShift"},
    KeyNameEntry{KeyCode::RightShift, "RightShift"},
    KeyNameEntry{KeyCode::LeftControl, "LeftControl"},
    KeyNameEntry{KeyCode::RightControl, "RightControl"},
};

}  // namespace

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (const auto& entry : kKeyNames) {
        if (entry.name == name) return entry.key;
    }
    return std::nullopt;
}

std::string_view KeyName(KeyCode key) {
    for (const auto& entry : kKeyNames) {
        if (entry.key == key) return entry.name;
    }
    return "None";
}

// A repeated press while held moves the position but queues no second down edge.
void InputState::PressPointer(Vector2 position) {
    position_ = position;
    if (!hostPointerHeld_) queuedPointerDown_ = true;
    hostPointerHeld_ = true;
}

void InputState::PressPointerOn(SceneObject& object, Vector2 position) {
    // Only a press that goes down reaches an object; one already held does not.
    if (!hostPointerHeld_) queuedPressedObject_ = object;
    // Comes last because it sets hostPointerHeld_, which the test above must still see as it was
    // before this press.
    PressPointer(position);
}

SceneObject* InputState::PressedObject() const { return pressedObject_.Get(); }

void InputState::ReleasePointer() {
    if (hostPointerHeld_) queuedPointerUp_ = true;
    hostPointerHeld_ = false;
}

// insert().second is true just for a key that was not held, so key repeat from the host queues no
// further down edge.
void InputState::PressKey(KeyCode key) {
    if (hostKeysHeld_.insert(key).second) queuedDown_.insert(key);
}

void InputState::ReleaseKey(KeyCode key) {
    if (hostKeysHeld_.erase(key) > 0) queuedUp_.insert(key);
}

// A press and release between two frames still shows: down and up are both true for that frame
// while held is false.
void InputState::BeginFrame() {
    pointerHeld_ = hostPointerHeld_;
    pointerDown_ = std::exchange(queuedPointerDown_, false);
    pointerUp_ = std::exchange(queuedPointerUp_, false);
    pressedObject_ = std::exchange(queuedPressedObject_, nullptr);
    // Most frames carry no key at all; copying empty sets is not free.
    if (keysHeld_ != hostKeysHeld_) keysHeld_ = hostKeysHeld_;
    // Clearing before the swap hands an empty set back to the queue; without it, last frame's keys
    // would be reported again next frame.
    keysDown_.clear();
    keysDown_.swap(queuedDown_);
    keysUp_.clear();
    keysUp_.swap(queuedUp_);
}

}  // namespace engine
