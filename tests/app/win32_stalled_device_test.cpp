// The wizard's link over the real Windows HID backend, under Wine, against a device that takes no
// output report: the interface path is a named pipe that nobody ever reads, so every write of
// the link stalls. Rebuilding the connection again and again must cost nothing: each stalled
// write fails after its time-out and lets its worker end, so the process's threads and handles
// stay as they were, and every stop keeps its 1000 ms.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/hexlift_sheet.h"
#include "device/host_timing.h"
#include "pages/control_ids.h"
#include "platform/real/real_clock.h"
#include "platform/real/real_ui_loop.h"
#include "platform/real/thread_runner.h"
#include "platform/recording/recording_host_session.h"
#include "platform/win32/win32_hid_backend.h"
#include "shell/headless/headless_shell.h"
// After the shell's seam: the platform's headers define its wizard-button names as macros.
#include <windows.h>
// tlhelp32.h needs windows.h first
#include <tlhelp32.h>

namespace hexlift {
namespace {

using Steady = std::chrono::steady_clock;

constexpr int kRebuilds = 20;
// The device is opened anew at every rebuild, with two handles each time; a pipe instance that a
// client has left takes no other.
constexpr int kPipeInstances = 2 * (kRebuilds + 8);

long MsSince(Steady::time_point start) {
    return long(
        std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count());
}

int ThreadCount() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    return count;
}

// The handles open in the process, by trying each value a handle can have: Wine answers
// GetProcessHandleCount with 0. It gives out the lowest free value, so the table stays low.
int HandleCount() {
    int count = 0;
    for (uintptr_t value = 4; value < 16384; value += 4) {
        DWORD flags = 0;
        count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != 0;
    }
    return count;
}

// The device end: pipe instances without buffer that are never read, so a write to them never
// completes. All made before anything is counted.
class NeverReadingDevice {
  public:
    NeverReadingDevice() {
        path = "\\\\.\\pipe\\hexlift-stalled-" + std::to_string(GetCurrentProcessId());
        for (HANDLE& end : ends)
            end = CreateNamedPipeA(path.c_str(), PIPE_ACCESS_DUPLEX,
                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT,
                                   PIPE_UNLIMITED_INSTANCES, 0, 0, 0, nullptr);
    }
    ~NeverReadingDevice() {
        for (HANDLE end : ends)
            if (end != INVALID_HANDLE_VALUE) CloseHandle(end);
    }
    bool Made() const {
        return std::none_of(std::begin(ends), std::end(ends),
                            [](HANDLE end) { return end == INVALID_HANDLE_VALUE; });
    }

    std::string path;
    HANDLE ends[kPipeInstances];
};

// The HID class as the Connect page sees it: the one bootloader interface, which is the pipe;
// the rest is the real backend.
class PipeBus final : public HidBackend {
  public:
    explicit PipeBus(std::string path) : path(std::move(path)) {}

    std::vector<HidInterface> Enumerate() override {
        return {{path, kBootloaderVendorId, kBootloaderProductId}};
    }
    HidOpenResult Open(const std::string& interfacePath,
                       std::unique_ptr<HidHandle>& handle) override {
        return real.Open(interfacePath, handle);
    }
    void Close(std::unique_ptr<HidHandle> handle) override { real.Close(std::move(handle)); }
    bool Write(HidHandle& handle, const uint8_t (&report)[65]) override {
        return real.Write(handle, report);
    }
    int Read(HidHandle& handle, uint8_t (&data)[64], uint32_t timeoutMs) override {
        return real.Read(handle, data, timeoutMs);
    }
    void SetRemovalReceiver(std::function<void(const std::string& path)> receiver) override {
        real.SetRemovalReceiver(std::move(receiver));
    }

  private:
    std::string path;
    Win32HidBackend real;
};

// What a new connection does: stop, close, find and open again, start, identify.
void Rebuild(BootloaderLink& link) {
    link.StopWorker();
    link.hid.CloseDevice();
    ASSERT_TRUE(link.hid.OpenDevice([](const std::string&) {}));
    link.StartWorker();
    link.SendCommand(CmdReadBootInfo, kIdentifyAttempts, kIdentifyTimeoutMs);
}

struct Counts {
    int threads;
    int handles;
};

// mingw's thread library makes one event of its own, once, at a moment that depends on how its
// threads' ends meet (measured under Wine: a detached thread that ends may leave it, and it stays
// one however many threads come and go). The warm-up cannot force it, so one handle more than the
// baseline is that event; a rebuild that leaked would leave dozens.
constexpr int kThreadLibraryEvent = 1;

// Settles: a worker left behind by the last stop ends once its write has timed out. The counts
// as they last were, taken before any check can fail: a failing check starts GoogleTest's own
// watcher thread, with handles of its own.
Counts SettledCounts(Counts baseline) {
    Counts now{};
    for (auto start = Steady::now(); MsSince(start) < 5000; Sleep(50)) {
        now = {ThreadCount(), HandleCount()};
        if (now.threads <= baseline.threads &&
            now.handles <= baseline.handles + kThreadLibraryEvent)
            break;
    }
    return now;
}

TEST(StalledDevice, RebuildingTheConnectionCostsNoThreadAndNoHandle) {
    NeverReadingDevice device;
    ASSERT_TRUE(device.Made());
    RealClock clock;
    ThreadRunner runner;
    RealUiLoop loop;
    HeadlessShell shell(loop);
    RecordingHostSession host;
    CHexliftSheet sheet({std::make_shared<PipeBus>(device.path), clock, runner, shell, host});
    shell.Start();
    ASSERT_TRUE(shell.PressNext());
    ASSERT_TRUE(shell.Click(ids::information::kConfirmCheck));
    ASSERT_TRUE(shell.PressNext());  // the Connect page opens the pipe and starts the worker
    ASSERT_EQ(shell.CurrentPage(), &sheet.connectPage);
    ASSERT_TRUE(sheet.link.hid.Connected());

    // One rebuild first, so that what is made once (the notification window, its class) is
    // counted in. From here on the user-interface thread does nothing but the rebuilds: the
    // session's own timers would rebuild in between as well.
    Rebuild(sheet.link);
    Sleep(1500);
    const int threads = ThreadCount();
    const int handles = HandleCount();
    ASSERT_GT(threads, 0);
    ASSERT_GT(handles, 0);

    int mostThreads = threads;
    long longest = 0;
    for (int rebuild = 0; rebuild < kRebuilds; ++rebuild) {
        auto start = Steady::now();
        Rebuild(sheet.link);
        longest = std::max(longest, MsSince(start));
        ASSERT_TRUE(sheet.link.hid.Connected());
        Sleep(100);  // the new worker's first write is under way and stalls
        mostThreads = std::max(mostThreads, ThreadCount());
    }
    const Counts settled = SettledCounts({threads, handles});
    std::printf(
        "[ %d rebuilds ] threads %d -> %d (at most %d), handles %d -> %d, longest "
        "rebuild %ld ms\n",
        kRebuilds, threads, settled.threads, mostThreads, handles, settled.handles, longest);
    EXPECT_EQ(settled.threads, threads);
    EXPECT_LE(settled.handles, handles + kThreadLibraryEvent);
    // At most the worker of the stop before is still finishing its write.
    EXPECT_LE(mostThreads, threads + 1);
    // The stop's grace and what the rebuild does besides (opening the pipe, a thread).
    EXPECT_LE(longest, 1000 + 300);
}

}  // namespace
}  // namespace hexlift
