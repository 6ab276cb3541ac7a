/*
 * Keeps shared shaders in a map by name, with the fast blur added on construction.
 */
#include "engine/render/ShaderLibrary.h"

#include "engine/render/FastBlurShader.h"

namespace engine {

ShaderLibrary::ShaderLibrary() { Add(FastBlurShader()); }

std::shared_ptr<Shader> ShaderLibrary::Add(Shader shader) {
    auto stored = std::make_shared<Shader>(std::move(shader));
    // The key is read from stored because shader has been moved from. Holders of a replaced shader
    // keep it alive.
    shaders_[stored->Name()] = stored;
    return stored;
}

std::shared_ptr<Shader> ShaderLibrary::Find(std::string_view name) const {
    auto found = shaders_.find(name);
    return found == shaders_.end() ? nullptr : found->second;
}

}  // namespace engine
