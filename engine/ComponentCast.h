#pragma once

#include "engine/Component.h"

#include <array>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace engine {

// dynamic_cast<T*> of a component, its answer kept per thread by the
// component's type: walks over a scene ask the same question of hundreds of
// objects, and the library's cast compares type names to answer it.
template <class T>
T* ComponentCast(Component* component) {
    if constexpr (!std::is_base_of_v<Component, T>) {
        return dynamic_cast<T*>(component);
    } else {
        struct Known {
            const std::type_info* type = nullptr;
            bool is = false;
        };
        // Direct-mapped: two types on one slot only cost a cast again.
        thread_local std::array<Known, 64> known;
        const std::type_info* type = &typeid(*component);
        Known& slot = known[(reinterpret_cast<std::uintptr_t>(type) >> 4) % known.size()];
        if (slot.type != type) slot = {type, dynamic_cast<T*>(component) != nullptr};
        return slot.is ? static_cast<T*>(component) : nullptr;
    }
}

}  // namespace engine
