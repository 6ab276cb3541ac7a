/*
 * Keeps an ordered list of scenes and swaps the running scene for one of them. A scene's position
 * in scenes_ is its build index, so entries are only ever appended. LoadScene checks a request and
 * records it in pending_; ApplyPendingLoad later fetches and checks the document, and only then
 * unloads the old scene and builds the new one, so a document that fails its check leaves the
 * current scene as it was.
 */
#include "engine/SceneManager.h"

#include "engine/Engine.h"
#include "engine/LayerTable.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/ParseJson.h"
#include "engine/Quote.h"
#include "engine/SceneLoader.h"

#include <charconv>

namespace engine {

namespace {
// A member that holds a text, or none.
const std::string* TextMember(const nlohmann::json& object, const char* name) {
    auto found = object.find(name);
    return found != object.end() && found->is_string() ? &found->get_ref<const std::string&>()
                                                       : nullptr;
}
}  // namespace

bool SceneManager::LoadBuildList(const std::filesystem::path& file) {
    auto log = world_.Log("engine");
    ParsedJson parsed = ParseJsonFile(file);
    if (!parsed.document) {
        log->error("build list not loaded: {}", parsed.error);
        return false;
    }
    const nlohmann::json* list = &*parsed.document;
    const std::string where = Quote(file.string());
    auto scenes = list->is_object() ? list->find("scenes") : list->end();
    if (scenes == list->end() || !scenes->is_array()) {
        log->error("build list {} has no \"scenes\" list", where);
        return false;
    }
    std::filesystem::path folder = file.parent_path();
    for (const auto& scene : *scenes) {
        SceneEntry entry;
        const std::string* sceneFile = scene.is_string()   ? &scene.get_ref<const std::string&>()
                                       : scene.is_object() ? TextMember(scene, "file")
                                                           : nullptr;
        if (sceneFile) {
            // With the list at data/build.json, "scenes/Boot.json" becomes data/scenes/Boot.json
            // and is named "Boot" unless the entry gives a "name" text. An absolute path replaces
            // the folder.
            entry.file = folder / *sceneFile;
            const std::string* name = scene.is_object() ? TextMember(scene, "name") : nullptr;
            entry.name = name ? *name : entry.file.stem().string();
        } else {
            // The entry is still appended below, so the scenes after it keep their build indexes;
            // the number logged is the index it is about to get.
            log->error("build list {}: entry {} is neither a file nor {{\"name\", \"file\"}}",
                       where, scenes_.size());
            entry.name = "(missing)";
        }
        scenes_.push_back(std::move(entry));
    }
    if (auto layers = list->find("layers"); layers != list->end() && layers->is_object()) {
        for (const auto& [index, name] : layers->items()) {
            int layer = -1;
            // The whole key must be a number: "8" passes, "8x" stops short of the end and an empty
            // key fails to parse. SetName runs only after these tests, and a refused layer does
            // not make the load fail.
            auto [end, failed] = std::from_chars(index.data(), index.data() + index.size(), layer);
            if (failed != std::errc() || end != index.data() + index.size() || !name.is_string() ||
                !world_.Layers().SetName(layer, name.get<std::string>())) {
                log->warn("build list {}: layer {} ignored", where, Quote(index));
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
    // Of several scenes with the same name, the one with the lowest build index is found.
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
    // The last accepted request wins; a refused one leaves an earlier request standing.
    pending_ = buildIndex;
}

void SceneManager::LoadScene(std::string_view name) {
    int index = IndexOf(name);
    if (index < 0) {
        world_.Log("engine")->error("scene {} cannot be loaded: it is not in the build list",
                                    Quote(name));
        return;
    }
    pending_ = index;
}

const nlohmann::json* SceneManager::ReadDocument(
    const SceneEntry& entry, std::shared_ptr<const nlohmann::json>& loaded) const {
    std::string error;
    const nlohmann::json* document = nullptr;
    if (entry.document) {
        document = &*entry.document;
        error = CheckSceneDocument(*document);
    } else {
        SceneDocuments::Read read = documents_->Get(entry.file);
        // The returned pointer owns nothing, so the caller's `loaded` has to hold the document
        // until the build is done.
        loaded = std::move(read.document);
        document = loaded.get();
        error = std::move(read.error);
    }
    if (!error.empty()) {
        world_.Log("engine")->error("scene {} not loaded, the current scene stays: {}",
                                    Quote(entry.name), error);
        return nullptr;
    }
    return document;
}

void SceneManager::ApplyPendingLoad() {
    if (!pending_) return;
    int index = *pending_;
    // Cleared before the build, so a LoadScene made by a waking object or a sceneLoaded listener
    // stays pending for the next call.
    pending_.reset();
    const SceneEntry& entry = *At(index);
    std::shared_ptr<const nlohmann::json> loaded;
    const nlohmann::json* document = ReadDocument(entry, loaded);
    if (!document) return;
    world_.Objects().UnloadScene();
    // The count doubles as the scene's id. The first load gets 1, which differs from a new
    // SceneObject's 0 and from kKeptAcrossLoads.
    ++loadCount_;
    world_.Objects().SetCurrentScene(loadCount_);
    // Set before the build, so that objects woken by it already see the new scene as the active
    // one.
    activeIndex_ = index;
    activeName_ = entry.name;
    BuildScene(world_, *document, entry.name);
    sceneLoaded.Emit(index);
}

}  // namespace engine
