/*
 * Maps names to version texts; registering a name again replaces its version, and an unknown name
 * gives none.
 */
#include "platform/SdkVersions.h"

namespace platform {

void SdkVersions::Register(std::string name, std::string version) {
    versions_.insert_or_assign(std::move(name), std::move(version));
}

std::optional<std::string> SdkVersions::Find(std::string_view name) const {
    auto found = versions_.find(name);
    if (found == versions_.end()) return std::nullopt;
    return found->second;
}

}  // namespace platform
