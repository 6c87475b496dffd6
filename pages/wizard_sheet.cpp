#include "pages/wizard_sheet.h"

namespace hexlift {

WizardSheet::WizardSheet(const Platform& platform)
    : uiClock(platform.clock, platform.frame),
      frame(platform.frame),
      link(platform.hid, platform.clock, platform.runner, uiClock),
      session(link, platform.frame, platform.host) {}

}  // namespace hexlift
