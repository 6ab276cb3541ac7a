#pragma once

#include <string_view>

namespace server {

// Whether the texts are equal, in a time that does not depend on where they
// first differ, so that a forger learns nothing of how much of a guess was
// right. Texts of different lengths differ at once.
bool SameText(std::string_view a, std::string_view b);

}  // namespace server
