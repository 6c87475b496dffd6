#pragma once
// The colours the pages draw their texts in, as 0x00BBGGRR.
#include "shell/shell.h"

namespace hexlift {

inline constexpr Colour kBlack = Rgb(0, 0, 0);
// A connected device, a step that passed.
inline constexpr Colour kGreen = Rgb(59, 187, 8);
// A step that failed, the warning.
inline constexpr Colour kRed = Rgb(255, 0, 0);

}  // namespace hexlift
