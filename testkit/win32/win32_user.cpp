#include "testkit/win32/win32_user.h"

#include <windows.h>
// commctrl.h needs windows.h first
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "shell/win32/page_scale.h"
#include "shell/win32/text.h"
#include "shell/win32/win32_shell.h"
#include "testkit/win32/look_check.h"

namespace hexlift {

namespace {

constexpr uint32_t kSettleMs = 60;  // for the input to reach the window and be handled

// Polls fn every few milliseconds; false when it has not held within ms.
bool PollUntil(const std::function<bool()>& fn, uint32_t ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!fn()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void WaitUntilCursorAt(POINT at) {
    PollUntil(
        [at] {
            POINT now;
            return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
        },
        1000);
}

struct Found {
    const wchar_t* title;  // null: any
    HWND window = nullptr;
};

BOOL CALLBACK FindOwnDialog(HWND window, LPARAM lParam) {
    auto& found = *reinterpret_cast<Found*>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) ||
        std::wstring(className) != L"#32770")
        return TRUE;
    wchar_t title[128] = {};
    GetWindowTextW(window, title, 128);
    bool wanted = found.title ? std::wstring(title) == found.title
                              : std::wstring(title) != L"Exit";  // the sheet
    if (!wanted) return TRUE;
    found.window = window;
    return FALSE;
}

HWND OwnDialog(const wchar_t* title) {
    Found found{title};
    EnumWindows(FindOwnDialog, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

HWND Sheet() {
    return OwnDialog(nullptr);
}

HWND CurrentPage() {
    HWND sheet = Sheet();
    return sheet ? reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0))
                 : nullptr;
}

HWND PageControl(int id) {
    HWND page = CurrentPage();
    return page ? GetDlgItem(page, id) : nullptr;
}

std::string WindowText(HWND window) {
    int length = GetWindowTextLengthW(window);
    std::wstring wide(size_t(length) + 1, L'\0');
    wide.resize(size_t(std::max(GetWindowTextW(window, wide.data(), length + 1), 0)));
    return Cp1252FromWide(wide);
}

// The button goes down and up on the pixel itself: each event carries its own position, in
// the virtual screen's normalised coordinates (rounded up, so that the system's truncation lands
// on the pixel). Under Wine the button of an event without a position goes where the server last
// put the pointer, and a crossing event that the X server made before SetCursorPos, handled late
// by some thread, puts it back where it was: the click went to the previous click's place.
void SendMouse(POINT at, DWORD down, DWORD up) {
    SetCursorPos(at.x, at.y);
    WaitUntilCursorAt(at);
    int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    INPUT inputs[2] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = LONG((int64_t(at.x - left) * 65536 + width - 1) / width);
        input.mi.dy = LONG((int64_t(at.y - top) * 65536 + height - 1) / height);
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    }
    inputs[0].mi.dwFlags |= down;
    inputs[1].mi.dwFlags |= up;
    SendInput(2, inputs, sizeof(INPUT));
}

