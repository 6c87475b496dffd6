#include "cli/text_layout.h"

#include <algorithm>

namespace hexlift {

namespace {

// Narrower than this, a right cell reads as a column of single words.
constexpr size_t kNarrowestCell = 24;
// How far a right cell that moved below its left cell is indented beyond it.
constexpr size_t kBelowIndent = 4;

// One line of text, which holds no '\n', the first of its lines starting at column start.
void WrapLine(std::string_view line, size_t start, size_t columns, size_t hang, std::string& text) {
    size_t at = start;
    bool first = true;
    size_t word = line.find_first_not_of(' ');
    while (word != std::string_view::npos) {
        const size_t end = std::min(line.find(' ', word), line.size());
        const size_t length = end - word;
        if (!first && at + 1 + length > columns) {
            text += "\n" + std::string(hang, ' ');
            at = hang;
        } else if (!first) {
            text += ' ';
            ++at;
        }
        text += line.substr(word, length);
        at += length;
        first = false;
        word = line.find_first_not_of(' ', end);
    }
    text += '\n';
}

}  // namespace

std::string Wrapped(std::string_view text, size_t columns, size_t hang) {
    std::string wrapped;
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t end = std::min(text.find('\n', begin), text.size());
        // Leading spaces are the line's own indent, and stay.
        const std::string_view line = text.substr(begin, end - begin);
        const size_t indent = std::min(line.find_first_not_of(' '), line.size());
        wrapped += std::string(indent, ' ');
        WrapLine(line.substr(indent), indent, columns, std::max(hang, indent), wrapped);
        begin = end + 1;
    }
    return wrapped;
}

size_t RightColumn(const std::vector<TextRow>& rows) {
    size_t longest = 0;
    for (const TextRow& row : rows) longest = std::max(longest, row.left.size());
    return longest + 2;
}

std::string Rows(const std::vector<TextRow>& rows, size_t column, size_t columns) {
    std::string text;
    const bool beside = columns >= column + kNarrowestCell;
    for (const TextRow& row : rows) {
        text += row.left;
        if (beside) {
            text += std::string(column - row.left.size(), ' ');
            WrapLine(row.right, column, columns, column, text);
            continue;
        }
        const size_t indent = row.left.find_first_not_of(' ') + kBelowIndent;
        text += "\n" + std::string(indent, ' ');
        WrapLine(row.right, indent, columns, indent, text);
    }
    return text;
}

}  // namespace hexlift
