#include "pages/help_link.h"

namespace hexlift {

// The zip carries the user guide for Windows beside hexlift.exe; a target without a scheme is a
// document in the program's own folder (shell/win32/open_link.h).
const char* const kHelpLinkMarkup = "<a href=\"README.txt\">Hexlift README</a>";

}  // namespace hexlift
