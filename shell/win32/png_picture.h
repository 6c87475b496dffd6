#pragma once
// A picture kept among the program's resources as a PNG (resource type "PNG"), made into a bitmap
// by the system's imaging component. The front panel at twice its size is one: as a 24-bit
// bitmap resource it would be a third of the program.
#include <windows.h>

namespace hexlift {

// A 32-bit DIB section of the picture, or null when there is none or it cannot be read.
HBITMAP LoadPngPicture(HINSTANCE instance, WORD id);

}  // namespace hexlift
