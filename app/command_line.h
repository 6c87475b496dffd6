#pragma once
// What the program answers on its terminal before any window exists: its usage, its version, a
// mistyped option. Owners start it from a menu; the terminal is for a quick question or a script.
#include <optional>
#include <ostream>

namespace hexlift {

// The exit status when the program ends here (0 after --help or --version, 2 after a mistake);
// nothing when the wizard is to start.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err);

}  // namespace hexlift
