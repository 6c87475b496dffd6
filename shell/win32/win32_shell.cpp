#include "shell/win32/win32_shell.h"

#include <windows.h>
// commctrl.h needs windows.h first
#include <commctrl.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "shell/page_order.h"
#include "shell/win32/dialog_template.h"
#include "shell/win32/page_window.h"
#include "shell/win32/text.h"

namespace hexlift {

namespace {

// A posted event waits for the sheet's message loop in the shell's queue; the message only says
// that one is there, so that what is never delivered is still released with the shell.
constexpr UINT WM_SHELL_POSTED = WM_APP + 1;
constexpr UINT_PTR kSheetSubclassId = 1;
constexpr WORD kIconId = 128;
constexpr int kNoticeId = 0x4000;  // the band below the buttons
// The shell's own timers run on the sheet's window, with ids above those a dialog might use.
constexpr UINT_PTR kFirstTimerId = 0x4800;

// The pages' button requests go to the sheet as they are. (mingw-w64's headers lack the Cancel
// bit; the sheet keeps Cancel enabled itself.)
static_assert(kWizardBack == PSWIZB_BACK && kWizardNext == PSWIZB_NEXT &&
              kWizardFinish == PSWIZB_FINISH && kWizardDisabledFinish == PSWIZB_DISABLEDFINISH);

}  // namespace

struct Win32Shell::Impl {
    explicit Impl(Win32Shell& owner) : shell(owner) {}

    static LRESULT CALLBACK SheetProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR self) {
        return reinterpret_cast<Impl*>(self)->OnSheetMessage(sheet, message, wParam, lParam);
    }

    static int CALLBACK SheetCallback(HWND sheet, UINT message, LPARAM) {
        if (message == PSCB_INITIALIZED && starting) starting->Attach(sheet);
        return 0;
    }

    void Attach(HWND sheet) {
        SetWindowSubclass(sheet, SheetProc, kSheetSubclassId, reinterpret_cast<DWORD_PTR>(this));
        if (!noticeText.empty()) AddNoticeBand(sheet);
        if (shell.onWindow) shell.onWindow(sheet);
        // Timers started before the sheet had its window run from now on.
        for (const auto& [id, timer] : timers) ::SetTimer(sheet, id, timer.periodMs, nullptr);
        std::lock_guard lock(mutex);
        sheetWindow = sheet;
        for (size_t i = 0; i < posted.size(); ++i) PostMessageW(sheet, WM_SHELL_POSTED, 0, 0);
    }

    // The sheet grows by a band under its buttons, which holds the notice in the dialog's font.
    void AddNoticeBand(HWND sheet) {
        RECT window;
        RECT client;
        GetWindowRect(sheet, &window);
        GetClientRect(sheet, &client);
        const UINT dpi = GetDpiForWindow(sheet);
        const int margin = MulDiv(7, int(dpi), 96);
        // As high as the text's lines are at the band's width, in the sheet's font.
        const std::wstring text = WideFromCp1252(noticeText);
        const auto font = HFONT(SendMessageW(sheet, WM_GETFONT, 0, 0));
        RECT lines{0, 0, client.right - 2 * margin, 0};
        HDC dc = GetDC(sheet);
        HGDIOBJ previous = SelectObject(dc, font);
        DrawTextW(dc, text.c_str(), int(text.size()), &lines, DT_CALCRECT | DT_WORDBREAK);
        SelectObject(dc, previous);
        ReleaseDC(sheet, dc);
        const int height = lines.bottom;
        SetWindowPos(sheet, nullptr, 0, 0, window.right - window.left,
                     window.bottom - window.top + height + margin,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        HWND band = CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT,
                                    margin, client.bottom, client.right - 2 * margin, height, sheet,
                                    HMENU(INT_PTR(kNoticeId)), GetModuleHandleW(nullptr), nullptr);
        SendMessageW(band, WM_SETFONT, WPARAM(font), FALSE);
    }

