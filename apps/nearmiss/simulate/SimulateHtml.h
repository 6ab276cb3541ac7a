#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace cli {

// The report of a simulate run as one HTML page that needs nothing else to be
// read: the figures document's tables and plots, each settings document side
// by side, the differences between them marked.
std::string SimulateHtml(const nlohmann::ordered_json& figures);

}  // namespace cli
