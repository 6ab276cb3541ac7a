/*
 * Prints simulation figures as aligned text. Numbers are formatted to a fixed number of decimals
 * before they become table cells, first for each group of each document, then for the differences
 * where there are some. The figures are read through const access, which neither adds nor reports
 * a missing member, so the document must hold every field named here.
 */
#include "apps/nearmiss/simulate/FiguresTable.h"

#include "apps/nearmiss/common/TextTable.h"

#include <cstdio>
#include <string>

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

// The asterisk in the format takes the precision from `decimals`, so 2.345 with 1 gives "2.3". The
// buffer bounds the text at 63 characters.
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Appended, not added: g++ 12 sees a false overlap in the sum's memcpy.
std::string Signed(double value, int decimals) {
    // Zero gets a plus as well; a negative value brings its own minus from Fixed, so 0.0123 at
    // four decimals reads "+0.0123".
    std::string text = value >= 0 ? "+" : "";
    text += Fixed(value, decimals);
    return text;
}

// "[low, high]", signed.
std::string Interval(double low, double high) {
    std::string text = "[";
    text += Signed(low, 4);
    text += ", ";
    text += Signed(high, 4);
    text += "]";
    return text;
}

// The array index is the level and the element the number of players at it, so this is a weighted
// mean: [0, 2, 2] gives (1*2 + 2*2) / 4 = 1.5. A group without players gives 0 instead of dividing
// by zero.
double MeanLevel(const Json& group) {
    const Json& reached = group["levels_reached"];
    double sum = 0;
    double players = 0;
    for (std::size_t i = 0; i < reached.size(); ++i) {
        sum += static_cast<double>(i) * reached[i].get<double>();
        players += reached[i].get<double>();
    }
    return players > 0 ? sum / players : 0;
}

}  // namespace

void PrintFiguresTable(const Json& figures, std::ostream& out) {
    // One entry per column, thirteen in all; the header and each row below must keep the same
    // count and order.
    TextTable table({{0, false},
                     {0, false},
                     {0, true},
                     {0, true},
                     {0, true},
                     {0, true},
                     {0, true},
                     {0, true},
                     {0, true},
                     {0, true},
                     {0, true},
                     {0, true},
                     {0, true}});
    table.AddRow({"document", "group", "players", "level", "stuck", "inter/p", "rewarded/p",
                  "revenue/p", "noads", "races/p", "packs/p", "records/l", "bytes/l"});
    for (const Json& document : figures["documents"]) {
        for (const Json& g : document["groups"]) {
            table.AddRow({document["name"].get<std::string>(), g["profile"].get<std::string>(),
                          std::to_string(g["players"].get<int>()), Fixed(MeanLevel(g), 1),
                          Fixed(100 * g["stuck_share"].get<double>(), 1) + "%",
                          Fixed(g["interstitials_per_player"].get<double>(), 2),
                          Fixed(g["rewarded_per_player"].get<double>(), 2),
                          Fixed(g["revenue_per_player"].get<double>(), 4),
                          std::to_string(g["noads_purchases"].get<int>()),
                          Fixed(g["race_wins_per_player"].get<double>(), 2),
                          Fixed(g["packs_owned_per_player"].get<double>(), 2),
                          Fixed(g["records_per_player_per_level"].get<double>(), 2),
                          Fixed(g["bytes_per_player_per_level"].get<double>(), 0)});
        }
    }
    table.Print(out);
    // With nothing to compare, the output ends after the first table, and no heading is left over
    // an empty one.
    if (figures["differences"].empty()) return;
    out << "\ndifferences against " << figures["documents"][0]["name"].get<std::string>()
        << " (95% bootstrap interval, * when it excludes 0)\n";
    TextTable diffs({{0, false}, {0, false}, {0, false}, {0, true}, {0, true}, {0, false}});
    for (const Json& d : figures["differences"]) {
        diffs.AddRow({d["to"].get<std::string>(), d["profile"].get<std::string>(),
                      d["figure"].get<std::string>(), Signed(d["difference"].get<double>(), 4),
                      Interval(d["low"].get<double>(), d["high"].get<double>()),
                      d["significant"].get<bool>() ? "*" : ""});
    }
    diffs.Print(out);
}

}  // namespace cli
