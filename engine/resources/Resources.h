#pragma once

#include "engine/FieldCodec.h"
#include "engine/resources/NamedResource.h"

#include <spdlog/logger.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Engine;

// The resources of one world, loaded by name from one folder that the host
// sets: settings as JSON files ("<name>.json") and sprites and fonts as names
// listed in the folder's index ("index.json": {"sprites": [...], "fonts": [...]}).
// A name is one file name inside the folder; one that could leave it is
// refused. Whatever cannot be loaded gives none and a log line.
class Resources {
public:
    explicit Resources(std::shared_ptr<spdlog::logger> log) : log_(std::move(log)) {}
    static Resources& Of(Engine& world);

    // Reads the folder's index at once; settings are read when they are loaded.
    void SetFolder(std::filesystem::path folder);
    const std::filesystem::path& Folder() const { return folder_; }

    // A settings document, a JSON object, read afresh on every call.
    std::optional<nlohmann::json> LoadSettings(std::string_view name) const;

    template <class Kind>
    Named<Kind> Load(std::string_view name) const;
    Named<SpriteKind> LoadSprite(std::string_view name) const { return Load<SpriteKind>(name); }
    Named<FontKind> LoadFont(std::string_view name) const { return Load<FontKind>(name); }

private:
    template <class Kind>
    using Table = std::map<std::string, Named<Kind>, std::less<>>;
    template <class Kind>
    Table<Kind>& TableOf();
    template <class Kind>
    const Table<Kind>& TableOf() const;
    template <class Kind>
    void ReadIndexList(const nlohmann::json& index);
    bool Refuses(std::string_view name, std::string_view kind) const;
    std::optional<nlohmann::json> ReadDocument(const std::filesystem::path& file,
                                               std::string_view what) const;

    std::shared_ptr<spdlog::logger> log_;
    std::filesystem::path folder_;
    Table<SpriteKind> sprites_;
    Table<FontKind> fonts_;
};

// A sprite or font field is written as the resource's name, or null for none.
template <class Kind>
struct FieldCodec<Named<Kind>> {
    static void Read(const nlohmann::json& json, Named<Kind>& out, SceneReadContext& context);
    static void Remap(Named<Kind>&, const RefRemap&) {}
};

}  // namespace engine
