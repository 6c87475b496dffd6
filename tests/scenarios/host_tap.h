#pragma once
// The host's end of the cable as a test sees it: passes everything on to the backend underneath
// and keeps each frame the host wrote, decoded, with the virtual time of its write. What the host
// sent is known even while the device is gone and nothing reaches it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "link/frame_codec.h"
#include "platform/clock.h"
#include "platform/hid_backend.h"

namespace hexlift::scenario {

struct HostFrame {
    uint32_t time;                 // ms, when the report that completed the frame was written
    std::vector<uint8_t> message;  // the command code and its payload, CRC excluded
};

class HostTap final : public HidBackend {
  public:
    HostTap(HidBackend& inner, Clock& clock) : inner(inner), clock(clock) {}

    std::vector<HidInterface> Enumerate() override { return inner.Enumerate(); }
    HidOpenResult Open(const std::string& path, std::unique_ptr<HidHandle>& handle) override;
    void Close(std::unique_ptr<HidHandle> handle) override { inner.Close(std::move(handle)); }
    bool Write(HidHandle& handle, const uint8_t (&report)[65]) override;
    int Read(HidHandle& handle, uint8_t (&data)[64], uint32_t timeoutMs) override {
        return inner.Read(handle, data, timeoutMs);
    }
    void SetRemovalReceiver(std::function<void(const std::string& path)> receiver) override {
        inner.SetRemovalReceiver(std::move(receiver));
    }

    std::vector<HostFrame> Frames();
    // Frames of this command code written at or after the time given.
    int Count(uint8_t code, uint32_t since = 0);

  private:
    HidBackend& inner;
    Clock& clock;
    std::mutex mutex;
    FrameDecoder decoder;
    std::vector<HostFrame> frames;
};

}  // namespace hexlift::scenario
