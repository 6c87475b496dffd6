#include "pages/wizard_sheet.h"

namespace hexlift {

WizardSheet::WizardSheet(const Platform& platform)
    : uiClock(platform.clock, platform.shell),
      shell(platform.shell),
      link(platform.hid, platform.clock, platform.runner, uiClock),
      session(link, platform.shell, platform.host) {}

}  // namespace hexlift
