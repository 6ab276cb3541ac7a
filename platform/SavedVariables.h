#pragma once

#include <spdlog/logger.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Culture.h"
#include "platform/PreferenceStore.h"

namespace platform {

// A saved value keeps the type of whatever wrote it last.
using SavedValue = std::variant<int, float, bool>;

// A read the variable's declaration or stored type does not allow.
class SavedVariableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The visual-scripting runtime's saved variables: a declared set of dynamically
// typed values, written as a whole to the preference store after every
// change, or, deferred, when the host persists them (once a frame, before
// the store writes) and when they go.
class SavedVariables {
public:
    SavedVariables(std::shared_ptr<PreferenceStore> store, const Culture& culture,
                   std::shared_ptr<spdlog::logger> logger, std::string storeKey = "SavedVariables");
    ~SavedVariables();
    SavedVariables(const SavedVariables&) = delete;
    SavedVariables& operator=(const SavedVariables&) = delete;

    // Changes wait for Persist instead of each writing the whole set: a level
    // changes its money dozens of times a frame's worth apart.
    void DeferWrites() { deferred_ = true; }
    // Writes the set to the store when it changed since the last write.
    void Persist();

    // A value already known (stored from an earlier run, set or declared
    // before) wins over the declared initial value.
    void Declare(std::string_view name, SavedValue initialValue);
    // Reads {"Name": {"type": "int"|"float"|"bool", "value": ...}, ...}; bad
    // entries are logged and skipped. Returns how many were declared.
    int LoadDeclarations(const std::filesystem::path& file);

    bool IsDeclared(std::string_view name) const;
    std::vector<std::string> Names() const;

    SavedValue Get(std::string_view name) const;
    // Typed number reads: either numeric type converts (a float truncates toward
    // zero and saturates at the integer range; NaN reads as 0).
    int GetInt(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    // The value's text form in the device culture, parsed back.
    float ReadFloatText(std::string_view name) const;
    int ReadIntText(std::string_view name) const;
    bool ReadBool(std::string_view name) const;
    std::string TextForm(std::string_view name) const;

    // Adds the name when it is not declared yet.
    void Set(std::string_view name, SavedValue value);

private:
    const SavedValue& Find(std::string_view name) const;
    void LoadStored();

    std::shared_ptr<PreferenceStore> store_;
    Culture culture_;
    std::shared_ptr<spdlog::logger> logger_;
    std::string storeKey_;
    struct Entry {
        SavedValue value;
        // The entry as the stored object holds it; empty until it is written.
        std::string text;
    };
    std::map<std::string, Entry, std::less<>> values_;
    bool deferred_ = false;
    bool changed_ = false;
};

}  // namespace platform
