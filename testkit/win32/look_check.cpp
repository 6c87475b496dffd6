/*
 * Judges the text controls directly below a window by what Windows and TabbedLines report of their
 * layout. ForEachText picks the controls, and each public check runs its own comparison over them:
 * needed room against client area, label ends against value starts, requested font against the one
 * selected. Faults come back as readable lines, and nothing is kept between calls.
 */
#include "testkit/win32/look_check.h"

#include <commctrl.h>

#include <cwctype>
#include <functional>
#include <set>

#include "shell/win32/tab_columns.h"

namespace hexlift {

namespace {

std::wstring ClassOf(HWND control) {
    wchar_t name[32] = {};
    GetClassNameW(control, name, 32);
    return name;
}

std::wstring TextOf(HWND control) {
    std::wstring text(size_t(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(control, text.data(), int(text.size()))));
    return text;
}

std::string Narrow(const std::wstring& wide) {
    std::string out;
    for (wchar_t c : wide) out += c < 0x80 ? char(c) : '?';
    return out;
}

// The visible children of window that show a text of their own.
void ForEachText(HWND window, const std::function<void(HWND, const std::wstring&)>& fn) {
    // Walks direct children only; controls nested inside a child window are reached by calling
    // again with that window, as for a sheet and its page.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        std::wstring kind = ClassOf(child);
        LONG style = GetWindowLongW(child, GWL_STYLE);
        // Type values up to SS_RIGHT are the left, centred and right-aligned texts; icons, frames
        // and the other static kinds lie above and are left out.
        bool text = kind == L"Static" ? (style & SS_TYPEMASK) <= SS_RIGHT
                                      : kind == L"Button" || kind == WC_LINK;
        if (text && GetWindowTextLengthW(child) > 0) fn(child, kind);
    }
}

// The room the control's text takes as the control lays it out, in the control's pixels.
SIZE NeededRoom(HWND control, const std::wstring& kind, const RECT& box) {
    SIZE needed{};
    if (kind == L"Button") {
        // The size must go in zeroed: a nonzero cx would be taken as a given width instead of
        // asking for the ideal one.
        SendMessageW(control, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&needed));
        needed.cy = 0;  // a button's ideal height is its usual one, not a need
        return needed;
    }
    if (kind == WC_LINK) {
        // The width stays zero, so a link is judged only by the height it needs when wrapped at
        // the box's width.
        needed.cy = LONG(SendMessageW(control, LM_GETIDEALHEIGHT, WPARAM(box.right), 0));
        return needed;
    }
    // As the static control draws it: wrapped at its width, tabs expanded or in columns.
    TabbedLines(control, &needed);
    return needed;
}

// The room a text control's font leaves between a label and its value: a space.
int SpaceWidth(HWND control) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HDC dc = GetDC(control);
    // A null from WM_GETFONT means the control uses the system font, so that one is measured
    // instead.
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    SIZE space{};
    GetTextExtentPoint32W(dc, L" ", 1, &space);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return space.cx;
}

bool SameFace(const wchar_t* a, const wchar_t* b) {
    while (*a && *b && std::towlower(*a) == std::towlower(*b)) ++a, ++b;
    // Both names must end together, otherwise "Arial" would match "Arial Black".
    return !*a && !*b;
}

}  // namespace

std::vector<std::string> TextsOutsideTheirBoxes(HWND window) {
    std::vector<std::string> outside;
    ForEachText(window, [&](HWND control, const std::wstring& kind) {
        RECT box;
        GetClientRect(control, &box);
        SIZE needed = NeededRoom(control, kind, box);
        if (needed.cx <= box.right && needed.cy <= box.bottom) return;
        outside.push_back(
            std::to_string(GetDlgCtrlID(control)) + " \"" + Narrow(TextOf(control)).substr(0, 30) +
            "\": text " + std::to_string(needed.cx) + " x " + std::to_string(needed.cy) +
            " in a box of " + std::to_string(box.right) + " x " + std::to_string(box.bottom));
    });
    return outside;
}

std::vector<std::string> TextsRunningIntoTheirValues(HWND window) {
    std::vector<std::string> faults;
    ForEachText(window, [&](HWND control, const std::wstring& kind) {
        if (kind != L"Static") return;
        std::vector<TabbedLine> lines = TabbedLines(control);
        const int gap = SpaceWidth(control);
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string at = std::to_string(GetDlgCtrlID(control)) + " line " +
                                   std::to_string(i + 1) + " of those with a tab: ";
            // With a label ending at 40 and a space of 3, a value at 43 passes and one at 42 is
            // reported.
            if (lines[i].labelWidth + gap > lines[i].valueX)
                faults.push_back(at + "label ends at " + std::to_string(lines[i].labelWidth) +
                                 ", its value starts at " + std::to_string(lines[i].valueX));
            // The first tabbed line sets the column for the rest; a later line can be reported
            // here and for its label as well.
            if (lines[i].valueX != lines.front().valueX)
                faults.push_back(at + "value starts at " + std::to_string(lines[i].valueX) +
                                 ", the first line's at " + std::to_string(lines.front().valueX));
        }
    });
    return faults;
}

std::vector<std::string> FontsNotAsAsked(HWND window) {
    std::vector<std::string> wrong;
    std::set<HFONT> judged;
    ForEachText(window, [&](HWND control, const std::wstring&) {
        auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        // Controls can share a font handle, so the set has each handle judged once. A control with
        // no font set is skipped.
        if (!font || !judged.insert(font).second) return;
        LOGFONTW asked{};
        // This gives the font as requested; the metrics and face read from the DC below describe
        // what the mapper selected.
        GetObjectW(font, sizeof asked, &asked);
        if (SameFace(asked.lfFaceName, L"MS Shell Dlg")) return;
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        wchar_t face[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, face);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        // A bold weight asked is a bold cut drawn; the boldest a family has counts for heavier.
        bool bold = metrics.tmWeight >= FW_BOLD;
        // Asked 900 and drawn 700 passes, as both count as bold; asked 400 and drawn 700 is
        // reported.
        if (SameFace(face, asked.lfFaceName) && bold == (asked.lfWeight >= FW_BOLD)) return;
        wrong.push_back("asked " + Narrow(asked.lfFaceName) + " weight " +
                        std::to_string(asked.lfWeight) + ", drawn " + Narrow(face) + " weight " +
                        std::to_string(metrics.tmWeight));
    });
    return wrong;
}

}  // namespace hexlift
