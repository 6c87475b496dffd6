// A whole full upgrade (agent, bootloader, firmware) as a user lives it, in real time: the
// product's pages, link and real worker thread on the headless shell with a real-time event loop,
// against the simulator with USB pacing and a typical microcontroller's flash times. Timed from
// Next on the information page to Next enabled at the end of the programming page, with Next on
// the connect page pressed as soon as it is enabled.
//
// The floor beside it: the waits that the wizard's design prescribes on that path, plus the time
// the device's model spends on the bus and at work. The waits on the path:
//   connect page            identification: 500 ms after the version reply, 500 ms after the
//                           info reply
//   programming page shown  the reconnection's worker stop (1000 ms), then the identification
//                           (2 x 500 ms), which the first erase waits for
//   each of three phases    500 ms after the erase, program and verify replies
//   agent -> bootloader     worker stop (1000 ms), then the identification (2 x 500 ms); timer
//                           3's 1000 ms runs during it, so the next erase waits for the longer
//   bootloader -> firmware  3000 ms, worker stop (1000 ms), identification as above
// The device's re-enumeration after a jump (600 ms) passes inside the worker stop; the two jumps'
// few milliseconds of bus and work overlap the waits and are counted anyway.
//
// The device's part is also measured as the host meets it, in real time: from the first report of
// each command to the report that answers it. The simulator paces its bus with 1 ms sleeps on a
// millisecond clock, so this runs a little above the model's figure, more so on a busy machine;
// "floor_measured" uses it.
//
// What lies between wall and floor is measured too, as hand-over: the time from the end of a
// pause of the user-interface thread (the ones above) to the first report of the command it then
// hands to the worker. A worker that is waiting in its 100 ms read transmits only when the read
// ends, and a new worker begins with such a read.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "app/hexlift_sheet.h"
#include "device/host_timing.h"
#include "pages/control_ids.h"
#include "platform/real/real_clock.h"
#include "platform/real/real_ui_loop.h"
#include "platform/real/thread_runner.h"
#include "platform/recording/recording_host_session.h"
#include "shell/headless/headless_shell.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_backend.h"
#include "sim/sim_scenarios.h"

namespace hexlift {
namespace {

constexpr uint32_t kWorkerStopMs = kWorkerStopGraceMs;
constexpr uint32_t kPhases = 3;

constexpr uint32_t kIdentificationMs = 2 * kReplyPauseMs;
constexpr uint32_t kPhaseChangeMs =
    kWorkerStopMs + (kIdentificationMs > kNextPhaseMs ? kIdentificationMs : kNextPhaseMs);
constexpr uint32_t kDesignWaitsMs = kIdentificationMs                    // connect page
                                    + kWorkerStopMs + kIdentificationMs  // programming page shown
                                    + kPhases * 3 * kReplyPauseMs        // erase, program, verify
                                    + kPhaseChangeMs                     // agent -> bootloader
                                    + kBootloaderStartMs + kPhaseChangeMs;  // -> firmware

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Between the product and the platform: notes when a pause of the upgrade ends and how long the
// next command then waits for its first report (the pauses are the user-interface queue's timers
// of 500 ms or longer; a pause before a stop or a longer wait has nothing waiting behind it), and
// how long each exchange with the device takes.
class RunWatch final : public UiLoop, public HidBackend {
  public:
    RunWatch(UiLoop& loop, HidBackend& hid) : loop(loop), hid(hid) {}

    void MarkPauseEnd() { pauseEnd = Now(); }
    double HandOverMs() const { return double(handOverNs) / 1e6; }
    double ExchangesMs() const { return double(exchangesNs) / 1e6; }

    // UiLoop
    void Post(std::function<void()> fn) override { loop.Post(std::move(fn)); }
    int StartTimer(uint32_t periodMs, std::function<void()> onTick) override {
        if (periodMs < kReplyPauseMs) return loop.StartTimer(periodMs, std::move(onTick));
        return loop.StartTimer(periodMs, [this, onTick = std::move(onTick)] {
            MarkPauseEnd();
            onTick();
        });
    }
    void StopTimer(int handle) override { loop.StopTimer(handle); }
    bool RunUntil(const std::function<bool()>& done, uint32_t maxMs) override {
        return loop.RunUntil(done, maxMs);
    }

