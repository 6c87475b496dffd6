#pragma once
// The pages ask for fonts by face name and point size ("Arial Bold" 9); the platform makes them
// at the pixel height that size has at the window's DPI.
#include <windows.h>

#include "shell/shell.h"

namespace hexlift {

// The caller owns the font and deletes it with DeleteObject.
HFONT CreatePlatformFont(const FontSpec& font, UINT dpi);

}  // namespace hexlift
