#pragma once

#include <string>
#include <typeinfo>

namespace engine {

// A type's name as written in the source ("platform::PreferenceStore"), for messages.
std::string ReadableTypeName(const std::type_info& type);

template <class T>
std::string ReadableTypeName() {
    return ReadableTypeName(typeid(T));
}

}  // namespace engine
