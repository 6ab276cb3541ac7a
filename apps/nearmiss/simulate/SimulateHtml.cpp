/*
 * Turns a figures document into one HTML page, returned as a string with its style sheet inside
 * it. SimulateHtml lists pointers to the settings documents within the JSON and hands them to a
 * builder for each section: run header, figures table, differences table and plots. The builders
 * read through Member and the helpers above it, which answer a missing or mistyped value with a
 * null pointer, NaN, an empty text or an empty list; a null pointer can go straight into the next
 * read. The pointers reach into the caller's JSON, so they hold only while it stays unchanged.
 */
#include "apps/nearmiss/simulate/SimulateHtml.h"

#include "apps/nearmiss/simulate/HtmlText.h"
#include "apps/nearmiss/simulate/SvgPlot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

// Stands for a figure that is not there. Comparisons such as `players > 0` are false for NaN, so
// they treat it as absent; test for it with std::isfinite, since NaN does not equal itself.
constexpr double kNoData = std::numeric_limits<double>::quiet_NaN();
constexpr const char* kNoDataCell = "<span class=\"nodata\">no data</span>";

// The class names here must match those the builders write: "num" and "nodata" in cells,
// "significant" on table rows, "run" and "plots" on their containers.
constexpr const char* kStyle =
    "body{font-family:sans-serif;color:#222;margin:24px;max-width:1160px}"
    "h1{font-size:22px;margin:0 0 8px}h2{font-size:18px;margin:28px 0 8px}"
    "h3{font-size:15px;margin:18px 0 6px}"
    "table{border-collapse:collapse;margin:6px 0 12px;font-size:13px}"
    "th,td{border:1px solid #ccc;padding:3px 8px;text-align:left}"
    "th{background:#f2f4f7}td.num{text-align:right;font-variant-numeric:tabular-nums}"
    "tr.significant td{font-weight:bold;color:#b00020;background:#fff1f1}"
    ".nodata{color:#888;font-style:italic}.run span{margin-right:18px}"
    ".plots{display:flex;flex-wrap:wrap;gap:12px}";

// The document comes from another part of the program or a file: every read
// takes what is there and makes do with what is not.
const Json* Member(const Json* object, const char* key) {
    // A null object gives null back, so a lookup inside something that was not found needs no
    // check of its own.
    if (object == nullptr || !object->is_object()) return nullptr;
    auto found = object->find(key);
    return found == object->end() ? nullptr : &*found;
}

// Booleans, texts and null are not numbers to the JSON library and become NaN, as do infinities,
// so whatever comes out is either finite or kNoData.
double NumberOf(const Json* value) {
    if (value == nullptr || !value->is_number()) return kNoData;
    const double number = value->get<double>();
    return std::isfinite(number) ? number : kNoData;
}

double NumberAt(const Json* object, const char* key) { return NumberOf(Member(object, key)); }

// A value that is not a text is given as its JSON, so a name written as the number 3 reads "3".
// Missing and null both read as "", which callers cannot tell apart.
std::string TextAt(const Json* object, const char* key) {
    const Json* value = Member(object, key);
    if (value == nullptr || value->is_null()) return "";
    return value->is_string() ? value->get<std::string>() : value->dump();
}

// An item that is not a number is kept as NaN and not dropped, because callers take an item's
// position as its level or quantile.
std::vector<double> NumbersAt(const Json* object, const char* key) {
    std::vector<double> numbers;
    const Json* array = Member(object, key);
    if (array == nullptr || !array->is_array()) return numbers;
    for (const Json& value : *array) numbers.push_back(NumberOf(&value));
    return numbers;
}

// The items may be of any type; Member answers null for one that is not an object, so a bad item
// shows up as missing data.
std::vector<const Json*> Items(const Json* object, const char* key) {
    std::vector<const Json*> items;
    const Json* array = Member(object, key);
    if (array == nullptr || !array->is_array()) return items;
    for (const Json& item : *array) items.push_back(&item);
    return items;
}

