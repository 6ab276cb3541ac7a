/*
 * Keeps integer and text preferences in two ordered maps, with each key in at most one of them.
 * The constructor settles keys given in both, and each setter removes the key from the other map
 * before it writes. The getters go through the Find methods, which tell a missing key from a
 * stored value.
 */
#include "platform/simulated/MemoryPreferenceStore.h"

#include <utility>

namespace platform {

MemoryPreferenceStore::MemoryPreferenceStore(IntMap ints, StringMap strings)
    : ints_(std::move(ints)), strings_(std::move(strings)) {
    // The integer wins when a key is given as both: with ints {a: 1} and strings {a: "x"}, only a
    // = 1 stays.
    for (const auto& [key, value] : ints_) strings_.erase(key);
}

int MemoryPreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    return FindInt(key).value_or(defaultValue);
}

void MemoryPreferenceStore::SetInt(std::string_view key, int value) {
    // Lookups go by view, so a std::string is built only for a new key.
    if (auto found = strings_.find(key); found != strings_.end()) strings_.erase(found);
    if (auto found = ints_.find(key); found != ints_.end()) {
        found->second = value;
    } else {
        ints_.emplace(std::string(key), value);
    }
}

std::string MemoryPreferenceStore::GetString(std::string_view key,
                                             std::string_view defaultValue) const {
    // A key stored as an integer is not found here and gives the default.
    const std::string* found = FindString(key);
    return found ? *found : std::string(defaultValue);
}

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (auto found = ints_.find(key); found != ints_.end()) ints_.erase(found);
    if (auto found = strings_.find(key); found != strings_.end()) {
        found->second = value;
    } else {
        strings_.emplace(std::string(key), std::string(value));
    }
}

bool MemoryPreferenceStore::HasKey(std::string_view key) const {
    return ints_.find(key) != ints_.end() || strings_.find(key) != strings_.end();
}

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
    if (auto found = ints_.find(key); found != ints_.end()) ints_.erase(found);
    if (auto found = strings_.find(key); found != strings_.end()) strings_.erase(found);
}

std::optional<int> MemoryPreferenceStore::FindInt(std::string_view key) const {
    auto found = ints_.find(key);
    if (found == ints_.end()) return std::nullopt;
    return found->second;
}

// Null means absent, so stored empty text still counts as found. The pointer refers into the map
// and is good only while that entry stays.
const std::string* MemoryPreferenceStore::FindString(std::string_view key) const {
    auto found = strings_.find(key);
    return found == strings_.end() ? nullptr : &found->second;
}

const MemoryPreferenceStore::IntMap& MemoryPreferenceStore::Ints() const { return ints_; }
const MemoryPreferenceStore::StringMap& MemoryPreferenceStore::Strings() const { return strings_; }

}  // namespace platform
