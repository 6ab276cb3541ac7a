/*
 * Gives the abstract key-value store's virtual destructor its out-of-line definition.
 */
#include "platform/PreferenceStore.h"

namespace platform {

PreferenceStore::~PreferenceStore() = default;

}  // namespace platform
