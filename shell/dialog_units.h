#pragma once
// Dialog units to page pixels, as the platform maps them for "MS Shell Dlg" 8 pt at 96 DPI: base
// units of 6 × 13 pixels, so x·6/4 and y·13/8. Both shells lay pages out with these numbers, which
// is what puts the welcome page's expert spot on the SHIFT key of the front-panel picture.
#include "shell/shell.h"

namespace hexlift {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

constexpr int DialogUnitsToPixelsX(int du) {
    return du * 6 / 4;
}
constexpr int DialogUnitsToPixelsY(int du) {
    return du * 13 / 8;
}

inline PixelRect ControlPixels(const ControlTemplate& control) {
    return {DialogUnitsToPixelsX(control.x), DialogUnitsToPixelsY(control.y),
            DialogUnitsToPixelsX(control.cx), DialogUnitsToPixelsY(control.cy)};
}

// A picture control takes its bitmap's size, plus one pixel of sunken edge on each side.
inline constexpr int kPictureWidth = 400;
inline constexpr int kPictureHeight = 230;
// The SHIFT key in the front panel's own pixels (left, top, right, bottom, inclusive), where the
// welcome page's expert spot must lie.
inline constexpr int kShiftKeyInPicture[] = {348, 168, 392, 219};

// Font heights: points at 96 DPI, rounded as the platform does (8 pt is 11 pixels).
constexpr int PointsToPixels(int points) {
    return (points * 96 + 36) / 72;
}

}  // namespace hexlift
