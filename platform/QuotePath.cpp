/*
 * Quotes a path for logs, passing its full length along.
 */
#include "platform/QuotePath.h"

#include "engine/Quote.h"

namespace platform {

std::string QuotePath(const std::filesystem::path& path) {
    return engine::Quote(path.native(), path.native().size());
}

}  // namespace platform
