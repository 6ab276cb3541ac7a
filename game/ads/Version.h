#pragma once

#include <string_view>

namespace QuillonGames::Advertisements {

// The ad mediation facade's own version, reported in every analytics record.
struct Version {
    static constexpr std::string_view SDK_VERSION = "v2.1.4";
};

}  // namespace QuillonGames::Advertisements
