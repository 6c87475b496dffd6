#include "pages/help_link.h"

namespace hexlift {

// The package installs the project's README beside the copyright notice.
const char* const kHelpLinkMarkup =
    "<a href=\"file:///usr/share/doc/hexlift/README.md\">Hexlift README</a>";

}  // namespace hexlift
