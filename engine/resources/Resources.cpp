/*
 * Keeps a world's sprites and fonts by name, as listed in an index file in the resources folder,
 * and reads settings documents from that folder on request. SetFolder fills the tables that Load
 * searches, so it has to run before scenes that name sprites or fonts are read. Bad names and
 * unreadable files are logged and come back as null or an empty optional; the field codec turns a
 * failed load into an exception.
 */
#include "engine/resources/Resources.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ParseJson.h"
#include "engine/Quote.h"
#include "engine/ServiceRegistry.h"

namespace engine {

namespace {

// These two must name the same file: LoadSettings compares the bare name, before it appends the
// extension.
constexpr std::string_view kIndexFile = "index.json";
constexpr std::string_view kIndexName = "index";

}  // namespace

// Created on first request with the world's engine log. The returned reference relies on the
// services keeping their share of the object.
Resources& Resources::Of(Engine& world) {
    if (auto* resources = world.Services().Find<Resources>()) return *resources;
    auto resources = std::make_shared<Resources>(world.Log("engine"));
    world.Services().Provide(resources);
    return *resources;
}

void Resources::SetFolder(std::filesystem::path folder) {
    folder_ = std::move(folder);
    // Emptied before the index is read, so a missing or broken index leaves no names from the
    // previous folder. Resources already handed out live on through their shared pointers.
    sprites_.clear();
    fonts_.clear();
    auto index = ReadDocument(folder_ / kIndexFile, "the resources index");
    if (!index) return;
    ReadIndexList<SpriteKind>(*index);
    ReadIndexList<FontKind>(*index);
}

template <class Kind>
void Resources::ReadIndexList(const nlohmann::json& index) {
    nlohmann::json::const_iterator list = index.find(Kind::kIndexList);
    // An index may leave out a kind; that is not logged as an error.
    if (list == index.end()) return;
    if (!list->is_array()) {
        log_->error("resources index {}: \"{}\" is not a list of names", folder_.string(),
                    Kind::kIndexList);
        return;
    }
    for (const nlohmann::json& entry : *list) {
        // A bad entry is skipped by itself and the rest of the list is still read.
        if (!entry.is_string()) {
            log_->error("resources index {}: a {} name is not a text: {}", folder_.string(),
                        Kind::kName, Quote(entry.dump()));
            continue;
        }
        const std::string name = entry.get<std::string>();
        if (Refuses(name, Kind::kName)) continue;
        TableOf<Kind>()[name] =
            std::make_shared<const NamedResource<Kind>>(NamedResource<Kind>{name});
    }
}

bool Resources::Refuses(std::string_view name, std::string_view kind) const {
    // The length of 3 keeps the null character in the set, where a plain literal would end before
    // it. "a/b" and ".." are refused, "a..b" passes.
    const bool leaves = name.empty() || name == "." || name == ".." ||
                        name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos;
    if (leaves) {
        log_->error("{} name {} refused: a resource name is one file name in the resources folder",
                    kind, Quote(name));
    }
    return leaves;
}

std::optional<nlohmann::json> Resources::ReadDocument(const std::filesystem::path& file,
                                                      std::string_view what) const {
    std::error_code error;
    // The error_code overload returns false where the other would throw, so a path that cannot be
    // examined is reported as missing too.
    if (!std::filesystem::is_regular_file(file, error)) {
        log_->error("{} is missing: cannot read {}", what,
                    Quote(file.string(), file.string().size()));
        return std::nullopt;
    }
    ParsedJson parsed = ParseJsonFile(file);
    if (!parsed.document) {
        log_->error("{} is not valid JSON: {}", what, parsed.error);
    } else if (!parsed.document->is_object()) {
        log_->error("{} is not a JSON object ({})", what,
                    Quote(file.string(), file.string().size()));
    } else {
        return std::move(parsed.document);
    }
    return std::nullopt;
}

std::optional<nlohmann::json> Resources::LoadSettings(std::string_view name) const {
    const std::string what = "settings resource " + Quote(name);
    if (Refuses(name, "settings resource")) return std::nullopt;
    if (name == kIndexName) {
        log_->error("{} refused: that is the resources index", what);
        return std::nullopt;
    }
    // Joined to an empty folder, the file name would be looked up in the working directory.
    if (folder_.empty()) {
        log_->error("{} not loaded: no resources folder is set", what);
        return std::nullopt;
    }
    return ReadDocument(folder_ / (std::string(name) + ".json"), what);
}

// Searches the table alone and never the disk: a file that lies in the folder but is not in the
// index is not found.
template <class Kind>
Named<Kind> Resources::Load(std::string_view name) const {
    if (Refuses(name, Kind::kName)) return nullptr;
    const auto& table = TableOf<Kind>();
    if (auto found = table.find(name); found != table.end()) return found->second;
    log_->error("no {} {} in the resources index{}", Kind::kName, Quote(name),
                folder_.empty() ? " (no resources folder is set)" : " of " + folder_.string());
    return nullptr;
}

// Every kind but sprites lands in the fonts table, so a third kind needs a branch of its own here.
template <class Kind>
Resources::Table<Kind>& Resources::TableOf() {
    if constexpr (std::is_same_v<Kind, SpriteKind>) {
        return sprites_;
    } else {
        return fonts_;
    }
}

template <class Kind>
const Resources::Table<Kind>& Resources::TableOf() const {
    // The cast only reuses the choice made above; the table is const again on return.
    return const_cast<Resources&>(*this).TableOf<Kind>();
}

template <class Kind>
void FieldCodec<Named<Kind>>::Read(const nlohmann::json& json, Named<Kind>& out,
                                   SceneReadContext& context) {
    // Null clears the field, while a wrong type or a failed load throws and leaves it as it was.
    if (json.is_null()) {
        out = nullptr;
        return;
    }
    if (!json.is_string()) throw FieldError("expected the name of a " + std::string(Kind::kName));
    auto resource = Resources::Of(context.World()).Load<Kind>(json.get<std::string>());
    if (!resource)
        throw FieldError("no " + std::string(Kind::kName) + " " + Quote(json.get<std::string>()));
    out = std::move(resource);
}

// The template bodies are in this source file, so other files link against these instantiations; a
// new kind needs its own pair.
template Named<SpriteKind> Resources::Load<SpriteKind>(std::string_view) const;
template Named<FontKind> Resources::Load<FontKind>(std::string_view) const;
template struct FieldCodec<Named<SpriteKind>>;
template struct FieldCodec<Named<FontKind>>;

}  // namespace engine
