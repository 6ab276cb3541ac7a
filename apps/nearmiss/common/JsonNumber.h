#pragma once

#include <nlohmann/json.hpp>

namespace cli {

// A float as every command writes it in JSON: a whole value as an integer,
// any other by the shortest text that reads back to the same float (0.126, not
// the 0.12600000202655792 its double would show). Not finite: null.
nlohmann::json JsonNumber(float value);

}  // namespace cli
