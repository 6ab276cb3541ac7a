#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace engine {

class Engine;

// A scene document's problem that stops the whole load; empty when it can be loaded.
std::string CheckSceneDocument(const nlohmann::json& document);

// Creates the objects of a scene document in the world, then wakes them in
// file order. Pieces that do not fit (an unknown component, a bad field value,
// a reference to no object) are logged and skipped.
void BuildScene(Engine& world, const nlohmann::json& document, std::string_view sceneName);

}  // namespace engine