    LRESULT OnSheetMessage(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_COMMAND:
                // The Cancel button, the Escape key: the sheet's handler asks first. When it
                // decides to end, the command comes back here and takes the platform's way.
                if (LOWORD(wParam) == IDCANCEL && !ending) {
                    if (shell.onCancel)
                        shell.onCancel();
                    else
                        shell.EndWizard();
                    return 0;
                }
                break;
            case WM_SETTEXT:
                // The sheet names itself after each page; the notice's mark goes after it.
                if (!noticeMark.empty() && lParam) {
                    const std::wstring title =
                        reinterpret_cast<const wchar_t*>(lParam) + WideFromCp1252(noticeMark);
                    return DefSubclassProc(sheet, message, wParam, LPARAM(title.c_str()));
                }
                break;
            case WM_CTLCOLORSTATIC:
                if (GetDlgCtrlID(HWND(lParam)) == kNoticeId) {
                    LRESULT brush = DefSubclassProc(sheet, message, wParam, lParam);
                    SetTextColor(HDC(wParam), RGB(255, 0, 0));
                    return brush;
                }
                break;
            case WM_QUERYENDSESSION:
                if (shell.mayEndSession && !shell.mayEndSession()) return FALSE;
                break;
            case PSM_SETWIZBUTTONS: {
                LRESULT result = DefSubclassProc(sheet, message, wParam, lParam);
                EnableWindow(GetDlgItem(sheet, IDCANCEL), TRUE);
                KeepFocus(sheet);
                return result;
            }
            case WM_TIMER: {
                auto it = timers.find(wParam);
                if (it == timers.end()) break;
                // A copy: the tick may stop its own timer.
                std::function<void()> tick = it->second.onTick;
                if (running) tick();
                return 0;
            }
            case Win32PageWindow::kFocusLeadingButton:
                FocusLeadingButton(sheet, GetFocus());
                return 0;
            case WM_SHELL_POSTED: {
                std::function<void()> next;
                {
                    std::lock_guard lock(mutex);
                    if (posted.empty()) return 0;
                    next = std::move(posted.front());
                    posted.pop_front();
                }
                if (running) next();
                return 0;
            }
            case WM_NCDESTROY: {
                RemoveWindowSubclass(sheet, SheetProc, kSheetSubclassId);
                if (shell.onWindow) shell.onWindow(nullptr);
                std::lock_guard lock(mutex);
                sheetWindow = nullptr;
                break;
            }
        }
        return DefSubclassProc(sheet, message, wParam, lParam);
    }

    // A button request may disable or hide the button that had the focus (Next after a click on
    // it, Next giving way to Finish). Disabling the focus window leaves no window with the focus,
    // and the system then delivers every key to the sheet as a system key, which the dialog
    // manager ignores: Escape, Return and Tab would do nothing. The keyboard user goes on from
    // the button that leads on, or else from Cancel, which every page keeps enabled, until a
    // button that leads on is enabled again.
    void KeepFocus(HWND sheet) {
        HWND focus = GetFocus();
        bool usable =
            focus && IsChild(sheet, focus) && IsWindowVisible(focus) && IsWindowEnabled(focus);
        if (usable && !(focusParked && focus == GetDlgItem(sheet, IDCANCEL))) return;
        FocusLeadingButton(sheet, focus);
    }

    void FocusLeadingButton(HWND sheet, HWND focus) {
        focusParked = false;
        for (int id : {kFinishButtonId, kNextButtonId, IDCANCEL}) {
            HWND button = GetDlgItem(sheet, id);
            if (button && IsWindowVisible(button) && IsWindowEnabled(button)) {
                if (button != focus) SendMessageW(sheet, WM_NEXTDLGCTL, WPARAM(button), TRUE);
                focusParked = id == IDCANCEL;
                return;
            }
        }
    }

    HWND Sheet() {
        std::lock_guard lock(mutex);
        return sheetWindow;
    }

    static inline thread_local Impl* starting = nullptr;

    Win32Shell& shell;
    PageOrder order;
    std::vector<Win32PageWindow::Binding> bindings;
    std::vector<std::vector<WORD>> templates;
    std::atomic<bool> running{false};
    bool ending = false;
    bool focusParked = false;  // KeepFocus put the focus on Cancel for want of Next or Finish
    std::mutex mutex;          // guards posted, sheetWindow and ended
    std::deque<std::function<void()>> posted;
    bool ended = false;  // the one modal run is over: nothing posted runs any more
    HWND sheetWindow = nullptr;
    std::string noticeMark;
    std::string noticeText;
    struct Timer {
        UINT periodMs;
        std::function<void()> onTick;
    };
    std::map<UINT_PTR, Timer> timers;  // by id on the sheet's window
    UINT_PTR nextTimer = kFirstTimerId;
};

Win32Shell::Win32Shell() : impl(std::make_unique<Impl>(*this)) {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES | ICC_LINK_CLASS};
    InitCommonControlsEx(&classes);
}

Win32Shell::~Win32Shell() = default;

