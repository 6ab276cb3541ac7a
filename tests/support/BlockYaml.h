#pragma once

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace testing_support {

// Reads the block style of YAML that a hand-written manifest uses: documents
// split by "---", mappings, "- " sequences, "|" literal blocks, plain and
// quoted scalars, and comments. Every scalar is read as a text. Anything else
// (flow collections, anchors, tabs) throws std::runtime_error naming its line,
// so a manifest that leaves that subset fails its test instead of being misread.
std::vector<nlohmann::json> ReadBlockYaml(std::string_view text);

}  // namespace testing_support
