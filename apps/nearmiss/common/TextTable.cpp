/*
 * Lays out rows only at print time, because a column's width is not known until every row has been
 * seen. Adding a row just stores it; printing measures all stored cells in one pass, then pads and
 * writes them in a second, so a long table stays in memory until then.
 */
#include "apps/nearmiss/common/TextTable.h"

#include <algorithm>

namespace cli {

namespace {
// UTF-8 characters: every byte but the continuation bytes starts one.
std::size_t Characters(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}
}  // namespace

void TextTable::AddRow(std::vector<std::string> cells) {
    // Short rows gain empty cells and surplus cells are dropped, so Print can index widths and
    // columns_ by cell without a bounds check.
    cells.resize(columns_.size());
    rows_.push_back(std::move(cells));
}

void TextTable::Print(std::ostream& out) const {
    std::vector<std::size_t> widths;
    for (const Column& column : columns_) widths.push_back(column.minWidth);
    for (const auto& row : rows_) {
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], Characters(row[i]));
    }
    for (const auto& row : rows_) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::string padding(widths[i] - Characters(row[i]), ' ');
            if (i > 0) line += "  ";
            line += columns_[i].alignRight ? padding + row[i] : row[i] + padding;
        }
        // In a line of nothing but spaces the search gives npos, and npos + 1 wraps to 0, so the
        // whole line is erased and a bare newline is printed.
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << "\n";
    }
}

}  // namespace cli
