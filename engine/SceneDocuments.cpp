#include "engine/SceneDocuments.h"

#include "engine/ParseJson.h"
#include "engine/SceneLoader.h"

namespace engine {

SceneDocuments::Read SceneDocuments::Get(const std::filesystem::path& file) {
    {
        std::lock_guard lock(mutex_);
        if (auto found = documents_.find(file); found != documents_.end())
            return {found->second, ""};
    }
    // Read outside the lock: two worlds asking at once both parse, and one keeps its copy.
    ParsedJson parsed = ParseJsonFile(file);
    if (!parsed.document) return {nullptr, std::move(parsed.error)};
    if (std::string error = CheckSceneDocument(*parsed.document); !error.empty())
        return {nullptr, std::move(error)};
    auto document = std::make_shared<const nlohmann::json>(std::move(*parsed.document));
    std::lock_guard lock(mutex_);
    return {documents_.try_emplace(file, std::move(document)).first->second, ""};
}

}  // namespace engine
