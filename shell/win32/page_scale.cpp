#include "shell/win32/page_scale.h"

#include <algorithm>

#include "shell/dialog_units.h"
#include "shell/win32/dialog_template.h"
#include "shell/win32/png_picture.h"

namespace hexlift {

namespace {

constexpr int kPageBaseX = 6;  // base units of the 96-DPI layout
constexpr int kPageBaseY = 13;
constexpr WORD kDoubledPictureOffset = 1000;

int FloorDiv(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The bitmap drawn into a new one of width x height, with the platform's smoothing.
HBITMAP Stretched(HBITMAP source, int width, int height) {
    BITMAP from{};
    GetObjectW(source, sizeof from, &from);
    HDC screen = GetDC(nullptr);
    HDC in = CreateCompatibleDC(screen);
    HDC out = CreateCompatibleDC(screen);
    HBITMAP result = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldIn = SelectObject(in, source);
    HGDIOBJ oldOut = SelectObject(out, result);
    SetStretchBltMode(out, HALFTONE);
    SetBrushOrgEx(out, 0, 0, nullptr);
    StretchBlt(out, 0, 0, width, height, in, 0, 0, from.bmWidth, from.bmHeight, SRCCOPY);
    SelectObject(in, oldIn);
    SelectObject(out, oldOut);
    DeleteDC(in);
    DeleteDC(out);
    ReleaseDC(nullptr, screen);
    return result;
}

// A picture control sizes its window to its bitmap, and its sunken edge then takes a pixel off each
// side: the bitmap would be squeezed into the rest without smoothing, losing rows of the panel's
// lettering. The window grows by its edges so that the bitmap is drawn at exactly its size.
void FitToBitmap(HWND picture, HBITMAP bitmap) {
    BITMAP size{};
    if (!picture || !bitmap || !GetObjectW(bitmap, sizeof size, &size)) return;
    RECT window, client;
    GetWindowRect(picture, &window);
    GetClientRect(picture, &client);
    const int edgesX = (window.right - window.left) - client.right;
    const int edgesY = (window.bottom - window.top) - client.bottom;
    SetWindowPos(picture, nullptr, 0, 0, size.bmWidth + edgesX, size.bmHeight + edgesY,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

PageScale PageScale::Of(HWND dialog) {
    RECT units{0, 0, 4, 8};
    if (!MapDialogRect(dialog, &units) || units.right <= 0 || units.bottom <= 0) return {};
    return {int(units.right), int(units.bottom)};
}

int PageScale::PageX(int windowX) const {
    return FloorDiv(windowX * kPageBaseX, baseX);
}
int PageScale::PageY(int windowY) const {
    return FloorDiv(windowY * kPageBaseY, baseY);
}
int PageScale::WindowX(int pageX) const {
    return FloorDiv(pageX * baseX, kPageBaseX);
}
int PageScale::WindowY(int pageY) const {
    return FloorDiv(pageY * baseY, kPageBaseY);
}
bool PageScale::Unscaled() const {
    return baseX == kPageBaseX && baseY == kPageBaseY;
}

void ScalePictures(HWND dialog, const DialogTemplate& page, std::vector<HBITMAP>& owned) {
    PageScale scale = PageScale::Of(dialog);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    for (const ControlTemplate& control : page.controls) {
        if (control.kind != ControlKind::Picture) continue;
        HWND picture = GetDlgItem(dialog, control.id);
        if (scale.Unscaled() && owned.empty()) {
            // The template's own bitmap, pixel for pixel.
            FitToBitmap(picture, reinterpret_cast<HBITMAP>(
                                     SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0)));
            continue;
        }
        WORD id = PictureResourceId(control.text);
        HBITMAP source =
            scale.Unscaled() ? nullptr : LoadPngPicture(instance, WORD(id + kDoubledPictureOffset));
        if (!source)
            source = static_cast<HBITMAP>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP,
                                                     0, 0, LR_CREATEDIBSECTION));
        if (!source) continue;
        HBITMAP scaled =
            Stretched(source, scale.WindowX(kPictureWidth), scale.WindowY(kPictureHeight));
        DeleteObject(source);
        owned.push_back(scaled);
        // The control takes the new bitmap's size; the one it loaded from the template is its
        // own no more.
        auto old = reinterpret_cast<HBITMAP>(
            SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(scaled)));
        FitToBitmap(picture, scaled);
        if (!old || old == scaled) continue;
        if (auto mine = std::find(owned.begin(), owned.end(), old); mine != owned.end())
            owned.erase(mine);
        DeleteObject(old);
    }
}

}  // namespace hexlift
