#pragma once

#include "engine/Behaviour.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/TypeIdentityHash.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

namespace engine {

// An operation called by name: timed invocations, messages and click actions.
using Operation = std::function<void(Component&, std::string_view argument)>;

struct FieldBinding {
    std::function<void(Component&, const nlohmann::json&, SceneReadContext&)> read;
    std::function<void(Component&, const RefRemap&)> remap;
};

// What the engine knows of one component type: how to make and copy it, the
// fields a scene file may set and the operations that can be called by name.
struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> copy;
    std::uint8_t entryPoints = 0;
    std::map<std::string, FieldBinding, std::less<>> fields;
    std::map<std::string, Operation, std::less<>> operations;
};

template <class T>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentType& type) : type_(type) {}

    template <class M, class C>
    requires std::derived_from<T, C> ComponentTypeBuilder& Field(std::string name, M C::*member) {
        type_.fields[std::move(name)] = FieldBinding{
            [member](Component& c, const nlohmann::json& json, SceneReadContext& context) {
                FieldCodec<M>::Read(json, static_cast<T&>(c).*member, context);
            },
            [member](Component& c, const RefRemap& remap) {
                FieldCodec<M>::Remap(static_cast<T&>(c).*member, remap);
            }};
        return *this;
    }

    template <class C>
    requires std::derived_from<T, C> ComponentTypeBuilder& Operation(std::string name,
                                                                     void (C::*operation)()) {
        type_.operations[std::move(name)] = [operation](Component& c, std::string_view) {
            (static_cast<T&>(c).*operation)();
        };
        return *this;
    }

    template <class C, class Arg>
    requires std::derived_from<T, C> && std::is_constructible_v<std::decay_t<Arg>, std::string_view>
        ComponentTypeBuilder& Operation(std::string name, void (C::*operation)(Arg)) {
        type_.operations[std::move(name)] = [operation](Component& c, std::string_view argument) {
            (static_cast<T&>(c).*operation)(std::decay_t<Arg>(argument));
        };
        return *this;
    }

    // Takes over the fields and operations of an already registered base type.
    ComponentTypeBuilder& Inherit(const ComponentType& base) {
        for (const auto& [name, field] : base.fields) type_.fields.emplace(name, field);
        for (const auto& [name, op] : base.operations) type_.operations.emplace(name, op);
        return *this;
    }

private:
    ComponentType& type_;
};

// The component types one world can build from scene files.
class ComponentRegistry {
public:
    template <class T>
    requires std::derived_from<T, Component> ComponentTypeBuilder<T> Register(std::string name) {
        auto type = std::make_unique<ComponentType>();
        type->name = name;
        type->type = typeid(T);
        if constexpr (std::is_default_constructible_v<T>) {
            type->create = [] { return std::make_unique<T>(); };
        }
        if constexpr (std::is_copy_constructible_v<T>) {
            type->copy = [](const Component& c) {
                return std::make_unique<T>(static_cast<const T&>(c));
            };
        }
        if constexpr (std::derived_from<T, Behaviour>)
            type->entryPoints = Behaviour::EntryPointsOf<T>();
        ComponentTypeBuilder<T> builder(Add(std::move(type)));
        // A type describes its own fields and operations beside its class.
        if constexpr (requires { T::Describe(builder); }) T::Describe(builder);
        return builder;
    }

    const ComponentType* Find(std::string_view name) const;
    const ComponentType* Find(std::type_index type) const;
    template <class T>
    const ComponentType* Find() const {
        return Find(std::type_index(typeid(T)));
    }
    const Operation* FindOperation(const Component& component, std::string_view operation) const;
    // The registered name of a type, else its unqualified name in the source.
    std::string NameOf(const std::type_info& type) const;

private:
    ComponentType& Add(std::unique_ptr<ComponentType> type);

    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
    std::unordered_map<std::type_index, ComponentType*, TypeIdentityHash> byType_;
};

}  // namespace engine
