/*
 * Write feeds each outgoing report to a frame decoder before handing it to the inner backend, and
 * Frames and Count read the resulting list under the same mutex, so a test can look while another
 * thread writes.
 */
#include "tests/scenarios/host_tap.h"

namespace hexlift::scenario {

HidOpenResult HostTap::Open(const std::string& path, std::unique_ptr<HidHandle>& handle) {
    {
        // A frame cut off by the previous connection does not run into the next one.
        std::lock_guard lock(mutex);
        decoder = FrameDecoder{};
    }
    return inner.Open(path, handle);
}

bool HostTap::Write(HidHandle& handle, const uint8_t (&report)[65]) {
    {
        std::lock_guard lock(mutex);
        // Byte 0 is the HID report ID, so the frame data starts at byte 1.
        decoder.DecodeBytes(report + 1, 64);
        if (decoder.rxComplete) {
            decoder.rxComplete = false;
            frames.push_back(HostFrame{
                clock.TickCount(),
                std::vector<uint8_t>(decoder.rxFrame, decoder.rxFrame + decoder.rxLength - 2)});
        }
    }
    // Forwarded after the lock is released, so a slow write does not hold up Frames or Count.
    return inner.Write(handle, report);
}

std::vector<HostFrame> HostTap::Frames() {
    std::lock_guard lock(mutex);
    return frames;
}

int HostTap::Count(uint8_t code, uint32_t since) {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const HostFrame& frame : frames)
        n += !frame.message.empty() && frame.message[0] == code && frame.time >= since;
    return n;
}

}  // namespace hexlift::scenario