// Keys go through the X server, as a keyboard's do. A key that SendInput hands to Wine directly
// is unknown to X, and each time X reports its keyboard's state (after the pointer enters a
// window or the focus moves), Wine makes its own agree: a Shift held for a click was let go
// before the click arrived. xdotool runs as a program of the host; it leaves a mark when done.
bool XKeys(const std::string& xdotoolArgs) {
    static std::atomic<int> serial{0};
    std::string mark = "/tmp/hexlift-keys-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(serial++);
    std::string command = "/bin/sh -c \"xdotool " + xdotoolArgs + " && touch " + mark + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    std::string seen = "Z:" + mark;  // the host's root as Wine shows it
    bool done = PollUntil(
        [&] { return GetFileAttributesA(seen.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000);
    DeleteFileA(seen.c_str());
    return done;
}

std::string XKeyName(uint16_t virtualKey) {
    switch (virtualKey) {
        case VK_RETURN:
            return "Return";
        case VK_ESCAPE:
            return "Escape";
        case VK_SPACE:
            return "space";
        case VK_TAB:
            return "Tab";
    }
    if (virtualKey >= 'A' && virtualKey <= 'Z') return std::string(1, char(virtualKey - 'A' + 'a'));
    if (virtualKey >= '0' && virtualKey <= '9') return std::string(1, char(virtualKey));
    return {};
}

// A user waits until the control is there and enabled before clicking it: a posted button
// request or a page change may still be on its way when the previous step's check passed.
bool ClickWindow(const std::function<HWND()>& find) {
    constexpr uint32_t kReadyMs = 10000;
    HWND window = nullptr;
    if (!PollUntil(
            [&] {
                window = find();
                return window && IsWindowVisible(window) && IsWindowEnabled(window);
            },
            kReadyMs))
        return false;
    RECT rect;
    GetWindowRect(window, &rect);
    SendMouse({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, MOUSEEVENTF_LEFTDOWN,
              MOUSEEVENTF_LEFTUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
    return true;
}

// The screen's pixels in a rectangle, as 0x00RRGGBB, rows from the top.
std::vector<uint32_t> CaptureScreen(const RECT& rect) {
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return {};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    std::vector<uint32_t> pixels(static_cast<uint32_t*>(bits),
                                 static_cast<uint32_t*>(bits) + size_t(width) * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
}

bool WaitForQuestion(ShownQuestion& shown, uint32_t ms) {
    HWND box = nullptr;
    if (!PollUntil([&] { return (box = OwnDialog(L"Exit")) != nullptr; }, ms)) return false;
    shown = {};
    shown.caption = WindowText(box);
    shown.yesAndNo = GetDlgItem(box, IDYES) && GetDlgItem(box, IDNO) && !GetDlgItem(box, IDOK);
    // The button that has the focus once the box has set it: the one Return and Space press.
    constexpr uint32_t kFocusMs = 2000;
    int focused = 0;
    PollUntil(
        [&] {
            GUITHREADINFO thread{};
            thread.cbSize = sizeof thread;
            if (GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &thread) &&
                thread.hwndFocus && GetParent(thread.hwndFocus) == box)
                focused = GetDlgCtrlID(thread.hwndFocus);
            return focused == IDYES || focused == IDNO;
        },
        kFocusMs);
    shown.defaultAnswer = focused == IDNO ? DefaultAnswer::No : DefaultAnswer::Yes;
    HICON question = LoadIconW(nullptr, IDI_QUESTION);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[16] = {};
        GetClassNameW(child, className, 16);
        if (std::wstring(className) != L"Static") continue;
        if (GetWindowLongW(child, GWL_STYLE) & SS_ICON)
            shown.questionIcon |=
                reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) == question;
        else if (std::string text = WindowText(child); !text.empty())
            shown.text = text;
    }
    return true;
}

// The user goes on once the box has gone: while it closes, its window is still listed among the
// process's dialogs, without a title.
bool QuestionGone(HWND box) {
    constexpr uint32_t kGoneMs = 10000;
    return PollUntil([box] { return !IsWindow(box); }, kGoneMs);
}

bool CloseQuestion(bool yes) {
    HWND box = OwnDialog(L"Exit");
    return box && ClickWindow([box, yes] { return GetDlgItem(box, yes ? IDYES : IDNO); }) &&
           QuestionGone(box);
}

}  // namespace

void Win32User::RunModal(Win32Shell& shell, const std::function<void(Win32User& user)>& act) {
    constexpr uint32_t kStartMs = 10000;
    std::thread user([&shell, &act] {
        Win32User me;
        if (me.WaitForWizard(kStartMs)) act(me);
        if (!me.WizardGone()) shell.Post([&shell] { shell.EndWizard(); });
    });
    shell.RunModal();
    user.join();
}

bool Win32User::WaitUntil(const std::function<bool()>& fn, uint32_t ms) {
    return PollUntil(fn, ms);
}

bool Win32User::WaitForWizard(uint32_t ms) {
    if (!WaitUntil([] { return CurrentPage() != nullptr; }, ms)) return false;
    // The user clicks on the title bar first, so that the wizard is the active window and the
    // keyboard's input (Shift among it) goes to it.
    HWND sheet = Sheet();
    RECT shell, client;
    GetWindowRect(sheet, &shell);
    GetClientRect(sheet, &client);
    MapWindowPoints(sheet, nullptr, reinterpret_cast<POINT*>(&client), 2);
    SendMouse({(shell.left + shell.right) / 2, (shell.top + client.top) / 2}, MOUSEEVENTF_LEFTDOWN,
              MOUSEEVENTF_LEFTUP);
    // Keyboard input goes to the thread whose window has the focus; only then does the wizard's
    // thread learn of a key held down.
    DWORD thread = GetWindowThreadProcessId(sheet, nullptr);
    return WaitUntil(
        [sheet, thread] {
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            return GetForegroundWindow() == sheet && GetGUIThreadInfo(thread, &info) &&
                   info.hwndFocus && IsChild(sheet, info.hwndFocus);
        },
        ms);
}

bool Win32User::WizardGone() {
    return Sheet() == nullptr;
}

std::string Win32User::Title() {
    return WindowText(Sheet());
}

std::string Win32User::Text(int controlId) {
    return WindowText(PageControl(controlId));
}

bool Win32User::Visible(int controlId) {
    HWND control = PageControl(controlId);
    return control && IsWindowVisible(control);
}

WizardButtonState Win32User::Buttons() {
    HWND sheet = Sheet();
    auto shown = [sheet](int id) {
        HWND button = GetDlgItem(sheet, id);
        return button && IsWindowVisible(button);
    };
    auto usable = [&](int id) { return shown(id) && IsWindowEnabled(GetDlgItem(sheet, id)); };
    WizardButtonState state;
    state.backEnabled = usable(kBackButtonId);
    state.nextShown = shown(kNextButtonId);
    state.nextEnabled = usable(kNextButtonId);
    state.finishShown = shown(kFinishButtonId);
    state.finishEnabled = usable(kFinishButtonId);
    state.cancelEnabled = usable(IDCANCEL);
    state.helpShown = shown(IDHELP);
    return state;
}

int Win32User::FocusedId() {
    HWND sheet = Sheet();
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!sheet || !GetGUIThreadInfo(GetWindowThreadProcessId(sheet, nullptr), &info) ||
        !info.hwndFocus)
        return 0;
    return GetDlgCtrlID(info.hwndFocus);
}