// The text goes into the page unescaped, so pass only texts made from figures here; names go
// through EscapeHtml instead. The exact text "no data" is swapped for the styled cell, so any
// added character would keep it from matching.
std::string Cell(const std::string& text) {
    return text == "no data" ? std::string("<td>") + kNoDataCell + "</td>"
                             : "<td class=\"num\">" + text + "</td>";
}

std::string Cell(double value) { return Cell(FigureText(value)); }

// A change with its direction written out.
std::string Signed(double value) {
    // NaN is not above 0, so a missing value gets no plus sign and its text still reaches Cell
    // unchanged. Zero gets no sign either.
    std::string text = value > 0 ? "+" : "";
    text += FigureText(value);
    return text;
}

// A group's players by their highest level reached, with the mean of that level.
double MeanLevelReached(const Json* group) {
    // A mean given by the document wins; the counts are used only when it is missing or not
    // finite.
    const double given = NumberAt(group, "mean_level_reached");
    if (std::isfinite(given)) return given;
    // Position 0 counts the players who started no level, position 1 those who stopped at level 1,
    // and so on. With [1, 0, 3] there are 4 players and 0 + 0 + 3 * 2 = 6 levels, a mean of 1.5.
    // The players at position 0 pull the mean down but add no levels.
    const std::vector<double> reached = NumbersAt(group, "levels_reached");
    double players = 0;
    double levels = 0;
    for (std::size_t level = 0; level < reached.size(); ++level) {
        if (!std::isfinite(reached[level])) continue;
        players += reached[level];
        levels += reached[level] * static_cast<double>(level);
    }
    return players > 0 ? levels / players : kNoData;
}

struct Figure {
    const char* key;
    const char* label;
};

// The rows of the figures table, in this order. Each key is the member read from a group, and
// FigureLabel uses the same list to name the figures of the differences table, so a label changed
// here changes in both.
constexpr Figure kFigures[] = {
    {"players", "Players"},
    {"mean_level_reached", "Mean highest level reached"},
    {"stuck_share", "Share of players stuck"},
    {"interstitials_per_player", "Interstitials per player"},
    {"rewarded_per_player", "Rewarded videos watched per player"},
    {"revenue_per_player", "Ad revenue per player"},
    {"noads_purchases", "No-ads purchases"},
    {"race_wins_per_player", "Race wins per player"},
    {"packs_owned_per_player", "Packs owned per player"},
    {"records_per_player_per_level", "Analytics records per player per level"},
    {"bytes_per_player_per_level", "Analytics bytes per player per level"},
};

std::string FigureLabel(const std::string& key) {
    // The differences compare buyers as a share, not a count.
    if (key == "noads_purchases") return "No-ads purchases (share of players)";
    // These keys have no row of their own in kFigures, yet mean the same figure, so the
    // differences table gives them the label of that row.
    if (key == "levels_reached" || key == "mean_level") return "Mean highest level reached";
    for (const Figure& figure : kFigures) {
        if (key == figure.key) return figure.label;
    }
    // A key with no label is shown as it is. It comes from the document, so the caller escapes the
    // result.
    return key;
}

// The key is made a std::string so that its characters are compared and not the two pointers.
double FigureOf(const Json* group, const char* key) {
    return std::string(key) == "mean_level_reached" ? MeanLevelReached(group)
                                                    : NumberAt(group, key);
}

// The first group with the name wins. Null, when there is none, makes each figure read from it "no
// data", so a document without that group still fills its column.
const Json* GroupOf(const Json* document, const std::string& profile) {
    for (const Json* group : Items(document, "groups")) {
        if (TextAt(group, "profile") == profile) return group;
    }
    return nullptr;
}

// The documents need not hold the same groups: this is the union of their names, in the order they
// are first met, and that order sets the table's columns.
std::vector<std::string> GroupNames(const std::vector<const Json*>& documents) {
    std::vector<std::string> names;
    for (const Json* document : documents) {
        for (const Json* group : Items(document, "groups")) {
            std::string name = TextAt(group, "profile");
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
        }
    }
    return names;
}

