#pragma once

#include "engine/SceneDocuments.h"
#include "engine/SceneObject.h"
#include "engine/Signal.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

// One entry of the build list. A scene's document comes from its file, or is
// given inline (tests, generated content).
struct SceneEntry {
    std::string name;
    std::filesystem::path file;
    std::optional<nlohmann::json> document;
};

// Scenes by build index and by name. A load is plain (it replaces the current
// scene) and takes effect at the next frame boundary.
class SceneManager {
public:
    SceneManager(Engine& world, std::shared_ptr<SceneDocuments> documents)
        : world_(world), documents_(std::move(documents)) {}

    // Reads a build list: {"scenes": ["scenes/Boot.json", {"name": "Level 1", "file": ...}],
    // "layers": {"8": "Car"}}. Relative files are taken from the list's folder.
    bool LoadBuildList(const std::filesystem::path& file);
    void AddScene(SceneEntry entry);
    int SceneCount() const { return static_cast<int>(scenes_.size()); }
    const SceneEntry* At(int buildIndex) const;
    int IndexOf(std::string_view name) const;

    void LoadScene(int buildIndex);
    void LoadScene(std::string_view name);
    bool HasPendingLoad() const { return pending_.has_value(); }
    // Called by the engine at the start of a frame.
    void ApplyPendingLoad();

    int ActiveBuildIndex() const { return activeIndex_; }
    const std::string& ActiveSceneName() const { return activeName_; }
    int LoadCount() const { return loadCount_; }

    // Raised after a load's objects have been created and woken.
    Signal<int> sceneLoaded{"sceneLoaded"};

private:
    // The entry's own document, or its file's, read once and kept in
    // `loaded`; none (logged) when it cannot be loaded.
    const nlohmann::json* ReadDocument(const SceneEntry& entry,
                                       std::shared_ptr<const nlohmann::json>& loaded) const;

    Engine& world_;
    std::shared_ptr<SceneDocuments> documents_;
    std::vector<SceneEntry> scenes_;
    std::optional<int> pending_;
    int activeIndex_ = -1;
    std::string activeName_;
    int loadCount_ = 0;
};

}  // namespace engine