std::vector<int> Win32User::ControlRect(int controlId) {
    HWND control = PageControl(controlId);
    if (!control) return {};
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, CurrentPage(), reinterpret_cast<POINT*>(&rect), 2);
    return {int(rect.left), int(rect.top), int(rect.right), int(rect.bottom)};
}

int Win32User::PixelsInColour(int controlId, Colour colour) {
    HWND control = PageControl(controlId);
    if (!control || !IsWindowVisible(control)) return 0;
    RECT rect;
    GetWindowRect(control, &rect);
    uint32_t wanted = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    int count = 0;
    for (uint32_t pixel : CaptureScreen(rect)) count += pixel == wanted;
    return count;
}

std::vector<int> Win32User::WindowPixel(int pageX, int pageY) {
    PageScale scale = PageScale::Of(CurrentPage());
    return {scale.WindowX(pageX), scale.WindowY(pageY)};
}

std::vector<std::string> Win32User::LookFaults() {
    std::vector<std::string> faults;
    for (HWND window : {CurrentPage(), Sheet()}) {
        if (!window) continue;
        for (auto& fault : TextsOutsideTheirBoxes(window)) faults.push_back(std::move(fault));
        for (auto& fault : TextsRunningIntoTheirValues(window)) faults.push_back(std::move(fault));
        for (auto& fault : FontsNotAsAsked(window)) faults.push_back(std::move(fault));
    }
    return faults;
}

void Win32User::ClickAt(int x, int y, bool shift) {
    std::vector<int> pixel = WindowPixel(x, y);
    POINT at{pixel[0], pixel[1]};
    ClientToScreen(CurrentPage(), &at);
    // The click follows the Shift key once the wizard's queue has it.
    constexpr uint32_t kKeyMs = 10000;
    if (shift && XKeys("keydown shift"))
        WaitUntil([] { return GetAsyncKeyState(VK_SHIFT) & 0x8000; }, kKeyMs);
    SendMouse(at, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    if (shift) XKeys("keyup shift");
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
}

bool Win32User::ClickControl(int controlId) {
    return ClickWindow([controlId] { return PageControl(controlId); });
}

bool Win32User::PressNext() {
    return ClickWindow([] { return GetDlgItem(Sheet(), kNextButtonId); });
}

bool Win32User::PressFinish() {
    return ClickWindow([] { return GetDlgItem(Sheet(), kFinishButtonId); });
}

bool Win32User::PressCancel() {
    return ClickWindow([] { return GetDlgItem(Sheet(), IDCANCEL); });
}

bool Win32User::PressKey(uint16_t virtualKey, bool alt) {
    std::string name = XKeyName(virtualKey);
    bool pressed = !name.empty() && XKeys("key " + std::string(alt ? "alt+" : "") + name);
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
    return pressed;
}

bool Win32User::AnswerQuestion(const std::function<void()>& act, bool yes, ShownQuestion& shown,
                               uint32_t ms) {
    act();
    return WaitForQuestion(shown, ms) && CloseQuestion(yes);
}

bool Win32User::AnswerQuestionByKey(const std::function<void()>& act, uint16_t virtualKey,
                                    ShownQuestion& shown, uint32_t ms) {
    act();
    if (!WaitForQuestion(shown, ms)) return false;
    HWND box = OwnDialog(L"Exit");
    return box && PressKey(virtualKey) && QuestionGone(box);
}

bool Win32User::SaveScreenshot(const std::string& path) {
    HWND sheet = Sheet();
    if (!sheet) return false;
    RECT rect;
    GetWindowRect(sheet, &rect);
    std::vector<uint32_t> pixels = CaptureScreen(rect);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (pixels.empty()) return false;
    int rowBytes = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER header{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + DWORD(rowBytes) * height;
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;  // bottom-up
    header.biPlanes = 1;
    header.biBitCount = 24;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&header, sizeof header, 1, out);
    std::vector<uint8_t> row(size_t(rowBytes), 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = pixels[size_t(y) * width + x];
            row[size_t(x) * 3] = uint8_t(pixel);
            row[size_t(x) * 3 + 1] = uint8_t(pixel >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(pixel >> 16);
        }
        std::fwrite(row.data(), 1, row.size(), out);
    }
    return std::fclose(out) == 0;
}

}  // namespace hexlift
