#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

// Where the text of a page's fenced block lies, fences excluded.
struct BlockPlace {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The block whose opening fence (which may name a language) starts the line
// at `at`, or nothing when no fence opens there or none closes it.
std::optional<BlockPlace> FencedBlockAt(std::string_view page, std::size_t at);

// The first fenced block after the line `heading`, or nothing when the page
// has no such line or no block after it.
std::optional<BlockPlace> FencedBlockAfter(std::string_view page, std::string_view heading);

}  // namespace testing_support
