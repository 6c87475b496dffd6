#pragma once
// What `hexlift-cli --version` prints: the program's version, the versions of the images it
// carries, read from the images themselves, and whether they are the development stand-ins.
#include <string>

namespace hexlift {

// Lines, each ending in '\n'.
std::string VersionText();

}  // namespace hexlift
