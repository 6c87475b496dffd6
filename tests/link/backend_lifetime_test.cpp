// A worker that a stop had to leave behind in a stalled write comes out of it after the link, the
// device and the program's own hold on the backend are gone. Its last calls (the write's return,
// then the close of its handle as that call ends) must still find the backend, and the backend
// must go only after them. Real threads in real time (label realtime: under ThreadSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/bootloader_link.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"

namespace hexlift::test {
namespace {

using Ms = std::chrono::milliseconds;

// What happened, in order, kept apart from the backend so that it can be read after the backend
// is gone; it also holds the stalled write until the test lets it go.
class Journal {
  public:
    void Note(const std::string& event) {
        std::lock_guard lock(mutex);
        events.push_back(event);
        changed.notify_all();
    }
    bool WaitFor(const std::string& event) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, Ms(10000), [&] { return Has(event); });
    }
    void Stall() {
        std::unique_lock lock(mutex);
        events.push_back("write stalls");
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    }
    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    std::vector<std::string> Events() {
        std::lock_guard lock(mutex);
        return events;
    }

  private:
    bool Has(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    bool released = false;
};

// One bootloader interface whose first write stalls until released and then fails.
class StallingBackend final : public HidBackend {
  public:
    explicit StallingBackend(std::shared_ptr<Journal> journal) : journal(std::move(journal)) {}
    ~StallingBackend() override { journal->Note("backend destroyed"); }

    std::vector<HidInterface> Enumerate() override {
        return {{"/dev/stalling-hidraw0", kBootloaderVendorId, kBootloaderProductId}};
    }
    HidOpenResult Open(const std::string&, std::unique_ptr<HidHandle>& handle) override {
        handle = std::make_unique<HidHandle>();
        return HidOpenResult::Opened;
    }
    void Close(std::unique_ptr<HidHandle>) override { journal->Note("handle closed"); }
    bool Write(HidHandle&, const uint8_t (&)[65]) override {
        // A copy: the journal must outlive this call even if the backend did not.
        std::shared_ptr<Journal> keep = journal;
        keep->Stall();
        keep->Note("write returns");
        return false;
    }
    int Read(HidHandle&, uint8_t (&)[64], uint32_t timeoutMs) override {
        std::this_thread::sleep_for(Ms(timeoutMs));
        return 0;
    }
    void SetRemovalReceiver(std::function<void(const std::string&)>) override {}

  private:
    std::shared_ptr<Journal> journal;
};

TEST(BackendLifetime, AWorkerLeftBehindFindsTheBackendUntilItsLastCallEnds) {
    auto journal = std::make_shared<Journal>();
    RealClock clock;
    ThreadRunner runner;
    {
        auto backend = std::make_shared<StallingBackend>(journal);
        BootloaderLink link(backend, clock, runner);
        ASSERT_TRUE(link.hid.OpenDevice({}));
        link.StartWorker();
        ASSERT_TRUE(link.SendCommand(CmdReadBootInfo, 1, 5000));
        ASSERT_TRUE(journal->WaitFor("write stalls"));
        link.StopWorker();  // leaves the worker behind in its write
        link.hid.CloseDevice();
    }
    journal->Note("link and program gone");
    journal->Release();
    ASSERT_TRUE(journal->WaitFor("backend destroyed"));
    const std::vector<std::string> expected = {"write stalls", "link and program gone",
                                               "write returns", "handle closed",
                                               "backend destroyed"};
    EXPECT_EQ(journal->Events(), expected);
}

}  // namespace
}  // namespace hexlift::test
