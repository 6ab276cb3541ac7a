#pragma once

#include "platform/PreferenceStore.h"

#include <filesystem>
#include <map>
#include <string>
#include <variant>

// The host's own preference store: one "i key value" or "s key value" line
// per key, the whole file rewritten on Save. A key with a space or a line
// break, or a text with a line break, has no line and is not stored.
class LinePreferenceStore : public platform::PreferenceStore {
public:
    explicit LinePreferenceStore(std::filesystem::path file);

    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;

    // Writes the file when something changed since the last write; false when it cannot.
    bool Save();

private:
    std::filesystem::path file_;
    std::map<std::string, std::variant<int, std::string>, std::less<>> values_;
    bool dirty_ = false;
};
