#pragma once
// hexlift-cli in a process of its own: its interrupts, its console, the real clock, worker thread
// and event loop. The program's main (per platform) gives the HID backend and the host session;
// the demo gives its virtual device.
#include <memory>
#include <string>

#include "cli/cli_options.h"
#include "platform/hid_backend.h"
#include "platform/host_session.h"

namespace hexlift {

// Runs the command on this process's console and returns its exit code. writesAllowed: a build
// from the stand-ins may write (HEXLIFT_ALLOW_STANDIN_FIRMWARE=1).
int RunInProcess(const CliOptions& options, std::shared_ptr<HidBackend> hid,
                 const std::string& hidBackendName, HostSession& host, bool writesAllowed);

}  // namespace hexlift
