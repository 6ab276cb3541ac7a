#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/simulated/MemoryPreferenceStore.h"

namespace platform {

// What a preferences file holds: {"ints": {key: 32-bit integer, ...},
// "strings": {key: text, ...}}. Other members are ignored.
struct PreferenceDocument {
    MemoryPreferenceStore::IntMap ints;
    MemoryPreferenceStore::StringMap strings;
    // One line per entry that was left out, naming it (quoted) and saying why.
    std::vector<std::string> badEntries;
};

// Every good entry of the text, or why the text is not a JSON object at all.
// Never throws and never recurses, however deep the text nests.
std::variant<PreferenceDocument, std::string> ParsePreferenceDocument(std::string_view text);

std::string SerialisePreferenceDocument(const MemoryPreferenceStore& values);

}  // namespace platform
