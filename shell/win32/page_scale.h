#pragma once
// A page's scale on Windows. The dialog manager lays a page out in dialog units of its font,
// which grows with the screen's DPI; the pages' own pixels (the expert spot, the picture's size)
// are those of the layout at 96 DPI, with base units of 6 x 13 pixels. Measured on the page itself,
// so that the picture and the clicks follow the layout exactly, whatever the font's metrics.
#include <windows.h>

#include <vector>

#include "shell/shell.h"

namespace hexlift {

struct PageScale {
    // The dialog's base units: the pixels of 4 horizontal and 8 vertical dialog units.
    static PageScale Of(HWND dialog);

    // Page pixels of the 96-DPI layout from the window's own, and back (rounded down).
    int PageX(int windowX) const;
    int PageY(int windowY) const;
    int WindowX(int pageX) const;
    int WindowY(int pageY) const;
    bool Unscaled() const;

    int baseX = 6;
    int baseY = 13;
};

// Gives each picture control of the page its bitmap at the page's scale: on a scaled page drawn
// from the bitmap's twice-as-large rendering (resource id + 1000, where the program has one) so
// that it stays sharp. The bitmaps made are added to owned, for the page to release.
void ScalePictures(HWND dialog, const DialogTemplate& page, std::vector<HBITMAP>& owned);

}  // namespace hexlift
