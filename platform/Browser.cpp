#include "platform/Browser.h"

namespace platform {

Browser::~Browser() = default;

}  // namespace platform
