#pragma once
// Text laid out for a terminal's width: paragraphs wrapped at their spaces, and rows of two
// columns whose right cell wraps beneath itself. A word longer than the width stays whole.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hexlift {

struct TextRow {
    std::string left;  // with its own indent
    std::string right;
};

// Each line of text (they end at '\n') wrapped within columns, every line after the first of
// each indented by hang; every line ends in '\n'.
std::string Wrapped(std::string_view text, size_t columns, size_t hang = 0);

// Where the right cells begin: two spaces after the longest left cell.
size_t RightColumn(const std::vector<TextRow>& rows);

// The rows, each right cell from column on; where that leaves it too narrow to read, below its
// left cell instead, further indented.
std::string Rows(const std::vector<TextRow>& rows, size_t column, size_t columns);

}  // namespace hexlift
