// The firmware image programmed through the link on its real worker thread against the
// device simulator, in real time. At full USB speed with no flash time the figure to beat is the
// bus itself: every report of every batch and of its reply crosses at one per millisecond, one
// after the other, so the transfer cannot take less than their count in milliseconds. With every
// time at zero the link's own pace shows: batches per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "link/bootloader_link.h"
#include "link/message_frame.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_backend.h"

namespace hexlift {
namespace {

constexpr uint32_t kReportBytes = 64;

class ReplyWait final : public BootEventSink {
  public:
    void PostBootReply(uint8_t command, const uint8_t*, uint16_t) override {
        std::lock_guard lock(mutex);
        last = command;
        wake.notify_all();
    }
    void PostBootTimeout(uint8_t) override {}
    // Sends command and waits for its reply.
    void Exchange(BootloaderLink& link, uint8_t command, uint16_t timeoutMs) {
        std::unique_lock lock(mutex);
        last = 0;
        lock.unlock();
        link.SendCommand(command, 2, timeoutMs);
        lock.lock();
        wake.wait(lock, [&] { return last == command; });
    }

  private:
    std::mutex mutex;
    std::condition_variable wake;
    uint8_t last = 0;
};

// Reports of each program batch the device received since `from`, and of its one-report reply.
uint64_t BusFloorMs(SimDevice& device, size_t from, uint64_t& batches) {
    uint64_t reports = 0;
    batches = 0;
    auto commands = device.Commands();
    for (size_t i = from; i < commands.size(); ++i) {
        if (commands[i].code != CmdProgramFlash) continue;
        const size_t length = MessageFrame(CmdProgramFlash, commands[i].payload).size();
        reports += (length + kReportBytes - 1) / kReportBytes + 1;
        ++batches;
    }
    return reports;
}

double MeasuredSleepMs(Clock& clock) {
    constexpr int kSleeps = 200;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSleeps; ++i) clock.Sleep(1);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
               .count() /
           kSleeps;
}

void ProgramFirmware(benchmark::State& state, const SimTiming& timing) {
    RealClock clock;
    ThreadRunner runner;
    SimDevice device(clock);
    device.SetTiming(timing);
    std::shared_ptr<SimHidBackend> backend = std::make_shared<SimHidBackend>();
    backend->Attach(device);
    auto replies = std::make_shared<ReplyWait>();
    BootloaderLink link(backend, clock, runner);
    link.SetCurrentImage(link.FirmwareImage());
    link.eraseStart = kEraseStart;
    link.eraseEnd = kEraseEnd;
    link.hid.OpenDevice({});
    link.eventSink = replies;
    link.StartWorker();
    double floorMs = 0;
    double wallMs = 0;
    double batches = 0;
    for (auto _ : state) {
        replies->Exchange(link, CmdEraseRange, 10000);
        size_t from = device.Commands().size();
        auto start = std::chrono::steady_clock::now();
        replies->Exchange(link, CmdProgramFlash, 5000);
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        state.SetIterationTime(ms / 1000);
        uint64_t count = 0;
        floorMs += double(BusFloorMs(device, from, count));
        batches += double(count);
        wallMs += ms;
    }
    link.StopWorker();
    double n = double(state.iterations());
    state.counters["batches"] = batches / n;
    state.counters["batches_per_s"] = batches / (wallMs / 1000);
    if (timing.usbReportMs > 0) {
        state.counters["bus_floor_ms"] = floorMs / n;
        state.counters["wall_over_floor"] = wallMs / floorMs;
        // The pacing itself is made of 1 ms sleeps, which overshoot on a busy machine; this is
        // the floor with the sleeps as long as they really are here.
        double sleepMs = MeasuredSleepMs(clock);
        state.counters["sleep_1ms_takes_ms"] = sleepMs;
        state.counters["wall_over_paced_floor"] = wallMs / (floorMs * sleepMs);
    }
}

void BM_FirmwareAtUsbSpeed(benchmark::State& state) {
    ProgramFirmware(state, SimTiming{.usbReportMs = 1});
}
BENCHMARK(BM_FirmwareAtUsbSpeed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_FirmwareAllTimesZero(benchmark::State& state) {
    ProgramFirmware(state, SimTiming{});
}
BENCHMARK(BM_FirmwareAllTimesZero)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace hexlift
