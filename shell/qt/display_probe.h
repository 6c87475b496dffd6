#pragma once
// Qt ends the process with an abort when it finds no window system to draw on; the program asks
// first, so that a start from a text console or over ssh ends with a sentence instead.
#include <optional>
#include <string>

namespace hexlift {

// Why no window can be opened, in one line; nothing when one can (or when the person running
// the program has chosen Qt's platform with QT_QPA_PLATFORM, which Qt then answers for).
std::optional<std::string> MissingDisplay();

}  // namespace hexlift
