#include "platform/Device.h"

namespace platform {

Device::~Device() = default;

}  // namespace platform
