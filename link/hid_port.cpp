/*
 * Lends the open handle to one report transfer at a time: BeginCall and EndCall bracket each
 * backend read or write, so the mutex covers the flag changes but not the transfer. Close
 * therefore need not wait for a stalled device; if a call is under way, EndCall does the closing.
 */
#include "link/hid_port.h"

#include <algorithm>
#include <cstring>

namespace hexlift {

namespace {

constexpr int kReportBytes = 64;

}  // namespace

HidPort::HidPort(std::shared_ptr<HidBackend> backend, std::unique_ptr<HidHandle> handle)
    : backend(std::move(backend)), handle(std::move(handle)) {}

HidPort::~HidPort() {
    Close();
}

// A count of 100 gives two reports: 64 bytes, then 36 followed by 28 bytes of 0xFF.
bool HidPort::WriteReports(const uint8_t* bytes, int count) {
    uint8_t report[1 + kReportBytes];
    for (int offset = 0; offset < count; offset += kReportBytes) {
        int chunk = std::min(kReportBytes, count - offset);
        std::memset(report, 0xFF, sizeof report);
        report[0] = 0x00;
        std::memcpy(report + 1, bytes + offset, chunk);
        // Taken anew for each report, so a Close between two reports ends the frame here.
        HidHandle* open = BeginCall();
        if (open == nullptr) return false;
        bool written = backend->Write(*open, report);
        EndCall();
        if (!written) return false;
    }
    return true;
}

uint16_t HidPort::ReadReport(uint8_t* dest) {
    HidHandle* open = BeginCall();
    if (open == nullptr) return 0;
    uint8_t data[kReportBytes];
    int count = backend->Read(*open, data, kReadTimeoutMs);
    EndCall();
    // Anything but a full report counts as nothing received, and dest stays untouched.
    if (count != kReportBytes) return 0;
    std::memcpy(dest, data, kReportBytes);
    return kReportBytes;
}

void HidPort::Close() {
    std::lock_guard lock(mutex);
    closeWanted = true;
    if (!inCall && handle) backend->Close(std::move(handle));
}

HidHandle* HidPort::BeginCall() {
    std::lock_guard lock(mutex);
    if (closeWanted || !handle) return nullptr;
    inCall = true;
    return handle.get();
}

void HidPort::EndCall() {
    std::lock_guard lock(mutex);
    inCall = false;
    if (closeWanted && handle) backend->Close(std::move(handle));
}

}  // namespace hexlift
