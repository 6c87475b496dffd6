#pragma once
// Fonts as the program names them ("Arial Bold" 9 pt, "Arial Black" 9 pt, the dialog font
// "MS Shell Dlg" 8 pt) mapped to Liberation Sans, which has Arial's metrics; any other face is
// taken as the plain sans. Sizes are pixels at
// 96 DPI, like the page layout, so texts fit their controls as on the original screen.
#include <QFont>

#include "shell/shell.h"

namespace hexlift {

QFont PlatformFont(const FontSpec& requested);
QFont DialogFont();

}  // namespace hexlift
