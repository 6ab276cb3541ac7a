#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace cli {

// Every remote setting the game reads, as a Markdown table: key, type,
// default, unit, what it changes and who reads it.
std::string SettingsReferenceTable();

// The same, one object per setting.
nlohmann::json SettingsReferenceJson();

}  // namespace cli
