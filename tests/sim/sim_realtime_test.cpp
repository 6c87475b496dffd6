// The simulator in real time: a real worker thread exchanges commands with it while another
// thread pulls the cable (run under ThreadSanitizer in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "link/frame_codec.h"
#include "link/hid_device.h"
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

    std::atomic<int> replies{0};
    std::thread worker([&] {
        uint8_t message[3] = {1};
        uint8_t frame[kFrameBufferSize];
        uint16_t length = 0;
        EncodeFrame(message, 1, frame, length);
        FrameDecoder decoder;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (removals == 0 && std::chrono::steady_clock::now() < until) {
            port->WriteReports(frame, length);
            uint8_t chunk[64];
            decoder.DecodeBytes(chunk, port->ReadReport(chunk));
            if (!decoder.rxComplete) continue;
            ++replies;
            decoder.rxComplete = 0;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int beforeUnplug = replies;
    device.Unplug();
    worker.join();

    // A read that waited out its 100 ms instead of waking for the reply would allow one or two.
    EXPECT_GE(beforeUnplug, 10);
    EXPECT_EQ(removals, 1);
    EXPECT_GE(device.Commands().size(), static_cast<size_t>(beforeUnplug));
}

}  // namespace
}  // namespace hexlift
