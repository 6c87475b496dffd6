#pragma once
// Texts that put values after tabs ("Current firmware version:\t\t1.3"), drawn in two columns. A
// static control expands a tab to the next stop of eight average characters; a label that ends
// just before a stop gets there with one tab where its neighbours need two, so at some scales its
// value starts a column early, against the label's end. A left-aligned text control with a tab is
// drawn here instead: every line's value where the farthest of them starts with the usual stops,
// which is where they all start when the stops happen to line them up.
#include <windows.h>

#include <string>
#include <vector>

namespace hexlift {

struct TabbedLine {
    int labelWidth;  // the text before the first tab, in pixels of the control's font
    int valueX;      // where the text after the tabs starts, as the control draws it
};

// Makes a left-aligned text control draw its tabbed lines in columns.
void DrawInColumns(HWND control);

// The lines of the control's text that hold a tab, laid out as the control draws them (in columns,
// or with the platform's tab stops), and the room the whole text takes at the control's width.
std::vector<TabbedLine> TabbedLines(HWND control, SIZE* room = nullptr);

}  // namespace hexlift
