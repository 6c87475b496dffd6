#pragma once
// Texts of the connect page that more than one place shows. \x84 and \x93 are the typographic
// quotes of code page 1252.

namespace hexlift {

inline constexpr const char* kWaitingText =
    "If not already done, please:\n\n  1. Power-off your R-482-6\n\n  2. Press the \x84SHIFT\x93 "
    "button of your R-482-6 (bottom right)\n\n  3. Power-on your R-482-6 while keep the "
    "R-482-6's \x84SHIFT\x93 button pressed";

// Linux only: the device is there, but the user may not open it (no device rule installed yet).
inline constexpr const char* kAccessDeniedText =
    "Your R-482-6 was found in bootloader mode, but this user may not access it.\n\n"
    "Please install the device rule that comes with this program:\n\n"
    "  sudo cp 70-r482-6-bootloader.rules /etc/udev/rules.d/\n"
    "  sudo udevadm control --reload-rules\n\n"
    "Then unplug the USB cable of your R-482-6 and plug it in again.";

}  // namespace hexlift