    // HidBackend
    std::vector<HidInterface> Enumerate() override { return hid.Enumerate(); }
    HidOpenResult Open(const std::string& path, std::unique_ptr<HidHandle>& handle) override {
        exchangeStart = 0;  // a jump before the reconnection has no answer
        return hid.Open(path, handle);
    }
    void Close(std::unique_ptr<HidHandle> handle) override { hid.Close(std::move(handle)); }
    bool Write(HidHandle& handle, const uint8_t (&report)[65]) override {
        const int64_t now = Now();
        if (int64_t since = pauseEnd.exchange(0)) handOverNs += now - since;
        if (exchangeStart == 0) exchangeStart = now;
        return hid.Write(handle, report);
    }
    int Read(HidHandle& handle, uint8_t (&data)[64], uint32_t timeoutMs) override {
        int result = hid.Read(handle, data, timeoutMs);
        if (result > 0 && exchangeStart != 0) exchangesNs += Now() - exchangeStart.exchange(0);
        return result;
    }
    void SetRemovalReceiver(std::function<void(const std::string& path)> receiver) override {
        hid.SetRemovalReceiver(std::move(receiver));
    }

  private:
    static int64_t Now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    UiLoop& loop;
    HidBackend& hid;
    std::atomic<int64_t> pauseEnd{0};
    std::atomic<int64_t> handOverNs{0};
    std::atomic<int64_t> exchangeStart{0};
    std::atomic<int64_t> exchangesNs{0};
};

struct Run {
    double wallMs = 0;
    double deviceMs = 0;
    double exchangesMs = 0;
    double handOverMs = 0;
    bool succeeded = false;
};

Run FullUpgrade() {
    RealClock clock;
    RealUiLoop loop;
    ThreadRunner runner;
    SimDevice device(clock);
    device.SetTiming(TypicalTiming());
    PrepareDevice(device, StartingState::OldBootloader);
    SimHidBackend hid;
    RecordingHostSession host;
    hid.Attach(device);
    auto watch = std::make_shared<RunWatch>(loop, hid);
    HeadlessShell shell(*watch);
    auto sheet = std::make_unique<CHexliftSheet>(Platform{watch, clock, runner, shell, host});
    auto nextEnabled = [&] { return shell.Buttons().nextEnabled; };

    shell.Start();
    shell.PressNext();
    shell.Click(ids::information::kConfirmCheck);
    Run run;
    const SimBusyTime busyBefore = device.BusyTime();
    const auto start = std::chrono::steady_clock::now();
    watch->MarkPauseEnd();
    shell.PressNext();
    if (watch->RunUntil(nextEnabled, 15000) && shell.PressNext() &&
        shell.CurrentPage() == &sheet->programmingPage && watch->RunUntil(nextEnabled, 90000)) {
        run.wallMs = Milliseconds(std::chrono::steady_clock::now() - start);
        run.succeeded = sheet->session.state() == ProgrammingStep::Done;
        run.handOverMs = watch->HandOverMs();
        run.exchangesMs = watch->ExchangesMs();
    }
    const SimBusyTime busyAfter = device.BusyTime();
    run.deviceMs =
        double(busyAfter.busUs - busyBefore.busUs + busyAfter.workUs - busyBefore.workUs) / 1000;
    shell.PressCancel(true);
    sheet.reset();
    return run;
}

void BM_FullUpgradeAgainstFloor(benchmark::State& state) {
    Run total;
    for (auto _ : state) {
        Run run = FullUpgrade();
        if (!run.succeeded) {
            state.SkipWithError("the upgrade did not succeed");
            return;
        }
        state.SetIterationTime(run.wallMs / 1000);
        total.wallMs += run.wallMs;
        total.deviceMs += run.deviceMs;
        total.handOverMs += run.handOverMs;
        total.exchangesMs += run.exchangesMs;
    }
    const double n = double(state.iterations());
    const double wallMs = total.wallMs / n;
    const double floorMs = kDesignWaitsMs + total.deviceMs / n;
    const double measuredFloorMs = kDesignWaitsMs + total.exchangesMs / n;
    state.counters["wall_ms"] = wallMs;
    state.counters["design_waits_ms"] = kDesignWaitsMs;
    state.counters["device_model_ms"] = total.deviceMs / n;
    state.counters["device_measured_ms"] = total.exchangesMs / n;
    state.counters["floor_ms"] = floorMs;
    state.counters["floor_measured_ms"] = measuredFloorMs;
    state.counters["hand_over_ms"] = total.handOverMs / n;
    state.counters["wall_over_floor"] = wallMs / floorMs;
    state.counters["wall_over_floor_measured"] = wallMs / measuredFloorMs;
}
BENCHMARK(BM_FullUpgradeAgainstFloor)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
}  // namespace hexlift
