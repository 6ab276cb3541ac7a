#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The vendor SDKs linked into this build, each by its name with its version
// text. A host registers the ones it links, and the game the ad facade it
// brings.
class SdkVersions {
public:
    void Register(std::string name, std::string version);
    std::optional<std::string> Find(std::string_view name) const;

private:
    std::map<std::string, std::string, std::less<>> versions_;
};

}  // namespace platform
