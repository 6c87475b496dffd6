#pragma once
// The link against the device simulator: one image erased, programmed and verified through the
// link's commands alone, as one phase of an upgrade does it. Works on either time seam.
#include <functional>
#include <vector>

#include "link/bootloader_link.h"
#include "sim/sim_device.h"
#include "tests/link/recording_sink.h"

namespace hexlift::test {

// waitFor(done, maxMs) runs the user-interface timeline until done() or maxMs have passed.
using WaitFor = std::function<bool(const std::function<bool()>& done, uint32_t maxMs)>;

// Sends command and waits for its reply event; a time-out event ends the wait with false.
inline bool Exchange(BootloaderLink& link, RecordingSink& sink, const WaitFor& waitFor,
                     uint8_t command, uint16_t attempts, uint16_t timeoutMs, BootEvent* reply) {
    size_t seen = sink.Events().size();
    if (!link.SendCommand(command, attempts, timeoutMs)) return false;
    bool found = false;
    bool timedOut = false;
    waitFor(
        [&] {
            auto events = sink.Events();
            for (; seen < events.size(); ++seen) {
                if (events[seen].message == kBootTimeout && events[seen].command == command)
                    timedOut = true;
                if (events[seen].message == kBootReply && events[seen].command == command) {
                    if (reply) *reply = events[seen];
                    found = true;
                }
            }
            return found || timedOut;
        },
        60000);
    return found;
}

// Erase the application area, stream the image, and ask for its CRC; true when the device's CRC
// is the image's.
inline bool WriteImage(BootloaderLink& link, RecordingSink& sink, const WaitFor& waitFor,
                       HexImage& image) {
    link.SetCurrentImage(image);
    link.eraseStart = kEraseStart;
    link.eraseEnd = kEraseEnd;
    BootEvent crc;
    return Exchange(link, sink, waitFor, CmdEraseRange, 2, 10000, nullptr) &&
           Exchange(link, sink, waitFor, CmdProgramFlash, 2, 5000, nullptr) &&
           Exchange(link, sink, waitFor, CmdReadCrc, 2, 5000, &crc) && crc.payload.size() == 2 &&
           uint16_t(crc.payload[0] | crc.payload[1] << 8) == image.crc;
}

// The conduct issues the device noted, by kind.
inline std::vector<ConductIssue> Issues(SimDevice& device) {
    std::vector<ConductIssue> issues;
    for (const ConductRecord& record : device.Conduct()) issues.push_back(record.issue);
    return issues;
}

}  // namespace hexlift::test
