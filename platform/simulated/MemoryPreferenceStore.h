#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PreferenceStore.h"

namespace platform {

// Preferences held in memory only. Writing a key as one kind removes it as the
// other, so a key never reads differently as integer and as text.
class MemoryPreferenceStore : public PreferenceStore {
public:
    using IntMap = std::map<std::string, int, std::less<>>;
    using StringMap = std::map<std::string, std::string, std::less<>>;

    MemoryPreferenceStore() = default;
    MemoryPreferenceStore(IntMap ints, StringMap strings);

    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;

    std::optional<int> FindInt(std::string_view key) const;
    const std::string* FindString(std::string_view key) const;
    const IntMap& Ints() const;
    const StringMap& Strings() const;

private:
    IntMap ints_;
    StringMap strings_;
};

}  // namespace platform
