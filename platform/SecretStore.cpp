/*
 * Defines the interface's virtual destructor once, outside the header.
 */
#include "platform/SecretStore.h"

namespace platform {

SecretStore::~SecretStore() = default;

}  // namespace platform
