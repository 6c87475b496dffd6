#pragma once
// What a page reaches through its sheet: the shell it runs on, the link, and the upgrade session
// with its context. The sheet (app/hexlift_sheet.h) derives from this and holds the pages; the
// pages see only this, so that their library does not depend on the one that holds them, and no
// page reaches another.
#include <cstdint>
#include <memory>
#include <string>

#include "link/bootloader_link.h"
#include "platform/clock.h"
#include "platform/hid_backend.h"
#include "platform/host_session.h"
#include "platform/worker_runner.h"
#include "report/run_report.h"
#include "shell/shell.h"
#include "upgrade/upgrade_session.h"

namespace hexlift {

// What the program runs on: the desktop's, or a test's simulation.
struct Platform {
    std::shared_ptr<HidBackend> hid;
    Clock& clock;
    WorkerRunner& runner;
    WizardShell& shell;
    HostSession& host;
};

class WizardSheet {
  public:
    WizardSheet(const WizardSheet&) = delete;
    WizardSheet& operator=(const WizardSheet&) = delete;

    WizardShell& shell;
    BootloaderLink link;
    // After the link, which it drives, and before the pages, which observe it.
    UpgradeSession session;
    // The report of this run where the program keeps one (the application sets it); the finish
    // page offers it after a failure.
    const RunReport* report = nullptr;

  protected:
    explicit WizardSheet(const Platform& platform);
    virtual ~WizardSheet() = default;
};

}  // namespace hexlift