std::string RunHeader(const Json& figures, const std::vector<const Json*>& documents) {
    std::string out = "<h1>Simulated players</h1><p class=\"run\">";
    // Each of these is read from the top of the figures document and shown even when missing, so
    // the header keeps its shape.
    const std::pair<const char*, const char*> run[] = {
        {"players", "Players per document"}, {"levels", "Levels asked"}, {"seed", "Seed"}};
    for (const auto& [key, label] : run) {
        const double value = NumberAt(&figures, key);
        out += std::string("<span>") + label + ": <b>" +
               (std::isfinite(value) ? FigureText(value) : kNoDataCell) + "</b></span>";
    }
    out += "<span>Documents: <b>" + FigureText(static_cast<double>(documents.size())) +
           "</b></span></p>";
    const std::vector<const Json*> profiles = Items(&figures, "profiles");
    if (profiles.empty()) return out + "<p>Profiles: " + kNoDataCell + "</p>";
    out += "<table class=\"profiles\"><tr><th>Profile</th><th>Share %</th><th>Players</th></tr>";
    for (const Json* profile : profiles) {
        out += "<tr><td>" + EscapeHtml(TextAt(profile, "name")) + "</td>" +
               Cell(NumberAt(profile, "share")) + Cell(NumberAt(profile, "players")) + "</tr>";
    }
    return out + "</table>";
}

// The header takes two rows: a group name spans one column per document, and the document names
// repeat under it. Two documents and three groups give 6 columns after the label. The body must
// loop in the same order, groups outside and documents inside, or the cells end up under the wrong
// heading.
std::string FiguresTable(const std::vector<const Json*>& documents) {
    std::string out = "<h2>Figures per document and group</h2>";
    const std::vector<std::string> groups = GroupNames(documents);
    // No documents means no groups, so this return also keeps a colspan of 0 from being written.
    if (groups.empty()) return out + "<p class=\"nodata\">no data</p>";
    out += "<table class=\"figures\"><tr><th rowspan=\"2\">Figure</th>";
    for (const std::string& group : groups) {
        out += "<th colspan=\"" + std::to_string(documents.size()) + "\">" + EscapeHtml(group) +
               "</th>";
    }
    out += "</tr><tr>";
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (const Json* document : documents)
            out += "<th>" + EscapeHtml(TextAt(document, "name")) + "</th>";
    }
    out += "</tr>";
    for (const Figure& figure : kFigures) {
        out += "<tr><td>" + std::string(figure.label) + "</td>";
        for (const std::string& group : groups) {
            for (const Json* document : documents)
                out += Cell(FigureOf(GroupOf(document, group), figure.key));
        }
        out += "</tr>";
    }
    return out + "</table>";
}

// Having one document and having no differences are told apart, since in the first case there is
// nothing that could have been compared.
std::string DifferencesTable(const Json& figures, std::size_t documentCount) {
    std::string out = "<h2>Differences against the first document</h2>";
    if (documentCount < 2)
        return out + "<p class=\"nodata\">no data: a single document has nothing to compare</p>";
    const std::vector<const Json*> differences = Items(&figures, "differences");
    if (differences.empty()) return out + "<p class=\"nodata\">no data</p>";
    out +=
        "<p>Each difference is the second document's figure minus the first's, over the same "
        "players, with its 95% bootstrap interval; an interval that excludes 0 is marked "
        "significant.</p><table class=\"differences\"><tr><th>Documents</th><th>Group</th>"
        "<th>Figure</th><th>Difference</th><th>95% interval</th><th>Significant</th></tr>";
    for (const Json* difference : differences) {
        const Json* flag = Member(difference, "significant");
        // The mark follows the document's own flag and is not worked out from the interval here.
        // Anything but a true boolean counts as not significant.
        const bool significant = flag != nullptr && flag->is_boolean() && flag->get<bool>();
        const double low = NumberAt(difference, "low");
        const double high = NumberAt(difference, "high");
        out += std::string(significant ? "<tr class=\"significant\">" : "<tr>") + "<td>" +
               EscapeHtml(TextAt(difference, "from")) + " &#8594; " +
               EscapeHtml(TextAt(difference, "to")) + "</td><td>" +
               EscapeHtml(TextAt(difference, "profile")) + "</td><td>" +
               EscapeHtml(FigureLabel(TextAt(difference, "figure"))) + "</td>" +
               Cell(Signed(NumberAt(difference, "difference")));
        // Both ends are needed: with one missing, the whole interval becomes the exact text that
        // Cell shows as no data.
        out += Cell(std::isfinite(low) && std::isfinite(high)
                        ? "[" + Signed(low) + ", " + Signed(high) + "]"
                        : std::string("no data"));
        out += significant ? "<td class=\"marker\">&#9679; significant</td>" : "<td>no</td>";
        out += "</tr>";
    }
    return out + "</table>";
}

