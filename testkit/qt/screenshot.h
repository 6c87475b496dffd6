#pragma once
// A picture of a top-level window as a user sees it. Offscreen windows get no decoration, so a
// plain header in the window's own palette (icon, caption, close button) is drawn on, as a Linux
// desktop draws one.
#include <QImage>
#include <QWidget>

namespace hexlift {

QImage WindowWithTitleBar(QWidget& window);

// The program's windows in a dark desktop theme's palette, as such a theme hands it over; for
// pictures and checks in both a light and a dark palette.
void UseDarkPalette();

}  // namespace hexlift
