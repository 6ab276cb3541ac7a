#pragma once

#include <string>
#include <string_view>

namespace cli {

// Outside text made safe for an HTML or SVG page, in text and in quoted
// attributes alike.
std::string EscapeHtml(std::string_view text);

// A figure as a report shows it: a whole value as an integer, any other to
// four significant digits, always with a point for the decimals whatever the
// process's locale. Not finite: "no data".
std::string FigureText(double value);

}  // namespace cli
