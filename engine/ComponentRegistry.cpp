/*
 * Keeps component types under two keys, the registered name and the C++ type. The name map owns
 * each entry and the type map points into it, so the two must change together. Lookups give null
 * for an unknown key.
 */
#include "engine/ComponentRegistry.h"
#include "engine/TypeName.h"

namespace engine {

ComponentType& ComponentRegistry::Add(std::unique_ptr<ComponentType> type) {
    // The replaced entry dies when its name is reassigned below, so its type key goes first, or it
    // would dangle.
    if (auto old = byName_.find(type->name); old != byName_.end()) byType_.erase(old->second->type);
    ComponentType& stored = *type;
    byType_[stored.type] = &stored;
    byName_[stored.name] = std::move(type);
    return stored;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second.get();
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
    auto found = byType_.find(type);
    return found == byType_.end() ? nullptr : found->second;
}

const Operation* ComponentRegistry::FindOperation(const Component& component,
                                                  std::string_view operation) const {
    const ComponentType* type = Find(std::type_index(typeid(component)));
    if (!type) return nullptr;
    auto found = type->operations.find(operation);
    return found == type->operations.end() ? nullptr : &found->second;
}

std::string ComponentRegistry::NameOf(const std::type_info& type) const {
    if (const ComponentType* registered = Find(std::type_index(type))) return registered->name;
    std::string full = ReadableTypeName(type);
    // "engine::Button" has its last "::" at 6, so the name starts at 8: "Button".
    std::size_t colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace engine
