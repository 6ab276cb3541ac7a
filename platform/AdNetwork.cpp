/*
 * Defines the interface's virtual destructor, which lets an implementation be deleted through an
 * AdNetwork pointer.
 */
#include "platform/AdNetwork.h"

namespace platform {

AdNetwork::~AdNetwork() = default;

}  // namespace platform
