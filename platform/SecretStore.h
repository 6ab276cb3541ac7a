#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Secrets the game keeps out of its content (a signing key), by name. No
// implementation ever writes a secret to a log.
class SecretStore {
public:
    virtual ~SecretStore();

    // The secret of that name, or none (and a log line that says why).
    virtual std::optional<std::string> Secret(std::string_view name) = 0;
};

}  // namespace platform
