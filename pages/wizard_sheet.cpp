#include "pages/wizard_sheet.h"

namespace hexlift {

WizardSheet::WizardSheet(const Platform& platform)
    : shell(platform.shell),
      // The link's one long wait on this thread is the grace of a worker that still runs when the
      // sheet goes, after the modal run: no window of the wizard is left to keep painting then.
      link(platform.hid, platform.clock, platform.runner),
      session(link, platform.shell, platform.host) {}

}  // namespace hexlift
