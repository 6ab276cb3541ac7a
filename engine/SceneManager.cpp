#include "engine/SceneManager.h"

#include "engine/Engine.h"
#include "engine/SceneLoader.h"

#include <fstream>

namespace engine {

namespace {
std::optional<nlohmann::json> ParseFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot open " + file.string();
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        error = file.string() + ": " + e.what();
        return std::nullopt;
    }
}
}  // namespace

bool SceneManager::LoadBuildList(const std::filesystem::path& file) {
    auto log = world_.Log("engine");
    std::string error;
    auto list = ParseFile(file, error);
    if (!list) {
        log->error("build list not loaded: {}", error);
        return false;
    }
    if (!list->is_object() || !list->contains("scenes") || !(*list)["scenes"].is_array()) {
        log->error("build list {} has no \"scenes\" list", file.string());
        return false;
    }
    std::filesystem::path folder = file.parent_path();
    for (const auto& scene : (*list)["scenes"]) {
        SceneEntry entry;
        if (scene.is_string()) {
            entry.file = folder / scene.get<std::string>();
            entry.name = entry.file.stem().string();
        } else if (scene.is_object() && scene.value("file", nlohmann::json()).is_string()) {
            entry.file = folder / scene["file"].get<std::string>();
            entry.name = scene.value("name", entry.file.stem().string());
        } else {
            log->error("build list {}: entry {} is neither a file nor {{\"name\", \"file\"}}",
                       file.string(), scenes_.size());
            entry.name = "(missing)";
        }
        scenes_.push_back(std::move(entry));
    }
    if (auto layers = list->find("layers"); layers != list->end() && layers->is_object()) {
        for (const auto& [index, name] : layers->items()) {
            if (!name.is_string() ||
                !world_.Layers().SetName(std::atoi(index.c_str()), name.get<std::string>())) {
                log->warn("build list {}: layer {} ignored", file.string(), index);
            }
        }
    }
    return true;
}

void SceneManager::AddScene(SceneEntry entry) { scenes_.push_back(std::move(entry)); }

const SceneEntry* SceneManager::At(int buildIndex) const {
    return buildIndex >= 0 && buildIndex < SceneCount()
               ? &scenes_[static_cast<std::size_t>(buildIndex)]
               : nullptr;
}

int SceneManager::IndexOf(std::string_view name) const {
    for (int i = 0; i < SceneCount(); ++i) {
        if (scenes_[static_cast<std::size_t>(i)].name == name) return i;
    }
    return -1;
}

void SceneManager::LoadScene(int buildIndex) {
    if (!At(buildIndex)) {
        world_.Log("engine")->error(
            "scene with build index {} cannot be loaded: the build list has {} scenes", buildIndex,
            SceneCount());
        return;
    }
    pending_ = buildIndex;
}

void SceneManager::LoadScene(std::string_view name) {
    int index = IndexOf(name);
    if (index < 0) {
        world_.Log("engine")->error("scene \"{}\" cannot be loaded: it is not in the build list",
                                    name);
        return;
    }
    pending_ = index;
}

std::optional<nlohmann::json> SceneManager::ReadDocument(const SceneEntry& entry) const {
    std::string error;
    std::optional<nlohmann::json> document = entry.document;
    if (!document) document = ParseFile(entry.file, error);
    if (document) error = CheckSceneDocument(*document);
    if (!error.empty()) {
        world_.Log("engine")->error("scene \"{}\" not loaded, the current scene stays: {}",
                                    entry.name, error);
        return std::nullopt;
    }
    return document;
}

void SceneManager::ApplyPendingLoad() {
    if (!pending_) return;
    int index = *pending_;
    pending_.reset();
    const SceneEntry& entry = *At(index);
    auto document = ReadDocument(entry);
    if (!document) return;
    world_.Objects().UnloadScene();
    ++loadCount_;
    world_.Objects().SetCurrentScene(loadCount_);
    activeIndex_ = index;
    activeName_ = entry.name;
    BuildScene(world_, *document, entry.name);
    sceneLoaded.Emit(index);
}

}  // namespace engine
