#pragma once

#include <nlohmann/json.hpp>

#include <ostream>

namespace cli {

// The figures document as simulate prints it: a row per document and
// profile group, then, with several documents, the differences against the
// first with their intervals.
void PrintFiguresTable(const nlohmann::ordered_json& figures, std::ostream& out);

}  // namespace cli
