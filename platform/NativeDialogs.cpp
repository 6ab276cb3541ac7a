/*
 * Gives the abstract dialog interface's virtual destructor its out-of-line definition.
 */
#include "platform/NativeDialogs.h"

namespace platform {

NativeDialogs::~NativeDialogs() = default;

}  // namespace platform
