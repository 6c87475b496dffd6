#pragma once
// What a page reaches through its sheet: the clock and frame it runs on, the link, the upgrade
// context, and the two pages that call on each other. The sheet (app/hexlift_sheet.h) derives from
// this and holds the pages; the pages see only this, so that their library does not depend on the
// one that holds them.
#include <cstdint>
#include <memory>
#include <string>

#include "frame/frame.h"
#include "frame/frame_clock.h"
#include "link/bootloader_link.h"
#include "pages/upgrade_context.h"
#include "platform/clock.h"
#include "platform/hid_backend.h"
#include "platform/host_session.h"
#include "platform/worker_runner.h"

namespace hexlift {

class CConnect;
class CProgramming;

// What the program runs on: the desktop's, or a test's simulation.
struct Platform {
    std::shared_ptr<HidBackend> hid;
    Clock& clock;
    WorkerRunner& runner;
    WizardFrame& frame;
    HostSession& host;
};

// A device notification's event and device type, with the platform's values under names of our
// own, so that they never meet the platform's macros. The removal events run from the query to
// the type-specific event.
inline constexpr uint32_t kDeviceQueryRemove = 0x8001;     // DBT_DEVICEQUERYREMOVE
inline constexpr uint32_t kDeviceRemoveComplete = 0x8004;  // DBT_DEVICEREMOVECOMPLETE
inline constexpr uint32_t kDeviceTypeSpecific = 0x8005;    // DBT_DEVICETYPESPECIFIC
inline constexpr uint32_t kDeviceInterfaceType = 5;        // DBT_DEVTYP_DEVICEINTERFACE

// The data of a device notification: its device type and the interface name.
struct DeviceBroadcast {
    uint32_t deviceType;
    std::string name;
};

class WizardSheet {
  public:
    WizardSheet(const WizardSheet&) = delete;
    WizardSheet& operator=(const WizardSheet&) = delete;

    // WM_DEVICECHANGE; data may be null. Always true.
    bool OnDeviceChange(uint32_t event, const DeviceBroadcast* data);

    virtual CConnect& ConnectPage() = 0;
    virtual CProgramming& ProgrammingPage() = 0;

  private:
    // Before everything that waits through it: the link's StopWorker runs in its destructor.
    FrameClock uiClock;

  public:
    // The user-interface thread's clock: its Sleep is the frame's blocking wait.
    Clock& clock;
    WizardFrame& frame;
    HostSession& host;

    BootloaderLink link;
    // Before the pages rather than after them, as a base's member: plain data with its defaults,
    // which no page's constructor or destructor reads.
    UpgradeContext context;

  protected:
    explicit WizardSheet(const Platform& platform);
    ~WizardSheet() = default;
};

}  // namespace hexlift
