/*
 * Answers secret lookups from a map taken over at construction; each hit returns a copy, and
 * nothing here changes the map.
 */
#include "platform/simulated/MemorySecretStore.h"

#include <utility>

namespace platform {

MemorySecretStore::MemorySecretStore(std::map<std::string, std::string, std::less<>> secrets)
    : secrets_(std::move(secrets)) {}

std::optional<std::string> MemorySecretStore::Secret(std::string_view name) {
    auto found = secrets_.find(name);
    if (found == secrets_.end()) return std::nullopt;
    return found->second;
}

}  // namespace platform
