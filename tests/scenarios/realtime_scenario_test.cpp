// One full upgrade with the real worker thread, the real clock and a real-time event loop against
// the simulator with USB pacing: the threads really run side by side (ThreadSanitizer's case).
#include <gtest/gtest.h>

#include <chrono>

#include "app/hexlift_sheet.h"
#include "pages/control_ids.h"
#include "platform/real/real_clock.h"
#include "platform/real/real_ui_loop.h"
#include "platform/real/thread_runner.h"
#include "platform/recording/recording_host_session.h"
#include "shell/headless/headless_shell.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_backend.h"
#include "tests/scenarios/scenario_rig.h"

namespace hexlift::scenario {
namespace {

TEST(RealtimeScenario, FullUpgradeWithTheRealWorkerThread) {
    RealClock clock;
    RealUiLoop loop;
    ThreadRunner runner;
    SimDevice device(clock);
    SimTiming timing = TypicalTiming();
    // The waits in this test are real time; 2000 us makes a page erase take 2 ms.
    timing.erasePageUs = 2000;
    device.SetTiming(timing);
    // Bootloader 1.1 together with firmware 1.3 calls for the full plan: agent, bootloader, then
    // firmware.
    device.SetBootloaderVersion(1, 1);
    device.FactoryProgram(
        ApplicationWithInfo("System=R482 Version=1.3_150320 Manufacturer=Quenzel"));
    std::shared_ptr<SimHidBackend> hid = std::make_shared<SimHidBackend>();
    RecordingHostSession host;
    hid->Attach(device);
    HeadlessShell shell(loop);
    // Declared last, so an ASSERT that returns early still destroys the sheet before the clock,
    // runner, shell and host it was given.
    auto sheet = std::make_unique<CHexliftSheet>(Platform{hid, clock, runner, shell, host});

    shell.Start();
    shell.PressNext();
    shell.Click(ids::information::kConfirmCheck);
    shell.PressNext();
    ASSERT_TRUE(loop.RunUntil([&] { return shell.Buttons().nextEnabled; }, 15000));
    ASSERT_TRUE(shell.PressNext());
    ASSERT_EQ(shell.CurrentPage(), &sheet->programmingPage);
    // Next is also enabled when a run fails, so this wait proves only that the run ended; the
    // state check after it tells success from failure.
    ASSERT_TRUE(loop.RunUntil([&] { return shell.Buttons().nextEnabled; }, 90000));
    EXPECT_EQ(sheet->session.state(), ProgrammingStep::Done);
    shell.PressNext();
    EXPECT_EQ(shell.Text(sheet->finishPage, ids::finish::kVerdictLabel),
              "Congratulations!\nThe upgrade was successful.");
    // The last jump to the application comes from the finish page, so the loop runs on for 200 ms
    // before the device is examined.
    loop.RunFor(200);
    // Computed over the simulator's own flash across the image's address range, so the result does
    // not rest on what the wizard reports.
    EXPECT_EQ(device.FlashCrc(sheet->link.BootloaderImage().startAddress,
                              sheet->link.BootloaderImage().length),
              sheet->link.BootloaderImage().crc);
    EXPECT_EQ(device.FlashCrc(sheet->link.FirmwareImage().startAddress,
                              sheet->link.FirmwareImage().length),
              sheet->link.FirmwareImage().crc);
    EXPECT_TRUE(device.Conduct().empty());
    shell.PressFinish();
    sheet.reset();
}

}  // namespace
}  // namespace hexlift::scenario
