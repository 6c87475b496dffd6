#include "link/hid_device.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace hexlift {

namespace {

constexpr int kReportBytes = 64;
constexpr uint32_t kReadTimeoutMs = 100;

}  // namespace

HidDevice::HidDevice(HidBackend& backend) : backend(backend) {}

HidDevice::~HidDevice() {
    CloseDevice();
}

bool HidDevice::OpenDevice(DeviceRemovalReceiver window) {
    connected = 0;
    accessDenied = false;
    int matching = 0;
    int denied = 0;
    for (const HidInterface& candidate : backend.Enumerate()) {
        if (candidate.vendorId != kBootloaderVendorId ||
            candidate.productId != kBootloaderProductId)
            continue;
        // devicePath holds 499 characters; a longer path could never be recognised again in a
        // removal notice, so such an interface counts as not matching.
        if (candidate.path.size() >= sizeof devicePath) continue;
        ++matching;
        // Windows opens the interface twice (a synchronous handle for writing, an overlapped one
        // for reading); the backend keeps one open device that serves both directions.
        HidOpenResult result = backend.Open(candidate.path);
        if (result == HidOpenResult::AccessDenied) ++denied;
        if (result != HidOpenResult::Opened) continue;
        connected = 1;
        std::memcpy(devicePath, candidate.path.c_str(), candidate.path.size() + 1);
        backend.SetRemovalReceiver(std::move(window));
        return true;
    }
    accessDenied = matching > 0 && denied == matching;
    return false;
}

void HidDevice::CloseDevice() {
    if (connected == 0) return;
    backend.Close();
    connected = 0;
    backend.SetRemovalReceiver({});
}

void HidDevice::WriteReports(const uint8_t* bytes, int count) {
    if (connected == 0 || count <= 0) return;
    uint8_t report[1 + kReportBytes];
    for (int offset = 0; offset < count; offset += kReportBytes) {
        int chunk = std::min(kReportBytes, count - offset);
        std::memset(report, 0xFF, sizeof report);
        report[0] = 0x00;
        std::memcpy(report + 1, bytes + offset, chunk);
        // Lost reports are the link's business: it retransmits the whole frame at its deadline.
        backend.Write(report);
    }
}

uint16_t HidDevice::ReadReport(uint8_t* dest) {
    if (connected == 0) return 0;
    uint8_t data[kReportBytes];
    if (backend.Read(data, kReadTimeoutMs) != kReportBytes) return 0;
    std::memcpy(dest, data, kReportBytes);
    return kReportBytes;
}

bool HidDevice::MatchesDevicePath(std::string_view path) const {
    std::string_view stored(devicePath);
    return path.size() == stored.size() &&
           std::equal(path.begin(), path.end(), stored.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace hexlift
