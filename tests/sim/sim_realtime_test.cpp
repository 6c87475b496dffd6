// The simulator in real time: a real worker thread exchanges commands with it while another
// thread pulls the cable (run under ThreadSanitizer in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "link/frame_codec.h"
#include "link/hid_device.h"
#include "link/message_frame.h"
#include "platform/real/real_clock.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_backend.h"

namespace hexlift {
namespace {

TEST(SimRealTime, RepliesWakeTheReaderAndAnUnplugFromAnotherThreadEndsTheExchanges) {
    RealClock clock;
    SimDevice device(clock);
    device.SetTiming(SimTiming{.usbReportMs = 1});
    std::shared_ptr<SimHidBackend> backend = std::make_shared<SimHidBackend>();
    backend->Attach(device);
    HidDevice hid(backend);
    std::atomic<int> removals{0};
    ASSERT_TRUE(hid.OpenDevice([&](const std::string&) { ++removals; }));
    const std::shared_ptr<HidPort> port = hid.Port();

    // Each exchange's time, from its write to its reply. A busy machine stretches some of them,
    // but not the quickest of ten: a read that waited out its 100 ms instead of waking for the
    // reply would make every one that long.
    constexpr int kExchanges = 10;
    std::atomic<int> replies{0};
    std::atomic<int64_t> quickestUs{INT64_MAX};
    std::thread worker([&] {
        const std::vector<uint8_t> frame = MessageFrame(1, {});
        const int length = static_cast<int>(frame.size());
        FrameDecoder decoder;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        auto sent = std::chrono::steady_clock::now();
        port->WriteReports(frame.data(), length);
        while (removals == 0 && std::chrono::steady_clock::now() < until) {
            uint8_t chunk[64];
            decoder.DecodeBytes(chunk, port->ReadReport(chunk));
            if (!decoder.rxComplete) continue;
            auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - sent);
            if (took.count() < quickestUs) quickestUs = took.count();
            ++replies;
            decoder.rxComplete = false;
            sent = std::chrono::steady_clock::now();
            port->WriteReports(frame.data(), length);
        }
    });
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (replies < kExchanges && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int beforeUnplug = replies;
    device.Unplug();
    worker.join();

    EXPECT_GE(beforeUnplug, kExchanges);
    EXPECT_LT(quickestUs.load(), 50'000);
    EXPECT_EQ(removals, 1);
    EXPECT_GE(device.Commands().size(), static_cast<size_t>(beforeUnplug));
}

}  // namespace
}  // namespace hexlift
