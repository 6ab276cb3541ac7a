#pragma once

#include "engine/ServiceRegistry.h"
#include "engine/render/Shader.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// The shaders of one world by name (world.Services().GetOrCreate<ShaderLibrary>()).
// Hosts and game code add them before scenes that name them are read; the
// engine's own (FastBlurShader.h) are there from the start.
class ShaderLibrary {
public:
    ShaderLibrary();
    // Replaces a shader of the same name.
    std::shared_ptr<Shader> Add(Shader shader);
    std::shared_ptr<Shader> Find(std::string_view name) const;

private:
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders_;
};

}  // namespace engine
