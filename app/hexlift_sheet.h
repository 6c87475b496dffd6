#pragma once
// The wizard sheet: owns the link, the five pages and the upgrade context, in this order
// (destruction in reverse: the link, and with it the worker, goes last).
#include <cstdint>
#include <string>

#include "app/upgrade_context.h"
#include "frame/frame.h"
#include "link/bootloader_link.h"
#include "pages/connect_page.h"
#include "pages/finish_page.h"
#include "pages/information_page.h"
#include "pages/programming_page.h"
#include "pages/welcome_page.h"
#include "platform/clock.h"
#include "platform/hid_backend.h"
#include "platform/worker_runner.h"

namespace hexlift {

// What the program runs on: the desktop's, or a test's simulation.
struct Platform {
    HidBackend& hid;
    Clock& clock;
    WorkerRunner& runner;
    WizardFrame& frame;
};

inline constexpr uint32_t WM_DEVICECHANGE = 0x0219;
inline constexpr uint32_t DBT_DEVICEARRIVAL = 0x8000;
inline constexpr uint32_t DBT_DEVICEQUERYREMOVE = 0x8001;
inline constexpr uint32_t DBT_DEVICEREMOVECOMPLETE = 0x8004;
inline constexpr uint32_t DBT_DEVICETYPESPECIFIC = 0x8005;
inline constexpr uint32_t DBT_DEVTYP_DEVICEINTERFACE = 5;

// The data of a device notification: its device type and the interface name.
struct DeviceBroadcast {
    uint32_t deviceType;
    std::string name;
};

class CHexliftSheet {
public:
    explicit CHexliftSheet(const Platform& platform);
    ~CHexliftSheet();
    CHexliftSheet(const CHexliftSheet&) = delete;
    CHexliftSheet& operator=(const CHexliftSheet&) = delete;

    // WM_DEVICECHANGE; data may be null. Always true.
    bool OnDeviceChange(uint32_t event, const DeviceBroadcast* data);
    // The Cancel command: the exit confirmation.
    void OnCancel();

    Clock& clock;
    WizardFrame& frame;

    BootloaderLink link;
    CHexliftDlg welcomePage;
    CInformation informationPage;
    CConnect connectPage;
    CProgramming programmingPage;
    CFinish finishPage;
    UpgradeContext context;
};

}  // namespace hexlift
