#pragma once

#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/Ref.h"
#include "engine/Signal.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A call set in a scene file: the named operation of a registered component.
struct PersistentCall {
    Ref<Component> target;
    std::string operation;
    // Given to the operation; when empty, a value event passes its value as text.
    std::string argument;
};

namespace detail {
void InvokePersistentCalls(const std::vector<PersistentCall>& calls, std::string_view value);
void ReadPersistentCalls(const nlohmann::json& json, std::vector<PersistentCall>& calls,
                         SceneReadContext& context);
void RemapPersistentCalls(std::vector<PersistentCall>& calls, const RefRemap& remap);

inline std::string_view ValueText() { return {}; }
inline std::string_view ValueText(bool value) { return value ? "True" : "False"; }
}  // namespace detail

// The callback of a button click or a value change: the scene file's calls,
// then the listeners code added.
template <class... Args>
class UiEvent {
public:
    using Listener = typename Signal<Args...>::Listener;

    // The name is the field's ("onClick"), for the log line of a listener that throws.
    explicit UiEvent(std::string name) : listeners_(std::move(name)) {}
    // Listeners belong to the code that added them on this instance; a copy
    // keeps only the scene's calls (remapped into the copy by the codec).
    UiEvent(const UiEvent& other)
        : persistentCalls(other.persistentCalls), listeners_(other.listeners_) {}
    UiEvent& operator=(const UiEvent&) = delete;

    std::vector<PersistentCall> persistentCalls;

    ListenerId AddListener(Listener listener) { return listeners_.Connect(std::move(listener)); }
    // Never called once the owner (the behaviour whose lambda it is) is destroyed.
    template <class T>
    ListenerId AddListener(const Ref<T>& owner, Listener listener) {
        return listeners_.Connect(owner, std::move(listener));
    }
    void RemoveListener(ListenerId id) { listeners_.Disconnect(id); }
    void RemoveAllListeners() { listeners_.DisconnectAll(); }

    void Invoke(Args... args) const {
        detail::InvokePersistentCalls(persistentCalls, detail::ValueText(args...));
        listeners_.Emit(args...);
    }

private:
    Signal<Args...> listeners_;
};

using ClickEvent = UiEvent<>;
using ValueChangedEvent = UiEvent<bool>;

// Written as a list of {"target": path, "component": type name, "operation": name,
// "argument": optional text}.
template <class... Args>
struct FieldCodec<UiEvent<Args...>> {
    static void Read(const nlohmann::json& json, UiEvent<Args...>& out, SceneReadContext& context) {
        detail::ReadPersistentCalls(json, out.persistentCalls, context);
    }
    static void Remap(UiEvent<Args...>& event, const RefRemap& remap) {
        detail::RemapPersistentCalls(event.persistentCalls, remap);
    }
};

}  // namespace engine
