#pragma once

#include <string_view>

namespace QuillonGames::Advertisements {

// The ad mediation facade's own version, reported in every analytics record.
// The analytics SDK finds it by this class's full name among the SDKs the
// world links (platform::SdkVersions).
struct Version {
    static constexpr std::string_view kName = "QuillonGames.Advertisements.Version";
    static constexpr std::string_view SDK_VERSION = "v2.1.4";
};

}  // namespace QuillonGames::Advertisements
