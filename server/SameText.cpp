/*
 * Compares two texts by gathering the differing bits of every byte pair, with no early exit
 * between them.
 */
#include "server/SameText.h"

#include <cstddef>

namespace server {

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace server
