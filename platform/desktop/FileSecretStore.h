#pragma once

#include <spdlog/logger.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/DataFolder.h"
#include "platform/SecretStore.h"

namespace platform {

class FileDescriptor;

// Secrets as files in the data folder: the secret of a name is the content of
// the file of that name, without a trailing line break. A file that is a link,
// not a regular file, open to other users, empty or longer than 4 KB is
// refused. When there is no such file and the folder is writable, a random
// development secret (32 bytes from the system, as 64 hexadecimal digits) is
// made in a fresh file that only its owner may read and write. Without a data
// folder there are no secrets.
class FileSecretStore : public SecretStore {
public:
    FileSecretStore(std::shared_ptr<const DataFolder> folder,
                    std::shared_ptr<spdlog::logger> logger);

    std::optional<std::string> Secret(std::string_view name) override;

private:
    std::optional<std::string> Read(const std::filesystem::path& file, FileDescriptor& fd);
    // None when it could not; `taken` when another writer made the file first.
    std::optional<std::string> Generate(const std::filesystem::path& file, bool& taken);

    std::shared_ptr<const DataFolder> folder_;
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace platform
