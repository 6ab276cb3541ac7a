/*
 * Builds reference documentation from the game's own table of remote settings. Each typed setting
 * first becomes a JSON object, and the Markdown table is rendered from those objects, so the two
 * forms list the same settings in the same order.
 */
#include "apps/nearmiss/remote/SettingsReference.h"

#include "apps/nearmiss/common/JsonNumber.h"
#include "game/state/RemoteSettings.h"

#include <sstream>
#include <type_traits>
#include <variant>

namespace cli {

namespace {

template <class T>
nlohmann::json Entry(const game::RemoteSetting<T>& setting) {
    nlohmann::json entry = {{"key", setting.key},         {"type", setting.Type()},
                            {"getter", setting.Getter()}, {"unit", setting.unit},
                            {"changes", setting.changes}, {"readBy", setting.readBy}};
    // The default's type is settled at compile time: a setting with no default gets a JSON null,
    // which DefaultText later turns into "none".
    if constexpr (std::is_same_v<T, game::NoDefault>)
        entry["default"] = nullptr;
    else if constexpr (std::is_same_v<T, float>)
        entry["default"] = JsonNumber(setting.defaultValue);
    else
        entry["default"] = setting.defaultValue;
    return entry;
}

std::string DefaultText(const nlohmann::json& value) {
    if (value.is_null()) return "none";
    // Booleans read True or False, where dump() would give lower case; a string default keeps its
    // JSON quotes.
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    return value.dump();
}

}  // namespace

nlohmann::json SettingsReferenceJson() {
    nlohmann::json entries = nlohmann::json::array();
    // The table holds variants, so the visit picks the Entry instantiation for each setting's
    // type.
    for (const auto& any : game::remote::kAll)
        entries.push_back(std::visit([](const auto& setting) { return Entry(setting); }, any));
    return entries;
}

std::string SettingsReferenceTable() {
    std::ostringstream table;
    table << "| Key | Type | Default | Unit | What it changes | Read by |\n"
          << "|---|---|---|---|---|---|\n";
    for (const nlohmann::json& entry : SettingsReferenceJson()) {
        const std::string unit = entry["unit"];
        table << "| \"" << entry["key"].get<std::string>() << "\" | "
              << entry["type"].get<std::string>() << " | " << DefaultText(entry["default"]) << " | "
              << (unit.empty() ? "—" : unit) << " | " << entry["changes"].get<std::string>()
              << " | " << entry["readBy"].get<std::string>() << " |\n";
    }
    return table.str();
}

}  // namespace cli
