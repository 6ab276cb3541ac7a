/*
 * Rebuilds the end of each option's help text: the library's own lists of needed and excluded
 * options are cut off, and the same lists are added back sorted by name.
 */
#include "apps/nearmiss/common/HelpFormatter.h"

#include <algorithm>
#include <set>
#include <vector>

namespace cli {

namespace {

std::string Listed(const std::string& label, const std::set<CLI::Option*>& options) {
    if (options.empty()) return {};
    std::vector<std::string> names;
    // The set is ordered by pointer, so the names are copied out and sorted.
    for (const CLI::Option* option : options) names.push_back(option->get_name());
    std::sort(names.begin(), names.end());
    std::string text = " " + label + ":";
    for (const std::string& name : names) text += " " + name;
    return text;
}

}  // namespace

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
    std::string text = CLI::Formatter::make_option_opts(option);
    // find gives npos, the largest size_t, for a missing label, so with neither present the
    // minimum is text.size() and nothing is cut.
    text.resize(std::min({text.size(), text.find(" " + get_label("Needs") + ":"),
                          text.find(" " + get_label("Excludes") + ":")}));
    return text + Listed(get_label("Needs"), option->get_needs()) +
           Listed(get_label("Excludes"), option->get_excludes());
}

}  // namespace cli
