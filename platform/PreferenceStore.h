#pragma once

#include <string>
#include <string_view>

namespace platform {

// The device's key-value store. Keys are case-sensitive; a key holds either an
// integer or a text, and a missing key reads as the caller's default.
class PreferenceStore {
public:
    virtual ~PreferenceStore();

    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual std::string GetString(std::string_view key,
                                  std::string_view defaultValue = {}) const = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
};

}  // namespace platform
