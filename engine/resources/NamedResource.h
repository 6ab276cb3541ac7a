#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// A resource known only by its name: nothing is drawn, so there are no pixels
// or glyphs, but the name says which picture or font an element shows.
template <class Kind>
struct NamedResource {
    std::string name;
};

struct SpriteKind {
    static constexpr std::string_view kName = "sprite";
    static constexpr std::string_view kIndexList = "sprites";
};
struct FontKind {
    static constexpr std::string_view kName = "font";
    static constexpr std::string_view kIndexList = "fonts";
};

using Sprite = NamedResource<SpriteKind>;
using Font = NamedResource<FontKind>;

// Resources are shared: every element that names a sprite holds the same one.
template <class Kind>
using Named = std::shared_ptr<const NamedResource<Kind>>;

}  // namespace engine
