/*
 * Finds the text between the code fences that follow a heading, as offsets into the page, or
 * nothing when the heading or a fence is missing.
 */
#include "apps/DocumentedBlock.h"

namespace testing_support {

std::optional<BlockPlace> FencedBlockAfter(const std::string& page, std::string_view heading) {
    const std::string line = "\n" + std::string(heading) + "\n";
    const std::size_t at = page.find(line);
    if (at == std::string::npos) return std::nullopt;
    // Starts at the heading's own newline, so a fence directly below is found.
    const std::size_t fence = page.find("\n```", at + line.size() - 1);
    if (fence == std::string::npos) return std::nullopt;
    // The opening fence may name a language.
    const std::size_t begin = page.find('\n', fence + 1);
    if (begin == std::string::npos) return std::nullopt;
    if (page.compare(begin + 1, 3, "```") == 0) return BlockPlace{begin + 1, begin + 1};
    const std::size_t close = page.find("\n```", begin);
    if (close == std::string::npos) return std::nullopt;
    // The last line's newline belongs to the block.
    return BlockPlace{begin + 1, close + 1};
}

}  // namespace testing_support
