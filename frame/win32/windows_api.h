#pragma once
// The Windows API for the frame's files. The seam names the wizard-button bits as the platform
// does (PSWIZB_...), and the platform's headers define those names as macros: the seam must be
// read first, so that its declarations are made before the macros exist.
// clang-format off
#include "frame/frame.h"
#include <windows.h>
#include <commctrl.h>
// clang-format on
