#pragma once
// The demo as a picture: a fresh wizard driven into the second phase of a full upgrade, or to its
// end, saved beside the device's window as one PNG (for the README, and to check the demo on a
// machine without a screen).
#include <string>

#include "app/hexlift_sheet.h"
#include "demo/device_panel.h"
#include "shell/qt/qt_shell.h"

namespace hexlift {

// Where the picture is taken: in the second phase, or once the programming page has ended the
// run, which must have succeeded.
enum class DemoMoment { SecondPhase, End };

// The wizard must have been started on shell, with a device in the state OldBootloader. False
// when the run did not get there in time or the file could not be written.
bool SaveDemoScreenshot(QtShell& shell, CHexliftSheet& sheet, DevicePanel& panel,
                        const std::string& path, DemoMoment moment = DemoMoment::SecondPhase);

}  // namespace hexlift
