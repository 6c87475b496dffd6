/*
 * Runs the whole program on simulated time, with a simulated device and a headless wizard, and
 * checks the order of the tear-down after a confirmed cancel. A wrapper around the simulated bus
 * forwards every call and, at each close, first notes the state of wizard, workers and clock. The
 * test's callback plays the user up to the cancel; the assertions then compare the last note with
 * the time of that cancel.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/hexlift_app.h"
#include "pages/control_ids.h"
#include "platform/recording/recording_host_session.h"
#include "platform/sim/sim_scheduler.h"
#include "shell/headless/headless_shell.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_backend.h"

namespace hexlift {
namespace {

// The simulated bus, noting at every close of the device what else was still alive.
class ClosingWitness final : public HidBackend {
  public:
    ClosingWitness(HidBackend& bus, SimScheduler& scheduler, HeadlessShell& wizard)
        : inner(bus), loop(scheduler), shell(wizard) {}

    struct Close {
        bool wizardEnded;
        int liveWorkers;
        uint64_t at;
    };
    std::vector<Close> closes;

    std::vector<HidInterface> Enumerate() override { return inner.Enumerate(); }
    HidOpenResult Open(const std::string& path, std::unique_ptr<HidHandle>& handle) override {
        return inner.Open(path, handle);
    }
    void Close(std::unique_ptr<HidHandle> handle) override {
        // Noted before the close is passed on, so the entry shows what was still alive while the
        // handle was open.
        closes.push_back({shell.Ended(), loop.LiveWorkers(), loop.Now()});
        inner.Close(std::move(handle));
    }
    bool Write(HidHandle& handle, const uint8_t (&report)[65]) override {
        return inner.Write(handle, report);
    }
    int Read(HidHandle& handle, uint8_t (&data)[64], uint32_t timeoutMs) override {
        return inner.Read(handle, data, timeoutMs);
    }
    void SetRemovalReceiver(std::function<void(const std::string& path)> receiver) override {
        inner.SetRemovalReceiver(std::move(receiver));
    }

  private:
    // Held by reference: bus, loop and shell must outlive this object, so the test declares them
    // before it.
    HidBackend& inner;
    SimScheduler& loop;
    HeadlessShell& shell;
};

TEST(HexliftApp, CancelConfirmedWhileConnectedEndsTheRunAndStopsTheWorkerLast) {
    SimScheduler loop;
    SimDevice device(loop);
    SimHidBackend bus;
    bus.Attach(device);
    HeadlessShell shell(loop);
    auto hid = std::make_shared<ClosingWitness>(bus, loop, shell);
    RecordingHostSession host;
    // No real count is -1, so the later check for 1 also fails if the callback never ran.
    int workersWhileConnected = -1;
    uint64_t runEnded = 0;
    CHexliftApp app({hid, loop, loop, shell, host}, [&] {
        shell.Start();
        shell.PressNext();
        shell.Click(ids::information::kConfirmCheck);
        shell.PressNext();
        loop.RunUntil([&] { return shell.Buttons().nextEnabled; }, 10000);
        workersWhileConnected = loop.LiveWorkers();
        shell.PressCancel(true);
        runEnded = loop.Now();
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(workersWhileConnected, 1);
    EXPECT_TRUE(shell.Ended());
    EXPECT_EQ(loop.LiveWorkers(), 0);
    // The tear-down closed the device after the wizard had ended and its worker had stopped, with
    // the full second that a stop grants the worker.
    ASSERT_FALSE(hid->closes.empty());
    // Only the last close is judged; earlier ones may come while the wizard still runs.
    const auto& last = hid->closes.back();
    EXPECT_TRUE(last.wizardEnded);
    EXPECT_EQ(last.liveWorkers, 0);
    // A cancel at 2500, for example, allows the last close at 3500 or later.
    EXPECT_GE(last.at, runEnded + 1000);
}

}  // namespace
}  // namespace hexlift
