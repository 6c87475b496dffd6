// The worker's passes allocate nothing: a counting global operator new watches the steady state
// of a program transfer (its own test program, so that the counter sees nothing else).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "link/bootloader_link.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "tests/link/connected_link.h"
#include "tests/link/fake_hid.h"

namespace {
std::atomic<uint64_t> allocations{0};
}

// GCC takes the malloc/free pairing below for a mismatch once these are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace hexlift::test {
namespace {

// Notes the end of the transfer without allocating.
class NullSink final : public BootEventSink {
  public:
    void PostBootReply(uint8_t command, const uint8_t*, uint16_t) override {
        if (command == CmdProgramFlash) finished = true;
    }
    void PostBootTimeout(uint8_t) override { failed = true; }
    std::atomic<bool> finished{false};
    std::atomic<bool> failed{false};
};

TEST(LinkAllocation, NoHeapAllocationPerPassOrFrame) {
    RealClock clock;
    ThreadRunner runner;
    auto fake = std::make_shared<FakeHid>(clock);
    FakeHid& device = *fake;
    device.AnswerProgramBatches();
    auto sink = std::make_shared<NullSink>();
    BootloaderLink link(fake, clock, runner);
    link.SetCurrentImage(link.FirmwareImage());
    ASSERT_TRUE(Connect(link, sink));
    ASSERT_TRUE(link.SendCommand(CmdProgramFlash, 2, 5000));

    auto progressAt = [&](int32_t records) {
        int32_t done = 0, total = 0;
        uint32_t start = clock.TickCount();
        while (clock.TickCount() - start < 10000) {
            link.GetProgress(done, total);
            if (done >= records) return true;
            clock.Sleep(1);
        }
        return false;
    };
    ASSERT_TRUE(progressAt(330));
    uint64_t before = allocations.load();
    ASSERT_GT(before, 0u);  // the counter does see allocations (building the link makes some)
    uint64_t readsBefore = device.reads.load();
    ASSERT_TRUE(progressAt(3300));
    uint64_t during = allocations.load() - before;
    uint64_t passes = device.reads.load() - readsBefore;
    EXPECT_EQ(during, 0u) << "over " << passes << " passes";
    // The window holds some 270 batches, each a pass of its own; on a loaded machine the
    // sampling of the progress lags by a few dozen, which must not fail the test.
    EXPECT_GT(passes, 100u);
    uint32_t start = clock.TickCount();
    while (!sink->finished && clock.TickCount() - start < 10000) clock.Sleep(1);
    EXPECT_TRUE(sink->finished);
    EXPECT_FALSE(sink->failed);
    link.StopWorker();
}

}  // namespace
}  // namespace hexlift::test
