#pragma once
// Stands for the session's event sink in the link's tests: records each event with the tick count
// at which the worker posted it, and the frames it reported.
#include <cstdint>
#include <mutex>
#include <ostream>
#include <vector>

#include "link/bootloader_link.h"
#include "platform/clock.h"

namespace hexlift::test {

// The link's two events, by the window messages that they stand for.
enum BootMessage : uint32_t {
    kBootReply = 0x0400 + 1,    // WM_BOOT_REPLY, WM_USER + 1
    kBootTimeout = 0x0400 + 2,  // WM_BOOT_TIMEOUT, WM_USER + 2
};

struct BootEvent {
    uint32_t message;  // kBootReply or kBootTimeout
    uint8_t command;
    std::vector<uint8_t> payload;
    uint32_t at;
    bool operator==(const BootEvent& other) const {
        return message == other.message && command == other.command && payload == other.payload;
    }
    friend void PrintTo(const BootEvent& event, std::ostream* out) {
        *out << (event.message == kBootReply ? "reply " : "timeout ") << int(event.command) << " ["
             << event.payload.size() << " bytes] @" << event.at;
    }
};

class RecordingSink final : public BootEventSink {
  public:
    explicit RecordingSink(Clock& clock) : clock(clock) {}

    void PostBootReply(uint8_t command, const uint8_t* payload, uint16_t count) override {
        std::lock_guard lock(mutex);
        events.push_back({kBootReply, command, std::vector<uint8_t>(payload, payload + count),
                          clock.TickCount()});
    }
    void PostBootTimeout(uint8_t command) override {
        std::lock_guard lock(mutex);
        events.push_back({kBootTimeout, command, {}, clock.TickCount()});
    }
    void PostFrame(FrameDirection direction, uint32_t time, const uint8_t* message,
                   uint16_t count) override {
        std::lock_guard lock(mutex);
        frames.push_back({direction, time, std::vector<uint8_t>(message, message + count)});
    }
    std::vector<BootEvent> Events() {
        std::lock_guard lock(mutex);
        return events;
    }
    struct Frame {
        FrameDirection direction;
        uint32_t time;
        std::vector<uint8_t> message;
    };
    std::vector<Frame> Frames() {
        std::lock_guard lock(mutex);
        return frames;
    }

  private:
    Clock& clock;
    std::mutex mutex;
    std::vector<BootEvent> events;
    std::vector<Frame> frames;
};

inline BootEvent Reply(uint8_t command, std::vector<uint8_t> payload = {}) {
    return {kBootReply, command, std::move(payload), 0};
}
inline BootEvent Timeout(uint8_t command) {
    return {kBootTimeout, command, {}, 0};
}

}  // namespace hexlift::test
