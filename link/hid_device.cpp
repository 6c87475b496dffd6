#include "link/hid_device.h"

#include <cstring>

#include "platform/same_letters.h"

namespace hexlift {

HidDevice::HidDevice(std::shared_ptr<HidBackend> backend) : backend(std::move(backend)) {}

HidDevice::~HidDevice() {
    CloseDevice();
}

bool HidDevice::OpenDevice(DeviceRemovalReceiver window) {
    connected = false;
    accessDenied = false;
    int matching = 0;
    int denied = 0;
    for (const HidInterface& candidate : backend->Enumerate()) {
        if (candidate.vendorId != kBootloaderVendorId ||
            candidate.productId != kBootloaderProductId)
            continue;
        // devicePath holds 499 characters; a longer path could never be recognised again in a
        // removal notice, so such an interface counts as not matching.
        if (candidate.path.size() >= sizeof devicePath) continue;
        ++matching;
        // Windows opens the interface twice (a synchronous handle for writing, an overlapped one
        // for reading); a backend handle stands for one open interface that serves both.
        std::unique_ptr<HidHandle> handle;
        HidOpenResult result = backend->Open(candidate.path, handle);
        if (result == HidOpenResult::AccessDenied) ++denied;
        if (result != HidOpenResult::Opened) continue;
        port = std::make_shared<HidPort>(backend, std::move(handle));
        connected = true;
        std::memcpy(devicePath, candidate.path.c_str(), candidate.path.size() + 1);
        backend->SetRemovalReceiver(std::move(window));
        return true;
    }
    accessDenied = matching > 0 && denied == matching;
    return false;
}

void HidDevice::CloseDevice() {
    if (!connected) return;
    port->Close();
    port.reset();
    connected = false;
    backend->SetRemovalReceiver({});
}

bool HidDevice::MatchesDevicePath(std::string_view path) const {
    return SameLetters(path, devicePath);
}

}  // namespace hexlift
