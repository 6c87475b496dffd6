#include "shell/win32/page_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include "shell/win32/fonts.h"
#include "shell/win32/open_link.h"
#include "shell/win32/page_scale.h"
#include "shell/win32/tab_columns.h"
#include "shell/win32/text.h"

namespace hexlift {

Win32PageWindow::Win32PageWindow(HWND dialogWindow, const Binding& binding)
    : dialog(dialogWindow), page(*binding.page), running(*binding.running), order(*binding.order) {
    for (const ControlTemplate& control : page.Template().controls) {
        texts[control.id] = control.text;
        if (control.kind == ControlKind::ProgressBar) {
            progress[control.id];
            ShowProgress(control.id);
        }
    }
}

Win32PageWindow::~Win32PageWindow() {
    for (auto& [face, font] : fonts) DeleteObject(font);
    for (HBITMAP picture : pictures) DeleteObject(picture);
}

namespace {

bool HasCheckBox(const DialogTemplate& layout) {
    for (const ControlTemplate& control : layout.controls)
        if (control.kind == ControlKind::CheckBox) return true;
    return false;
}

}  // namespace

INT_PTR CALLBACK Win32PageWindow::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* sheetPage = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
        auto* window = new Win32PageWindow(dialog, *reinterpret_cast<Binding*>(sheetPage->lParam));
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(window));
        window->page.window = window;
        ScalePictures(dialog, window->page.Template(), window->pictures);
        for (const ControlTemplate& control : window->page.Template().controls)
            if (control.kind == ControlKind::Text && control.align == Align::Left)
                DrawInColumns(GetDlgItem(dialog, control.id));
        window->page.OnInitDialog();
        return TRUE;
    }
    auto* window = reinterpret_cast<Win32PageWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!window) return FALSE;
    if (message == WM_NCDESTROY) {
        // The page outlives its window: from here on it has none, and no handler of it runs.
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        if (window->page.window == window) window->page.window = nullptr;
        delete window;
        return FALSE;
    }
    if (!window->running) return FALSE;
    return window->OnMessage(message, wParam, lParam);
}

INT_PTR Win32PageWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            switch (header->code) {
                case PSN_SETACTIVE: {
                    bool shown = order.Activate(page);
                    // The sheet gives the focus to the page's first tab stop (the welcome page's
                    // link), where Return would open the link; a keyboard user expects Return to
                    // go on, as everywhere but where the page waits for the check box.
                    if (shown && !HasCheckBox(page.Template()))
                        PostMessageW(GetParent(dialog), kFocusLeadingButton, 0, 0);
                    // In wizard mode the shell's title is the caption of the page on display.
                    SetWindowTextW(GetParent(dialog),
                                   WideFromCp1252(page.Template().caption).c_str());
                    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, shown ? 0 : -1);
                    return TRUE;
                }
                case NM_CLICK:
                case NM_RETURN: {
                    auto* link = reinterpret_cast<NMLINK*>(lParam);
                    if (link->item.szUrl[0]) OpenLink(GetParent(dialog), link->item.szUrl);
                    return TRUE;
                }
            }
            return FALSE;  // Next, Finish and Cancel keep the platform's handling
        }
        case WM_LBUTTONDOWN: {
            // Statics that ask for no notifications are transparent to the mouse: a click on the
            // picture lands here. The page is told where in its 96-DPI layout, which the whole
            // page, the picture with it, scales as one: the expert spot stays on its key.
            PageScale scale = PageScale::Of(dialog);
            page.OnLButtonDown(scale.PageX(GET_X_LPARAM(lParam)),
                               scale.PageY(GET_Y_LPARAM(lParam)));
            return FALSE;
        }
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED && lParam) page.OnClicked(LOWORD(wParam));
            return FALSE;
        case WM_CTLCOLORSTATIC: {
            // The platform chooses the background and its brush; the page may change the text
            // colour only.
            auto brush = DefWindowProcW(dialog, message, wParam, lParam);
            int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
            if (std::optional<Colour> colour = page.ControlColour(id))
                SetTextColor(reinterpret_cast<HDC>(wParam), COLORREF(*colour));
            return INT_PTR(brush);
        }
        case WM_DPICHANGED_AFTERPARENT:
            ApplyFonts();
            ScalePictures(dialog, page.Template(), pictures);
            return FALSE;
    }
    return FALSE;
}

HFONT Win32PageWindow::Font(const FontSpec& wanted) {
    HFONT& font = fonts[{wanted.face, wanted.points}];
    if (!font) font = CreatePlatformFont(wanted, GetDpiForWindow(dialog));
    return font;
}

void Win32PageWindow::ApplyFonts() {
    // A new DPI: every font is made again at its new pixel height.
    for (auto& [face, font] : fonts) DeleteObject(font);
    fonts.clear();
    for (auto& [id, wanted] : controlFonts)
        SendMessageW(Control(id), WM_SETFONT, WPARAM(Font(wanted)), TRUE);
}

void Win32PageWindow::SetText(int id, const std::string& text) {
    texts[id] = text;
    SetWindowTextW(Control(id), WideFromCp1252(text).c_str());
}

std::string Win32PageWindow::GetText(int id) {
    auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
}

void Win32PageWindow::SetFont(int id, const FontSpec& font) {
    if (!Control(id)) return;
    controlFonts[id] = font;
    SendMessageW(Control(id), WM_SETFONT, WPARAM(Font(font)), TRUE);
}

void Win32PageWindow::Show(int id, bool visible) {
    ShowWindow(Control(id), visible ? SW_SHOWNA : SW_HIDE);
}

void Win32PageWindow::Enable(int id, bool enabled) {
    EnableWindow(Control(id), enabled);
}

bool Win32PageWindow::IsChecked(int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void Win32PageWindow::ShowProgress(int id) {
    const ProgressState& p = progress[id];
    HWND bar = Control(id);
    // An empty range would leave the bar's picture undefined; it is shown empty.
    bool empty = p.high <= p.low;
    SendMessageW(bar, PBM_SETRANGE32, empty ? 0 : p.low, empty ? 1 : p.high);
    SendMessageW(bar, PBM_SETPOS, empty ? 0 : p.pos, 0);
}

void Win32PageWindow::SetRange(int id, int low, int high) {
    if (!progress.count(id)) return;
    progress[id].SetRange(low, high);
    ShowProgress(id);
}

void Win32PageWindow::SetPos(int id, int pos) {
    if (!progress.count(id)) return;
    progress[id].SetPos(pos);
    ShowProgress(id);
}

int Win32PageWindow::GetPos(int id) {
    auto it = progress.find(id);
    return it == progress.end() ? 0 : it->second.pos;
}

void Win32PageWindow::SetStep(int id, int step) {
    if (progress.count(id)) progress[id].step = step;
}

void Win32PageWindow::StepIt(int id) {
    if (!progress.count(id)) return;
    progress[id].StepIt();
    ShowProgress(id);
}

void Win32PageWindow::Invalidate(int id) {
    InvalidateRect(Control(id), nullptr, TRUE);
}

}  // namespace hexlift
