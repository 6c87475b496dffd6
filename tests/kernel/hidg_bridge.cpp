#include "tests/kernel/hidg_bridge.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace hexlift::kernel_test {

namespace {

// How often a waiting direction looks whether it should stop.
constexpr int kLookMs = 20;
// The node comes with the binding, from devtmpfs; this bounds the wait for it.
constexpr int kNodeWaitMs = 3000;

bool WaitFor(int fd, short events) {
    pollfd watched{fd, events, 0};
    return poll(&watched, 1, kLookMs) > 0 && (watched.revents & events) != 0;
}

}  // namespace

HidgBridge::HidgBridge(SimDevice& device, const std::string& node, uint64_t instance)
    : device(device), instance(instance) {
    // Non-blocking: a direction that waits for the host must still see the stop.
    for (int waited = 0; waited < kNodeWaitMs; waited += kLookMs) {
        fd = open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
    }
    if (fd < 0) return;
    out = std::thread([this] { CarryOut(); });
    in = std::thread([this] { CarryIn(); });
}

HidgBridge::~HidgBridge() {
    stop = true;
    if (out.joinable()) out.join();
    if (in.joinable()) in.join();
    if (fd >= 0) close(fd);
}

void HidgBridge::CarryOut() {
    while (!stop) {
        if (!WaitFor(fd, POLLIN)) continue;
        uint8_t data[64];
        const ssize_t got = read(fd, data, sizeof data);
        if (got <= 0) continue;
        if (got < static_cast<ssize_t>(sizeof data)) ++shortReports;
        // The device sees the report as a host program writes it: a report id of 0, then the
        // report. The function has no report ids, so the kernel delivered the report alone.
        uint8_t report[65] = {};
        std::memcpy(report + 1, data, static_cast<size_t>(got));
        device.HostWrite(instance, report);
    }
}

void HidgBridge::CarryIn() {
    while (!stop) {
        uint8_t data[64];
        const int got = device.HostRead(instance, data, kLookMs);
        if (got < 0) {
            // This enumeration is over; the owner unbinds and ends the bridge.
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
            continue;
        }
        if (got == 0) continue;
        // The endpoint holds one report at a time; the next waits until the host has taken it.
        while (!stop) {
            if (!WaitFor(fd, POLLOUT)) continue;
            if (write(fd, data, sizeof data) == static_cast<ssize_t>(sizeof data)) break;
        }
    }
}

}  // namespace hexlift::kernel_test