void Win32Shell::AddPage(WizardPage& page) {
    impl->order.Add(page);
}

// The sheet keeps its own list of pages, in the same order: it loses the page at the same place.
void Win32Shell::RemovePage(WizardPage& page) {
    const std::optional<size_t> position = impl->order.Remove(page);
    if (!position) return;
    if (HWND sheet = impl->Sheet(); sheet && impl->running)
        SendMessageW(sheet, PSM_REMOVEPAGE, WPARAM(*position), 0);
}

void Win32Shell::SetWizardButtons(uint32_t flags) {
    Post([this, flags] {
        if (HWND sheet = impl->Sheet()) SendMessageW(sheet, PSM_SETWIZBUTTONS, 0, LPARAM(flags));
    });
}

bool Win32Shell::AskYesNo(const std::string& text, const std::string& caption,
                          DefaultAnswer defaultAnswer) {
    UINT focus = defaultAnswer == DefaultAnswer::Yes ? MB_DEFBUTTON1 : MB_DEFBUTTON2;
    return MessageBoxW(impl->Sheet(), WideFromCp1252(text).c_str(), WideFromCp1252(caption).c_str(),
                       MB_YESNO | MB_ICONQUESTION | focus) == IDYES;
}

void Win32Shell::EndWizard() {
    if (!impl->running.exchange(false)) return;
    if (HWND sheet = impl->Sheet()) {
        impl->ending = true;
        SendMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    }
}

void Win32Shell::Post(std::function<void()> fn) {
    std::lock_guard lock(impl->mutex);
    if (impl->ended) return;
    impl->posted.push_back(std::move(fn));
    if (impl->sheetWindow) PostMessageW(impl->sheetWindow, WM_SHELL_POSTED, 0, 0);
}

// Timers live with the sheet's window: they run once the modal run has begun and end with it.
int Win32Shell::StartTimer(uint32_t periodMs, std::function<void()> onTick) {
    const UINT_PTR id = impl->nextTimer++;
    impl->timers[id] = {periodMs, std::move(onTick)};
    if (HWND sheet = impl->Sheet()) ::SetTimer(sheet, id, periodMs, nullptr);
    return int(id - kFirstTimerId + 1);
}

void Win32Shell::StopTimer(int handle) {
    const UINT_PTR id = UINT_PTR(handle) + kFirstTimerId - 1;
    if (impl->timers.erase(id) == 0) return;
    if (HWND sheet = impl->Sheet()) ::KillTimer(sheet, id);
}

bool Win32Shell::ShiftKeyDown() {
    // The key's state as of the message being handled, not the keyboard's at this instant.
    return GetKeyState(VK_SHIFT) & 0x8000;
}

void Win32Shell::ShowNotice(const std::string& mark, const std::string& text) {
    impl->noticeMark = mark;
    impl->noticeText = text;
}

void Win32Shell::RunModal() {
    if (!impl->order.First() || impl->running || impl->ended) return;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    impl->templates.clear();
    impl->bindings.clear();
    impl->bindings.reserve(impl->order.Pages().size());
    std::vector<PROPSHEETPAGEW> sheetPages;
    for (WizardPage* page : impl->order.Pages()) {
        impl->templates.push_back(BuildDialogTemplate(page->Template()));
        impl->bindings.push_back({page, &impl->running, &impl->order});
        PROPSHEETPAGEW sheetPage{};
        sheetPage.dwSize = sizeof sheetPage;
        sheetPage.dwFlags = PSP_DLGINDIRECT;  // no PSP_HASHELP: no Help button
        sheetPage.hInstance = instance;
        sheetPage.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(impl->templates.back().data());
        sheetPage.pfnDlgProc = Win32PageWindow::DialogProc;
        sheetPage.lParam = reinterpret_cast<LPARAM>(&impl->bindings.back());
        sheetPages.push_back(sheetPage);
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_USEICONID;
    header.hInstance = instance;
    header.pszIcon = MAKEINTRESOURCEW(kIconId);
    header.pszCaption = L"";
    header.nPages = UINT(sheetPages.size());
    header.ppsp = sheetPages.data();
    header.pfnCallback = Impl::SheetCallback;

    impl->running = true;
    impl->ending = false;
    Impl::starting = impl.get();
    PropertySheetW(&header);  // its result is not examined
    Impl::starting = nullptr;
    impl->running = false;
    impl->order.End();
    std::lock_guard lock(impl->mutex);
    impl->ended = true;
    impl->posted.clear();
}

}  // namespace hexlift
