#include "pages/help_link.h"

namespace hexlift {

// The package installs the user guide for Linux beside the copyright notice.
const char* const kHelpLinkMarkup =
    "<a href=\"file:///usr/share/doc/hexlift/user-guide.txt\">Hexlift README</a>";

}  // namespace hexlift