// The players whose highest level is at least each level, from level 1; a
// level nobody reached has no mean to plot.
std::vector<double> PlayersReaching(const Json* group) {
    const std::vector<double> reached = NumbersAt(group, "levels_reached");
    // Without the check for an empty list, size() - 1 would wrap round to a huge size. The result
    // is one shorter than the input because position 0, no level started, is left out.
    std::vector<double> reaching(reached.empty() ? 0 : reached.size() - 1);
    double players = 0;
    // Adds up from the highest level down, since who reached level 3 also reached 1 and 2. The
    // test is made before the decrement, so the body runs from size - 1 to 1. With [1, 2, 3],
    // level 2 gets 3 players and level 1 gets 3 + 2 = 5.
    for (std::size_t level = reached.size(); level-- > 1;) {
        if (std::isfinite(reached[level])) players += reached[level];
        reaching[level - 1] = players;
    }
    return reaching;
}

// One value per level, from level 1, as a line with a gap where nobody played.
Plot PerLevelPlot(const Json* group, const char* kind, const char* title, const char* key,
                  const std::string& unit) {
    Plot plot{kind, title, "level", unit, PlotMark::Line, {}, false};
    const std::vector<double> values = NumbersAt(group, key);
    const std::vector<double> reaching = PlayersReaching(group);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // With no counts of levels reached, every value is drawn. With counts, a level past their
        // end is treated as one nobody reached, so its value becomes a gap even if the array holds
        // a number.
        const bool played = reaching.empty() || (i < reaching.size() && reaching[i] > 0);
        const double level = static_cast<double>(i + 1);
        plot.points.push_back(
            {level, played ? values[i] : kNoData,
             "level " + FigureText(level) + ": " + unit + " " + FigureText(values[i])});
    }
    return plot;
}

// Here the position is the level itself, with 0 for players who started none. The arrays
// PerLevelPlot draws begin at level 1 instead, which is why that one adds 1.
Plot LevelsReachedPlot(const Json* group) {
    Plot plot{"levels-reached",
              "Highest level reached",
              "highest level reached",
              "players",
              PlotMark::Bars,
              {},
              false};
    const std::vector<double> reached = NumbersAt(group, "levels_reached");
    for (std::size_t level = 0; level < reached.size(); ++level) {
        const double x = static_cast<double>(level);
        plot.points.push_back({x, reached[level],
                               (level == 0 ? std::string("no level") : "level " + FigureText(x)) +
                                   ": " + FigureText(reached[level]) + " players"});
    }
    return plot;
}

Plot InterstitialsPlot(const Json* group) {
    return PerLevelPlot(group, "interstitials-per-level", "Interstitials per level",
                        "interstitials_per_level", "interstitials per player");
}

Plot MoneyPlot(const Json* group) {
    return PerLevelPlot(group, "money-over-levels", "Money at the end of each level",
                        "money_over_levels", "mean money");
}

Plot PackUnlockPlot(const Json* group) {
    Plot plot{"pack-unlock-levels",
              "Level at which each pack was unlocked",
              "pack",
              "mean level",
              PlotMark::Bars,
              {},
              true};
    // Each pack brings its own number, so the list may skip packs or come in any order.
    for (const Json* pack : Items(group, "pack_unlock_levels")) {
        const double number = NumberAt(pack, "pack");
        const double players = NumberAt(pack, "players");
        const double level = NumberAt(pack, "mean_level");
        // A mean over no players says nothing, so the bar is left as no data. A missing player
        // count ends the same way, because NaN > 0 is false.
        plot.points.push_back({number, players > 0 ? level : kNoData,
                               "pack " + FigureText(number) + ": " + FigureText(players) +
                                   " players, at level " + FigureText(level) + " on average"});
    }
    return plot;
}

