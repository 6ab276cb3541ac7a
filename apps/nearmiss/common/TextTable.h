#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

// Rows printed in aligned columns two spaces apart, each column as wide as its
// widest cell (counted in characters, not bytes) and at least its minimum. The
// cells must already be on one line.
class TextTable {
public:
    struct Column {
        std::size_t minWidth = 0;
        bool alignRight = false;
    };

    explicit TextTable(std::vector<Column> columns) : columns_(std::move(columns)) {}

    void AddRow(std::vector<std::string> cells);
    // Trailing spaces are left out.
    void Print(std::ostream& out) const;

private:
    std::vector<Column> columns_;
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace cli
