#pragma once

#include "engine/FieldCodec.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Material;
class RenderTexture;

// A named program with passes. A pass runs once per blit and writes every
// destination pixel from the source image and the material's parameters; the
// two images are never the same one, so it may read any source pixel.
class Shader {
public:
    using Pass = std::function<void(const RenderTexture& source, RenderTexture& destination,
                                    const Material& material)>;

    Shader(std::string name, std::vector<Pass> passes);

    const std::string& Name() const { return name_; }
    int PassCount() const { return static_cast<int>(passes_.size()); }
    // Throws for a pass the shader does not have.
    const Pass& GetPass(int index) const;

private:
    std::string name_;
    std::vector<Pass> passes_;
};

// Written as the shader's name, found in the world's ShaderLibrary.
template <>
struct FieldCodec<std::shared_ptr<Shader>> {
    static void Read(const nlohmann::json& json, std::shared_ptr<Shader>& out,
                     SceneReadContext& context);
    static void Remap(std::shared_ptr<Shader>&, const RefRemap&) {}
};

}  // namespace engine
