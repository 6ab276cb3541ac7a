#pragma once

#include <cstddef>
#include <functional>
#include <typeindex>

namespace engine {

// Hashes a type by where its name lives rather than by the name's characters:
// libstdc++'s own hash reads the whole mangled name on every lookup. A program
// links one copy of each type's name, so equal types share the address.
struct TypeIdentityHash {
    std::size_t operator()(std::type_index type) const noexcept {
        return std::hash<const void*>()(type.name());
    }
};

}  // namespace engine
