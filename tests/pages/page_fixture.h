#pragma once
// The wizard on the headless shell and the deterministic scheduler, with a simulated R-482-6 in
// its bootloader on the USB bus.
#include <gtest/gtest.h>

#include "app/hexlift_sheet.h"
#include "platform/recording/recording_host_session.h"
#include "platform/sim/sim_scheduler.h"
#include "shell/headless/headless_shell.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_backend.h"

namespace hexlift {

class PageTest : public testing::Test {
  protected:
    PageTest() { hid->Attach(device); }

    // The link talks to the device, as it does once the connect page has found it.
    void ConnectLink() {
        ASSERT_TRUE(sheet.link.hid.OpenDevice({}));
        sheet.link.StartWorker();
    }
    int CommandsReceived(uint8_t code) {
        int n = 0;
        for (const CommandRecord& command : device.Commands()) n += command.code == code;
        return n;
    }

    SimScheduler loop;
    SimDevice device{loop};
    std::shared_ptr<SimHidBackend> hid = std::make_shared<SimHidBackend>();
    RecordingHostSession host;
    HeadlessShell shell{loop};
    CHexliftSheet sheet{Platform{hid, loop, loop, shell, host}};
};

}  // namespace hexlift
