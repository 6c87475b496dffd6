#pragma once
// What a run of the command line is given: the platform's seams (the process's own, or a test's
// simulation), the console, where reports go, and the count of interrupts the process received.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cli/console.h"
#include "platform/clock.h"
#include "platform/hid_backend.h"
#include "platform/host_session.h"
#include "platform/lock/exclusive_backend.h"
#include "platform/ui_loop.h"
#include "platform/worker_runner.h"

namespace hexlift {

// What the process is told from outside, counted by its handlers and read on the user-interface
// thread.
struct ProcessSignals {
    std::atomic<int> interrupts{0};    // Ctrl+C; on Windows also Ctrl+Break
    std::atomic<int> terminations{0};  // SIGTERM; on Windows the console's close, logoff, shutdown
    std::atomic<int> hangups{0};       // SIGHUP: the terminal went away (an SSH connection dropped)
};

// Why a stand-in build without the permission ends every command, even a look: its guard lets it
// open no device.
inline constexpr const char* kStandinRefusal =
    "refused: this build carries stand-in firmware and may not open a device";

struct CliEnvironment {
    std::shared_ptr<HidBackend> hid;  // the platform's, unguarded
    std::string hidBackendName;       // for the report: "hidapi (hidraw)"
    Clock& clock;
    WorkerRunner& runner;
    UiLoop& ui;
    HostSession& host;
    Console& console;
    // The user's lock for R-482-6 devices, one for each device run (upgrade --each makes many).
    std::function<std::unique_ptr<DeviceLock>()> makeDeviceLock;
    std::optional<std::filesystem::path> reportFolder;
    ProcessSignals& signals;
    bool standinBuild;
    bool writesAllowed;  // the stand-ins may be written (HEXLIFT_ALLOW_STANDIN_FIRMWARE=1)
    bool standinNoticeShown = false;
    uint32_t commandStart = 0;  // the clock when the command began: JSON lines count from it
};

}  // namespace hexlift