Plot RevenuePlot(const Json* group) {
    Plot plot{"revenue-per-player",
              "Ad revenue per player",
              "",
              "revenue per player",
              PlotMark::Box,
              {},
              true};
    // The names go with the quantiles by position, so the document's list must run from p10 to
    // p90. A sixth value or later is ignored, and a shorter list gives fewer points.
    const char* names[] = {"p10", "p25", "median", "p75", "p90"};
    const std::vector<double> quantiles = NumbersAt(group, "revenue_per_player_distribution");
    for (std::size_t i = 0; i < quantiles.size() && i < 5; ++i) {
        std::string label = names[i];
        label += ' ';
        label += FigureText(quantiles[i]);
        plot.points.push_back({0, quantiles[i], std::move(label)});
    }
    const double mean = NumberAt(group, "revenue_per_player");
    // The axis label explains the box and carries the mean, which is not one of the five points.
    plot.xLabel = "box p25 to p75, whiskers p10 to p90; mean " + FigureText(mean);
    return plot;
}

// Every player of a document, when there are any.
const Json* PlottedGroup(const Json* document) {
    const Json* group = GroupOf(document, "all");
    // A group that states 0 players is dropped so that its zeros are not drawn as if measured. A
    // group without a player count is kept, as its figures may still be good.
    const double players = NumberAt(group, "players");
    return std::isfinite(players) && players <= 0 ? nullptr : group;
}

std::string Plots(const std::vector<const Json*>& documents) {
    std::string out =
        "<h2>Plots: every player of each document</h2><p>Side by side, the documents' plots "
        "share their axes; a mark's tooltip gives its value.</p>";
    if (documents.empty()) return out + "<p class=\"nodata\">no data</p>";
    using Builder = Plot (*)(const Json*);
    // Each builder accepts a null group and then returns a plot with its titles but no points.
    for (Builder build :
         {&LevelsReachedPlot, &InterstitialsPlot, &MoneyPlot, &PackUnlockPlot, &RevenuePlot}) {
        std::vector<Plot> plots;
        for (const Json* document : documents) {
            // A document with nothing to plot still adds its empty plot, so the documents keep
            // their places from one row to the next.
            Plot plot = build(PlottedGroup(document));
            plot.title = TextAt(document, "name") + ": " + plot.title;
            plots.push_back(std::move(plot));
        }
        // The scale is taken over the whole row, so every plot must be built before the first one
        // is drawn.
        const PlotScale scale = SharedScale(plots);
        // Building from null gives the bare title, as those in `plots` now begin with a document's
        // name.
        out += "<h3>" + EscapeHtml(build(nullptr).title) + "</h3><div class=\"plots\">";
        for (const Plot& plot : plots) out += SvgPlot(plot, scale);
        out += "</div>";
    }
    return out;
}

}  // namespace

// The sections are written in reading order and each closes the tags it opens, so one can be moved
// or left out without harming the others.
std::string SimulateHtml(const nlohmann::ordered_json& figures) {
    const std::vector<const Json*> documents = Items(&figures, "documents");
    std::string names;
    for (const Json* document : documents)
        names += (names.empty() ? "" : ", ") + TextAt(document, "name");
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>nearmiss "
        "simulate" +
        (names.empty() ? std::string() : ": " + EscapeHtml(names)) + "</title><style>" + kStyle +
        "</style></head><body>\n";
    page += RunHeader(figures, documents) + "\n";
    page += FiguresTable(documents) + "\n";
    page += DifferencesTable(figures, documents.size()) + "\n";
    page += Plots(documents) + "\n";
    return page + "</body></html>\n";
}

}  // namespace cli
