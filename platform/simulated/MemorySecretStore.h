#pragma once

#include "platform/SecretStore.h"

#include <map>
#include <string>

namespace platform {

// Secrets a host hands over in memory (tests, runs without a data folder).
class MemorySecretStore : public SecretStore {
public:
    explicit MemorySecretStore(std::map<std::string, std::string, std::less<>> secrets = {});

    // None, silently, for a name it was not given.
    std::optional<std::string> Secret(std::string_view name) override;

private:
    std::map<std::string, std::string, std::less<>> secrets_;
};

}  // namespace platform
