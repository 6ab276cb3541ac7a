#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace engine {

// Scene files read once: the parsed and checked document of each file, kept
// as long as this lives. The files of a build do not change while a program
// runs, and a level loads many times, so a host may share one of these
// between its worlds. Safe from any thread.
class SceneDocuments {
public:
    struct Read {
        std::shared_ptr<const nlohmann::json> document;  // none when it cannot be used
        std::string error;                               // why not, one line
    };

    // A file that cannot be read or is no scene is not kept: each load says why.
    Read Get(const std::filesystem::path& file);

private:
    std::mutex mutex_;
    std::map<std::filesystem::path, std::shared_ptr<const nlohmann::json>> documents_;
};

}  // namespace engine
