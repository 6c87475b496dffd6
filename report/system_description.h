#pragma once
// The operating system and its version as a report names them ("Linux 6.1.0-18-amd64, Debian
// GNU/Linux 12 (bookworm)"; "Windows 10.0.19045"). Never the computer's or the user's name.
#include <string>

namespace hexlift {

std::string OperatingSystem();

}  // namespace hexlift
