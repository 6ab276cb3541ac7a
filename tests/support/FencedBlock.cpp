/*
 * Finds fenced blocks in a page by plain text search and returns their place as offsets into it.
 */
#include "support/FencedBlock.h"

namespace testing_support {

std::optional<BlockPlace> FencedBlockAt(std::string_view page, std::size_t at) {
    if (page.compare(at, 3, "```") != 0) return std::nullopt;
    const std::size_t begin = page.find('\n', at);
    if (begin == std::string_view::npos) return std::nullopt;
    if (page.compare(begin + 1, 3, "```") == 0) return BlockPlace{begin + 1, begin + 1};
    const std::size_t close = page.find("\n```", begin);
    if (close == std::string_view::npos) return std::nullopt;
    // The end lies after the text's last newline, so that newline is part of the block.
    return BlockPlace{begin + 1, close + 1};
}

std::optional<BlockPlace> FencedBlockAfter(std::string_view page, std::string_view heading) {
    std::string line(1, '\n');
    line.append(heading).push_back('\n');
    const std::size_t at = page.find(line);
    if (at == std::string_view::npos) return std::nullopt;
    // Starts at the heading line's own newline, so a fence on the very next line is found.
    const std::size_t fence = page.find("\n```", at + line.size() - 1);
    if (fence == std::string_view::npos) return std::nullopt;
    return FencedBlockAt(page, fence + 1);
}

}  // namespace testing_support
