/*
 * Drives the wizard from a second thread of the same process, through real windows, system input
 * and screen pixels. Win32User keeps no state: its queries find the sheet afresh by enumerating
 * top-level windows, then ask it for the page and the page for the control. Clicks wait for their
 * target to be visible and enabled, move the pointer there, inject the button events and pause
 * briefly. Much of this sends messages to the user-interface thread, so that thread must be
 * pumping them. RunModal ties both threads together and joins the user's thread before it returns.
 */
#include "frame/win32/win32_user.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "frame/win32/win32_frame.h"
#include "frame/win32/windows_api.h"

namespace hexlift {

namespace {

constexpr uint32_t kSettleMs = 60;  // for the input to reach the window and be handled

void WaitUntilCursorAt(POINT at) {
    Win32User::WaitUntil(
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

// Skips windows of other processes, hidden ones and those of another class than the standard
// dialog. A match is stored through lParam, and FALSE then ends the enumeration, so the first
// match in z-order wins. Without a wanted title, any dialog but the one titled "Exit" counts as
// the sheet, which keeps the question box from being taken for the wizard while both are open.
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

// The message crosses threads, so this blocks until the user-interface thread handles it. The page
// changes as the wizard moves on, so the handle is asked for again on each call.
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
    // One more character for the terminator that GetWindowTextW writes. The length reported
    // beforehand may exceed the real one, so the second call's result is the one used; a null
    // window gives 0 and so an empty text.
    std::wstring wide(size_t(length) + 1, L'\0');
    length = GetWindowTextW(window, wide.data(), length + 1);
    if (length <= 0) return {};
    // The first call only measures. As the length is passed explicitly, no terminator is converted
    // or counted.
    int bytes = WideCharToMultiByte(1252, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(size_t(bytes), '\0');
    WideCharToMultiByte(1252, 0, wide.data(), length, text.data(), bytes, nullptr, nullptr);
    return text;
}

// The pointer is put on the pixel itself (SendInput's normalised coordinates may round to a
// neighbour), then the button goes down and up there.
void SendMouse(POINT at, DWORD down, DWORD up) {
    SetCursorPos(at.x, at.y);
    WaitUntilCursorAt(at);
    INPUT inputs[2] = {};
    for (INPUT& input : inputs) input.type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = down;
    inputs[1].mi.dwFlags = up;
    // Both events go in one call, so that no other input can come between press and release. They
    // carry no position and act where the pointer already is.
    SendInput(2, inputs, sizeof(INPUT));
}

void SendKey(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

// A user waits until the control is there and enabled before clicking it: a posted button
// request or a page change may still be on its way when the previous step's check passed.
bool ClickWindow(const std::function<HWND()>& find) {
    constexpr uint32_t kReadyMs = 10000;
    HWND window = nullptr;
    // The search runs anew on every poll, since a page change can replace the window that an
    // earlier poll found. The last one found is the one clicked, at the middle of its rectangle.
    if (!Win32User::WaitUntil(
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
    // A negative height makes the bitmap top-down, so row 0 is the top one. At 32 bits a pixel the
    // rows need no padding, and the whole block can be copied as width * height values.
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
    // GDI may batch its calls; the copy must be finished before the bits are read directly.
    GdiFlush();
    std::vector<uint32_t> pixels(static_cast<uint32_t*>(bits),
                                 static_cast<uint32_t*>(bits) + size_t(width) * height);
    // The pixels are copied out by now, as deleting the bitmap frees its bits. It has to be
    // deselected first, because a bitmap still selected into a device context cannot be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // The top byte of a 32-bit screen pixel carries no colour and may hold anything; cleared, it
    // cannot spoil comparisons.
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
}

}  // namespace

void Win32User::RunModal(Win32Frame& frame, const std::function<void(Win32User& user)>& act) {
    constexpr uint32_t kStartMs = 10000;
    // Started before the modal run, which occupies the calling thread. The captured references
    // stay valid because the thread is joined below. Closing the wizard is posted to the frame
    // instead of being called from here.
    std::thread user([&frame, &act] {
        Win32User me;
        if (me.WaitForWizard(kStartMs)) act(me);
        if (!me.WizardGone()) frame.Post([&frame] { frame.EndWizard(); });
    });
    frame.RunModal();
    user.join();
}

// The condition is tried before the clock is checked, so it runs at least once even with ms at 0.
// With 50 ms, tries fall at about 0, 20, 40 and 60 ms, and the last one ends the wait. The time fn
// itself takes can stretch the wait beyond ms.
bool Win32User::WaitUntil(const std::function<bool()>& fn, uint32_t ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!fn()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool Win32User::WaitForWizard(uint32_t ms) {
    if (!WaitUntil([] { return CurrentPage() != nullptr; }, ms)) return false;
    // The user clicks on the title bar first, so that the wizard is the active window and the
    // keyboard's input (Shift among it) goes to it.
    HWND sheet = Sheet();
    RECT frame, client;
    GetWindowRect(sheet, &frame);
    GetClientRect(sheet, &client);
    // Treats the rectangle as two points and moves them to screen coordinates. The title bar lies
    // between the window's top and the client's: with tops at 100 and 130, the click lands at y
    // 115.
    MapWindowPoints(sheet, nullptr, reinterpret_cast<POINT*>(&client), 2);
    SendMouse({(frame.left + frame.right) / 2, (frame.top + client.top) / 2}, MOUSEEVENTF_LEFTDOWN,
              MOUSEEVENTF_LEFTUP);
    // Keyboard input goes to the thread whose window has the focus; only then does the wizard's
    // thread learn of a key held down.
    DWORD thread = GetWindowThreadProcessId(sheet, nullptr);
    // This wait gets the full ms again, so the whole call may take about twice that.
    return WaitUntil(
        [sheet, thread] {
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            return GetForegroundWindow() == sheet && GetGUIThreadInfo(thread, &info) &&
                   info.hwndFocus && IsChild(sheet, info.hwndFocus);
        },
        ms);
}

// Also true before the wizard has appeared, so it tells something only after WaitForWizard has
// succeeded.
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
    // A hidden button counts as disabled, whatever its own enabled state. Without a sheet no
    // button is found and all flags are false.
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
    // GetFocus would see only the calling thread's windows; the focus has to be read from the
    // thread that owns the sheet.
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
    // Colour has red in its low byte, captured pixels have it in the third, so red and blue swap
    // places: 0x336699 becomes 0x996633.
    uint32_t wanted = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    int count = 0;
    // These are screen pixels, so a window lying over the control would be counted in its place.
    for (uint32_t pixel : CaptureScreen(rect)) count += pixel == wanted;
    return count;
}

void Win32User::ClickAt(int x, int y, bool shift) {
    POINT at{x, y};
    ClientToScreen(CurrentPage(), &at);
    if (shift) {
        SendKey(VK_SHIFT, false);
        // Shift must register as down before the click; the high bit of the key state says so. It
        // is released only after the button, so that it covers the whole click.
        WaitUntil([] { return GetAsyncKeyState(VK_SHIFT) & 0x8000; }, 1000);
    }
    SendMouse(at, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    if (shift) SendKey(VK_SHIFT, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
}

bool Win32User::ClickControl(int controlId) {
    return ClickWindow([controlId] { return PageControl(controlId); });
}

bool Win32User::PressNext() {
    // Wizard buttons are children of the sheet, not of the page, so PageControl would not find
    // them.
    return ClickWindow([] { return GetDlgItem(Sheet(), kNextButtonId); });
}

bool Win32User::PressFinish() {
    return ClickWindow([] { return GetDlgItem(Sheet(), kFinishButtonId); });
}

bool Win32User::PressCancel() {
    return ClickWindow([] { return GetDlgItem(Sheet(), IDCANCEL); });
}

// Alt goes down before the key and up after it, so the key arrives as an Alt combination.
void Win32User::PressKey(uint16_t virtualKey, bool alt) {
    if (alt) SendKey(VK_MENU, false);
    SendKey(virtualKey, false);
    SendKey(virtualKey, true);
    if (alt) SendKey(VK_MENU, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
}

bool Win32User::WaitForQuestion(ShownQuestion& shown, uint32_t ms) {
    HWND box = nullptr;
    // On a time-out the caller's structure is left untouched; it is reset only once the box is
    // found.
    if (!WaitUntil([&] { return (box = OwnDialog(L"Exit")) != nullptr; }, ms)) return false;
    shown = {};
    shown.caption = WindowText(box);
    shown.yesAndNo = GetDlgItem(box, IDYES) && GetDlgItem(box, IDNO) && !GetDlgItem(box, IDOK);
    // System icons are shared, so loading one again gives the same handle, and comparing handles
    // is enough to recognise it.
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

bool Win32User::AnswerQuestion(bool yes) {
    // Looked up once, without waiting: with no box open the call fails at once, so WaitForQuestion
    // should come first.
    HWND box = OwnDialog(L"Exit");
    return box && ClickWindow([box, yes] { return GetDlgItem(box, yes ? IDYES : IDNO); });
}

bool Win32User::SaveScreenshot(const std::string& path) {
    HWND sheet = Sheet();
    if (!sheet) return false;
    RECT rect;
    GetWindowRect(sheet, &rect);
    std::vector<uint32_t> pixels = CaptureScreen(rect);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (pixels.empty()) return false;
    // BMP rows are padded to a multiple of four bytes: 401 pixels take 1203 bytes, and 1206 & ~3
    // gives 1204.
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
    // A positive height in the header means that the bottom row comes first in the file, while the
    // captured rows start at the top.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = pixels[size_t(y) * width + x];
            // BMP stores blue, green, red, which is the pixel's low byte first. The padding bytes
            // at the row's end are not written here and stay 0.
            row[size_t(x) * 3] = uint8_t(pixel);
            row[size_t(x) * 3 + 1] = uint8_t(pixel >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(pixel >> 16);
        }
        std::fwrite(row.data(), 1, row.size(), out);
    }
    return std::fclose(out) == 0;
}

}  // namespace hexlift
