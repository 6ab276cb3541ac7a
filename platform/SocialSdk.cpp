/*
 * Gives the interface's virtual destructor its single definition.
 */
#include "platform/SocialSdk.h"

namespace platform {

SocialSdk::~SocialSdk() = default;

}  // namespace platform
