#pragma once

#include "engine/FieldCodec.h"
#include "engine/Math.h"
#include "engine/render/Shader.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// A shader with the parameter values its passes read.
class Material {
public:
    explicit Material(std::shared_ptr<Shader> shader) : shader(std::move(shader)) {}

    std::shared_ptr<Shader> shader;

    void SetVector(std::string_view name, Vector4 value);
    // A zero vector for one never set.
    Vector4 GetVector(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    // 0 for one never set.
    float GetFloat(std::string_view name) const;

private:
    std::map<std::string, Vector4, std::less<>> vectors_;
    std::map<std::string, float, std::less<>> floats_;
};

// Written as {"shader": name}. Components that copy share the material, as
// they share any other asset.
template <>
struct FieldCodec<std::shared_ptr<Material>> {
    static void Read(const nlohmann::json& json, std::shared_ptr<Material>& out,
                     SceneReadContext& context);
    static void Remap(std::shared_ptr<Material>&, const RefRemap&) {}
};

}  // namespace engine
