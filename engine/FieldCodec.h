#pragma once

#include "engine/Math.h"
#include "engine/Quote.h"
#include "engine/Ref.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Engine;
class SceneObject;

// A field value in a scene file that does not fit its field.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lets field readers defer work until every object of the file exists
// (references by path) and report what they could not resolve.
class SceneReadContext {
public:
    virtual ~SceneReadContext() = default;
    virtual void Defer(std::function<void(SceneReadContext&)> step) = 0;
    // The object at a path of names from the scene's roots ("Canvas/Win/Count").
    virtual SceneObject* FindObject(std::string_view path) = 0;
    virtual void Warn(std::string message) = 0;
    virtual Engine& World() = 0;
    // The registered name of a component type, else its name in the source.
    virtual std::string TypeNameOf(const std::type_info& type) = 0;
};

// Maps handles of a copied template to the handles of the copy.
class RefRemap {
public:
    virtual ~RefRemap() = default;
    virtual std::shared_ptr<ObjectHandle> Map(
        const std::shared_ptr<ObjectHandle>& original) const = 0;
};

// Finds the component of type T on an object; defined with SceneObject.
template <class T>
T* FindComponentFor(SceneObject& object);

namespace detail {
// A scene number in a narrower floating type; one beyond its range is an error,
// not the undefined conversion.
template <class T>
T NarrowNumber(double value) {
    if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<T>::max()))) {
        throw FieldError("the number is out of range");
    }
    return static_cast<T>(value);
}
inline float ReadComponent(const nlohmann::json& json, std::size_t i) {
    if (!json[i].is_number()) throw FieldError("expected numbers");
    return NarrowNumber<float>(json[i].get<double>());
}
inline void ExpectArray(const nlohmann::json& json, std::size_t min, std::size_t max) {
    if (!json.is_array() || json.size() < min || json.size() > max) {
        throw FieldError("expected a list of " + std::to_string(min) +
                         (min == max ? "" : " to " + std::to_string(max)) + " numbers");
    }
}
}  // namespace detail

// How a field type is read from a scene file and fixed up in a copy. Other
// modules specialise it for their own field types.
template <class T, class Enable = void>
struct FieldCodec {
    static void Read(const nlohmann::json& json, T& out, SceneReadContext&) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!json.is_boolean()) throw FieldError("expected true or false");
        } else if constexpr (std::is_arithmetic_v<T>) {
            if (!json.is_number()) throw FieldError("expected a number");
            if constexpr (std::is_integral_v<T>) {
                if (!json.is_number_integer()) throw FieldError("expected a whole number");
                const bool fits = json.is_number_unsigned()
                                      ? std::in_range<T>(json.get<std::uint64_t>())
                                      : std::in_range<T>(json.get<std::int64_t>());
                if (!fits) throw FieldError("the number is out of range");
            } else {
                out = detail::NarrowNumber<T>(json.get<double>());
                return;
            }
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!json.is_string()) throw FieldError("expected a text");
        } else if constexpr (std::is_enum_v<T>) {
            if (!json.is_number_integer()) throw FieldError("expected a whole number");
            out = static_cast<T>(json.get<std::underlying_type_t<T>>());
            return;
        }
        out = json.get<T>();
    }
    static void Remap(T&, const RefRemap&) {}
};

template <>
struct FieldCodec<Vector2> {
    static void Read(const nlohmann::json& j, Vector2& out, SceneReadContext&) {
        detail::ExpectArray(j, 2, 2);
        out = {detail::ReadComponent(j, 0), detail::ReadComponent(j, 1)};
    }
    static void Remap(Vector2&, const RefRemap&) {}
};

template <>
struct FieldCodec<Vector3> {
    static void Read(const nlohmann::json& j, Vector3& out, SceneReadContext&) {
        detail::ExpectArray(j, 3, 3);
        out = {detail::ReadComponent(j, 0), detail::ReadComponent(j, 1),
               detail::ReadComponent(j, 2)};
    }
    static void Remap(Vector3&, const RefRemap&) {}
};

template <>
struct FieldCodec<Vector4> {
    static void Read(const nlohmann::json& j, Vector4& out, SceneReadContext&) {
        detail::ExpectArray(j, 4, 4);
        out = {detail::ReadComponent(j, 0), detail::ReadComponent(j, 1),
               detail::ReadComponent(j, 2), detail::ReadComponent(j, 3)};
    }
    static void Remap(Vector4&, const RefRemap&) {}
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quaternion> {
    static void Read(const nlohmann::json& j, Quaternion& out, SceneReadContext&) {
        detail::ExpectArray(j, 3, 3);
        out = Quaternion::Euler({detail::ReadComponent(j, 0), detail::ReadComponent(j, 1),
                                 detail::ReadComponent(j, 2)});
    }
    static void Remap(Quaternion&, const RefRemap&) {}
};

// Colours are [r, g, b] or [r, g, b, a] in 0..1.
template <>
struct FieldCodec<Color> {
    static void Read(const nlohmann::json& j, Color& out, SceneReadContext&) {
        detail::ExpectArray(j, 3, 4);
        out = {detail::ReadComponent(j, 0), detail::ReadComponent(j, 1),
               detail::ReadComponent(j, 2), j.size() == 4 ? detail::ReadComponent(j, 3) : 1.0f};
    }
    static void Remap(Color&, const RefRemap&) {}
};

// A reference is the path of the target object; a component reference takes
// the first component of the field's type on that object.
template <class T>
struct FieldCodec<Ref<T>> {
    static void Read(const nlohmann::json& j, Ref<T>& out, SceneReadContext& context) {
        if (j.is_null()) {
            out = nullptr;
            return;
        }
        if (!j.is_string()) throw FieldError("expected the path of an object");
        context.Defer([&out, path = j.get<std::string>()](SceneReadContext& c) {
            SceneObject* object = c.FindObject(path);
            if (!object) {
                c.Warn("no object at " + Quote(path));
                return;
            }
            T* target = FindComponentFor<T>(*object);
            if (!target)
                c.Warn("the object at " + Quote(path) + " has no " + c.TypeNameOf(typeid(T)));
            out = target;
        });
    }
    static void Remap(Ref<T>& ref, const RefRemap& remap) {
        if (ref.RawHandle()) ref = Ref<T>::FromHandle(remap.Map(ref.RawHandle()));
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(const nlohmann::json& j, std::vector<T>& out, SceneReadContext& context) {
        if (!j.is_array()) throw FieldError("expected a list");
        out.clear();
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) FieldCodec<T>::Read(j[i], out[i], context);
    }
    static void Remap(std::vector<T>& values, const RefRemap& remap) {
        for (auto& value : values) FieldCodec<T>::Remap(value, remap);
    }
};

template <class T, std::size_t N>
struct FieldCodec<std::array<T, N>> {
    static void Read(const nlohmann::json& j, std::array<T, N>& out, SceneReadContext& context) {
        if (!j.is_array() || j.size() != N)
            throw FieldError("expected a list of " + std::to_string(N));
        for (std::size_t i = 0; i < N; ++i) FieldCodec<T>::Read(j[i], out[i], context);
    }
    static void Remap(std::array<T, N>& values, const RefRemap& remap) {
        for (auto& value : values) FieldCodec<T>::Remap(value, remap);
    }
};

}  // namespace engine
