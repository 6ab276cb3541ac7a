/*
 * Hands out a shader's passes by checked index and resolves a shader name in scene data to the
 * shared shader in that world's library.
 */
#include "engine/render/Shader.h"

#include "engine/Engine.h"
#include "engine/Quote.h"
#include "engine/ServiceRegistry.h"
#include "engine/render/ShaderLibrary.h"

#include <stdexcept>

namespace engine {

Shader::Shader(std::string name, std::vector<Pass> passes)
    : name_(std::move(name)), passes_(std::move(passes)) {}

const Shader::Pass& Shader::GetPass(int index) const {
    // With two passes 0 and 1 are valid; -1 would turn into a huge index in the cast below.
    if (index < 0 || index >= PassCount()) {
        throw std::out_of_range("shader \"" + name_ + "\" has no pass " + std::to_string(index));
    }
    return passes_[static_cast<std::size_t>(index)];
}

void FieldCodec<std::shared_ptr<Shader>>::Read(const nlohmann::json& json,
                                               std::shared_ptr<Shader>& out,
                                               SceneReadContext& context) {
    if (json.is_null()) {
        out = nullptr;
        return;
    }
    if (!json.is_string()) throw FieldError("expected the name of a shader");
    auto shader =
        context.World().Services().GetOrCreate<ShaderLibrary>().Find(json.get<std::string>());
    if (!shader) throw FieldError("no shader named " + Quote(json.get<std::string>()));
    // Assigned last: a wrong type or an unknown name throws with the field's old value kept.
    out = std::move(shader);
}

}  // namespace engine
