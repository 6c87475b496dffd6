/*
 * Draws a static control's tabbed lines as two columns, with the values lined up under each other.
 * DrawInColumns subclasses the control, and from then on ColumnsProc paints any text that holds a
 * tab, leaving other text to the control. TabbedLines measures without drawing. Both go through
 * LayOut, with the same box and flags, so the measured positions are the painted ones; a window
 * property tells TabbedLines whether the control is drawn in columns.
 */
#include "shell/win32/tab_columns.h"

#include <commctrl.h>

#include <algorithm>

namespace hexlift {

namespace {

constexpr UINT_PTR kColumnsSubclassId = 0x7ab;
// Marks a control drawn here, for the look check to measure it as it is drawn.
constexpr const wchar_t* kColumnsProperty = L"hexlift.columns";

std::wstring TextOf(HWND control) {
    // One more than the length, for the terminating zero; the second resize cuts the string to
    // what was really copied.
    std::wstring text(size_t(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(control, text.data(), int(text.size()))));
    return text;
}

std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // The rest after the last break is a line too, even when empty: "a\n" gives "a" and "".
    lines.push_back(text.substr(start));
    return lines;
}

// One line's parts: the label, the number of tabs after it, the value.
struct Parts {
    std::wstring label;
    size_t tabs = 0;
    std::wstring value;
};

// The line must hold a tab. Only the first run of tabs divides it: "Port\t\tCOM1" gives "Port", 2
// and "COM1", and later tabs stay in the value. With nothing after the tabs, the value is empty.
Parts Split(const std::wstring& line) {
    size_t tab = line.find(L'\t');
    size_t value = line.find_first_not_of(L'\t', tab);
    if (value == std::wstring::npos) value = line.size();
    return {line.substr(0, tab), value - tab, line.substr(value)};
}

int Width(HDC dc, const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    return size.cx;
}

UINT DrawFlags(HWND control) {
    UINT flags = DT_WORDBREAK | DT_EXPANDTABS;
    if (GetWindowLongW(control, GWL_STYLE) & SS_NOPREFIX) flags |= DT_NOPREFIX;
    return flags;
}

// The layout of text in dc's font at width: the tabbed lines and the room taken. With paint, it
// is drawn too, from the rectangle's top left.
std::vector<TabbedLine> LayOut(HDC dc, const std::wstring& text, bool columns, UINT flags,
                               const RECT& box, bool paint, SIZE* room) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int stop = 8 * metrics.tmAveCharWidth;  // the platform's tab stops
    std::vector<TabbedLine> tabbed;
    for (const std::wstring& line : Lines(text)) {
        if (line.find(L'\t') == std::wstring::npos) continue;
        Parts parts = Split(line);
        int label = Width(dc, parts.label);
        // A tab leads to the next stop, and each further one adds a stop: with stops of 40, a
        // label 50 wide and one tab give (1 + 1) * 40 = 80, two tabs 120.
        tabbed.push_back({label, (label / stop + int(parts.tabs)) * stop});
    }
    int column = 0;
    // The value furthest to the right sets the column for all lines, so no label runs into its
    // value.
    for (const TabbedLine& line : tabbed) column = std::max(column, line.valueX);
    if (columns)
        for (TabbedLine& line : tabbed) line.valueX = column;

    int y = box.top, widest = 0;
    // Walks tabbed in step with the lines below. Both loops pick lines by the same test for a tab,
    // so changing one without the other would pair lines with wrong positions.
    size_t next = 0;
    for (const std::wstring& line : Lines(text)) {
        // In columns a tabbed line takes one row and is not wrapped. Without columns it goes to
        // DrawTextW below, which expands the tabs itself.
        if (line.find(L'\t') != std::wstring::npos && columns) {
            const TabbedLine& at = tabbed[next++];
            Parts parts = Split(line);
            if (paint) {
                TextOutW(dc, box.left, y, parts.label.c_str(), int(parts.label.size()));
                // The last argument makes tabs inside the value count from the column, not from
                // the window's edge.
                TabbedTextOutW(dc, box.left + at.valueX, y, parts.value.c_str(),
                               int(parts.value.size()), 0, nullptr, box.left + at.valueX);
            }
            widest = std::max(widest, at.valueX + Width(dc, parts.value));
            y += metrics.tmHeight;
            continue;
        }
        RECT taken{box.left, y, box.right, y};
        // An empty line is measured as a blank so that it still takes a row's height.
        const std::wstring shown = line.empty() ? L" " : line;
        // Measures only: DT_CALCRECT moves taken.bottom down to fit the wrapped text, and the next
        // line starts there.
        DrawTextW(dc, shown.c_str(), int(shown.size()), &taken, flags | DT_CALCRECT);
        if (paint) {
            RECT at{box.left, y, box.right, taken.bottom};
            DrawTextW(dc, line.c_str(), int(line.size()), &at, flags);
        }
        widest = std::max(widest, int(taken.right - box.left));
        y = taken.bottom;
    }
    if (room) *room = {widest, y - box.top};
    return tabbed;
}

LRESULT CALLBACK ColumnsProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR) {
    switch (message) {
        case WM_SETTEXT: {
            // The control may draw the new text itself at once, with its own tab stops.
            LRESULT result = DefSubclassProc(control, message, wParam, lParam);
            InvalidateRect(control, nullptr, TRUE);
            return result;
        }
        case WM_PAINT: {
            std::wstring text = TextOf(control);
            // Decided before BeginPaint, which validates the update region: after it the control's
            // own painting would find nothing left to draw.
            if (text.find(L'\t') == std::wstring::npos) break;
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(control, &paint);
            RECT box;
            GetClientRect(control, &box);
            // The dialog chooses the background and the text's colour, as for the control's own
            // drawing.
            auto brush = reinterpret_cast<HBRUSH>(
                SendMessageW(GetParent(control), WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(control)));
            FillRect(dc, &box, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
            HGDIOBJ old =
                SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
            SetBkMode(dc, TRANSPARENT);
            LayOut(dc, text, true, DrawFlags(control), box, true, nullptr);
            // The font belongs to the control, so the old one goes back before the device context
            // is released.
            SelectObject(dc, old);
            EndPaint(control, &paint);
            return 0;
        }
        // The subclass and the property must go before the window does; the message still travels
        // on to the control below.
        case WM_NCDESTROY:
            RemoveWindowSubclass(control, ColumnsProc, kColumnsSubclassId);
            RemovePropW(control, kColumnsProperty);
            break;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace

void DrawInColumns(HWND control) {
    // The property is set only once the subclass is in place; its value just has to differ from
    // null.
    if (SetWindowSubclass(control, ColumnsProc, kColumnsSubclassId, 0))
        SetPropW(control, kColumnsProperty, HANDLE(1));
}

std::vector<TabbedLine> TabbedLines(HWND control, SIZE* room) {
    const bool columns = GetPropW(control, kColumnsProperty) != nullptr;
    RECT box;
    GetClientRect(control, &box);
    HDC dc = GetDC(control);
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    // A control that was given no font reports null and draws in the system font, so that one is
    // measured.
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    std::vector<TabbedLine> lines =
        LayOut(dc, TextOf(control), columns, DrawFlags(control), box, false, room);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return lines;
}

}  // namespace hexlift
