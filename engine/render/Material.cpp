/*
 * Stores shader parameters by name and reads a material from scene JSON. Vectors and floats live
 * in separate maps, so one name can hold a value of each kind. A material read from JSON starts
 * with its shader and no parameters.
 */
#include "engine/render/Material.h"

namespace engine {

namespace {

// Searches with the view first, so overwriting a known parameter builds no string; only a new name
// is copied into a key.
template <class Map, class Value>
void Set(Map& map, std::string_view name, Value value) {
    auto found = map.find(name);
    if (found == map.end())
        map.emplace(std::string(name), value);
    else
        found->second = value;
}

template <class Map>
auto Get(const Map& map, std::string_view name) {
    auto found = map.find(name);
    return found == map.end() ? typename Map::mapped_type{} : found->second;
}

}  // namespace

void Material::SetVector(std::string_view name, Vector4 value) { Set(vectors_, name, value); }

Vector4 Material::GetVector(std::string_view name) const { return Get(vectors_, name); }

void Material::SetFloat(std::string_view name, float value) { Set(floats_, name, value); }

float Material::GetFloat(std::string_view name) const { return Get(floats_, name); }

void FieldCodec<std::shared_ptr<Material>>::Read(const nlohmann::json& json,
                                                 std::shared_ptr<Material>& out,
                                                 SceneReadContext& context) {
    if (json.is_null()) {
        out = nullptr;
        return;
    }
    // The key must be known to exist here, because operator[] on const JSON does not allow a
    // missing one.
    if (!json.is_object() || !json.contains("shader"))
        throw FieldError("expected {\"shader\": name}");
    std::shared_ptr<Shader> shader;
    FieldCodec<std::shared_ptr<Shader>>::Read(json["shader"], shader, context);
    if (!shader) throw FieldError("a material needs a shader");
    // Assigned last, so a failed read leaves the previous material in place.
    out = std::make_shared<Material>(std::move(shader));
}

}  // namespace engine
