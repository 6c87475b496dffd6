// Host cost of a program batch: the worker reads the device's reply, dispatches it, builds and
// encodes the next eleven records and writes them, against a device that answers at once and a
// clock whose 1 ms sleep returns at once. Timed as the process's CPU time (the waiting thread uses
// none), so that other load on the machine does not count. The figure per batch includes the
// scripted device's own decoding of each frame, so it is an upper bound for the link's part.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <mutex>

#include "link/bootloader_link.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "tests/link/fake_hid.h"

namespace hexlift {
namespace {

class NoSleepClock final : public Clock {
  public:
    uint32_t TickCount() override { return real.TickCount(); }
    void Sleep(uint32_t) override { std::this_thread::yield(); }
    std::unique_ptr<Signal> MakeSignal() override { return real.MakeSignal(); }

  private:
    RealClock real;
};

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

class TransferEnd final : public BootEventSink {
  public:
    void PostBootReply(uint8_t command, const uint8_t*, uint16_t) override {
        if (command != CmdProgramFlash) return;
        std::lock_guard lock(mutex);
        ended = true;
        wake.notify_all();
    }
    void PostBootTimeout(uint8_t) override {}
    void Wait() {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return ended; });
        ended = false;
    }

  private:
    std::mutex mutex;
    std::condition_variable wake;
    bool ended = false;
};

void BM_ProgramBatch(benchmark::State& state) {
    NoSleepClock clock;
    ThreadRunner runner;
    auto fake = std::make_shared<test::FakeHid>(clock);
    test::FakeHid& device = *fake;
    device.recordSent = false;
    std::atomic<uint64_t> batches{0};
    device.respond = [&device, &batches](const uint8_t* message, size_t) {
        if (message[0] != CmdProgramFlash) return;
        ++batches;
        device.Reply(CmdProgramFlash);
    };
    auto end = std::make_shared<TransferEnd>();
    BootloaderLink link(fake, clock, runner);
    link.SetCurrentImage(link.FirmwareImage());
    link.hid.OpenDevice({});
    link.eventSink = end;
    link.StartWorker();
    for (auto _ : state) {
        double start = ProcessCpuSeconds();
        link.SendCommand(CmdProgramFlash, 2, 5000);
        end->Wait();
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
    state.counters["s_per_batch"] = benchmark::Counter(
        double(batches), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
    state.counters["batches_per_s"] =
        benchmark::Counter(double(batches), benchmark::Counter::kIsRate);
    link.StopWorker();
}
BENCHMARK(BM_ProgramBatch)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace hexlift
