#pragma once
// Texts for the sequencer's owner that the wizard and the command line both show. Code page 1252:
// \x84 and \x93 are its typographic quotes „ and “.
#include <iterator>
#include <string>

namespace hexlift {

// How the owner puts the R-482-6 into its bootloader mode, one step a line, each "  N. step",
// the lines apart by separator.
inline std::string BootloaderModeSteps(const char* separator) {
    static constexpr const char* kSteps[] = {
        "Power-off your R-482-6",
        "Press the \x84SHIFT\x93 button of your R-482-6 (bottom right)",
        "Power-on your R-482-6 while keep the R-482-6's \x84SHIFT\x93 button pressed",
    };
    std::string text;
    for (size_t i = 0; i < std::size(kSteps); ++i) {
        if (i > 0) text += separator;
        text += "  " + std::to_string(i + 1) + ". " + kSteps[i];
    }
    return text;
}

// While no device is found.
inline std::string WaitingText() {
    return "If not already done, please:\n\n" + BootloaderModeSteps("\n\n");
}

// Linux only: the device is there, but the user may not open it (no device rule installed yet).
inline constexpr const char* kAccessDeniedText =
    "Your R-482-6 was found in bootloader mode, but this user may not access it.\n\n"
    "Please install the device rule that comes with this program:\n\n"
    "  sudo cp 70-r482-6-bootloader.rules /etc/udev/rules.d/\n"
    "  sudo udevadm control --reload-rules\n\n"
    "Then unplug the USB cable of your R-482-6 and plug it in again.";

}  // namespace hexlift
