#pragma once
// A scripted HID backend for the link's tests: one bootloader interface; every frame the host
// writes is decoded and handed to `respond`, which may queue reply frames (at once, or later from
// a scheduler event); reads wait on a clock signal for a queued report. Apart from the optional
// record of sent frames it allocates nothing once built, so it also serves the allocation test.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

#include "link/bootloader_link.h"
#include "link/frame_codec.h"
#include "link/hid_device.h"
#include "link/message_frame.h"
#include "platform/clock.h"
#include "platform/hid_backend.h"

namespace hexlift::test {

class FakeHid final : public HidBackend {
  public:
    struct Sent {
        uint32_t at;                   // tick count when the frame's last report was written
        std::vector<uint8_t> message;  // code and payload, CRC excluded
    };

    explicit FakeHid(Clock& clock) : clock(clock), arrived(clock.MakeSignal()) {}

    // Called on the writing thread for each complete, CRC-correct frame the host wrote.
    std::function<void(const uint8_t* message, size_t count)> respond;
    bool recordSent = true;
    // Each read that finds nothing waits this long instead of the time-out the caller asked for
    // (0: as asked); lets a test make the worker overrun its stop grace.
    uint32_t readWaitOverride = 0;

    std::vector<HidInterface> Enumerate() override {
        return {{"/dev/fake-hidraw0", kBootloaderVendorId, kBootloaderProductId}};
    }
    HidOpenResult Open(const std::string&, std::unique_ptr<HidHandle>& handle) override {
        std::lock_guard lock(mutex);
        ++openHandles;
        handle = std::make_unique<HidHandle>();
        return HidOpenResult::Opened;
    }
    void Close(std::unique_ptr<HidHandle>) override {
        std::lock_guard lock(mutex);
        --openHandles;
    }
    void SetRemovalReceiver(std::function<void(const std::string&)>) override {}

    bool Write(HidHandle&, const uint8_t (&report)[65]) override {
        const uint8_t* message = nullptr;
        size_t count = 0;
        {
            std::lock_guard lock(mutex);
            ++reportsWritten;
            decoder.DecodeBytes(report + 1, 64);
            if (!decoder.rxComplete) return true;
            decoder.rxComplete = false;
            message = decoder.rxFrame;
            count = decoder.rxLength - 2;
            if (recordSent)
                sent.push_back({clock.TickCount(), std::vector<uint8_t>(message, message + count)});
        }
        // decoder is touched by the writing thread only, so the message stays put during the call.
        if (respond) respond(message, count);
        return true;
    }

    int Read(HidHandle&, uint8_t (&data)[64], uint32_t timeoutMs) override {
        ++reads;
        if (TakeReport(data)) return 64;
        arrived->Wait(readWaitOverride ? readWaitOverride : timeoutMs);
        return TakeReport(data) ? 64 : 0;
    }

    // A device that answers each program batch at once and keeps no record of what it was sent,
    // so that a long transfer costs the test nothing per frame: its reply is framed once, and the
    // worker's allocations are the link's alone.
    void AnswerProgramBatches() {
        recordSent = false;
        const std::vector<uint8_t> reply = MessageFrame(CmdProgramFlash, {});
        respond = [this, reply](const uint8_t* message, size_t) {
            if (message[0] == CmdProgramFlash) QueueBytes(reply.data(), reply.size());
        };
    }

    // Queues the frame of code + payload, as the device would send it (64-byte reports, padded).
    void Reply(uint8_t code, std::initializer_list<uint8_t> payload = {}) {
        const std::vector<uint8_t> frame = MessageFrame(code, payload);
        QueueBytes(frame.data(), frame.size());
    }
    // Queues raw bytes as input reports (64 each, the last padded with 0xFF).
    void QueueBytes(const uint8_t* bytes, size_t count) {
        {
            std::lock_guard lock(mutex);
            for (size_t at = 0; at < count && queued < ring.size(); at += 64) {
                std::array<uint8_t, 64>& report = ring[(head + queued++) % ring.size()];
                report.fill(0xFF);
                for (size_t i = 0; i < 64 && at + i < count; ++i) report[i] = bytes[at + i];
            }
        }
        arrived->Notify();
    }

    std::vector<Sent> SentFrames() {
        std::lock_guard lock(mutex);
        return sent;
    }
    size_t SentCount() {
        std::lock_guard lock(mutex);
        return sent.size();
    }
    uint64_t ReportsWritten() {
        std::lock_guard lock(mutex);
        return reportsWritten;
    }
    std::atomic<uint64_t> reads{0};

  private:
    bool TakeReport(uint8_t (&data)[64]) {
        std::lock_guard lock(mutex);
        if (queued == 0) return false;
        std::copy(ring[head].begin(), ring[head].end(), data);
        head = (head + 1) % ring.size();
        --queued;
        return true;
    }

    Clock& clock;
    std::unique_ptr<Signal> arrived;
    std::mutex mutex;
    int openHandles = 0;
    FrameDecoder decoder;
    std::vector<Sent> sent;
    uint64_t reportsWritten = 0;
    std::array<std::array<uint8_t, 64>, 64> ring{};
    size_t head = 0;
    size_t queued = 0;
};

}  // namespace hexlift::test
