/*
 * Serves the HID interface from a list of simulated devices and foreign interfaces. Open ties a
 * handle to the device instance present at that moment, and Write and Read pass that instance back
 * to the device. A failed call, or an enumeration without that instance, leads to AnnounceRemoval.
 * The mutex guards the list, the last handle and the receiver, and is released before any device
 * or the receiver is called.
 */
#include "sim/sim_hid_backend.h"

#include <algorithm>

namespace hexlift {

void SimHidBackend::Attach(SimDevice& device) {
    std::lock_guard lock(mutex);
    entries.push_back(Entry{&device, {}});
}

void SimHidBackend::AddForeignInterface(const HidInterface& foreign) {
    std::lock_guard lock(mutex);
    entries.push_back(Entry{nullptr, foreign});
}

// A snapshot, so that Enumerate and Open can call into the devices without holding the mutex.
std::vector<SimHidBackend::Entry> SimHidBackend::EntriesCopy() {
    std::lock_guard lock(mutex);
    return entries;
}

std::vector<HidInterface> SimHidBackend::Enumerate() {
    std::vector<HidInterface> found;
    SimDevice* lastDevice = nullptr;
    uint64_t lastInstance = 0;
    {
        // The values are copied rather than the pointer, since Close may end the handle once the
        // mutex is released.
        std::lock_guard lock(mutex);
        if (last != nullptr) {
            lastDevice = last->device;
            lastInstance = last->instance;
        }
    }
    bool lastListed = false;
    for (const Entry& entry : EntriesCopy()) {
        if (entry.device == nullptr) {
            found.push_back(entry.foreign);
            continue;
        }
        std::optional<SimPresence> presence = entry.device->Presence();
        if (!presence) continue;
        found.push_back(HidInterface{presence->path, presence->vendorId, presence->productId});
        // A device that came back with a new instance does not count: the open handle belongs to
        // the earlier one.
        if (entry.device == lastDevice && presence->instance == lastInstance) lastListed = true;
    }
    if (lastDevice != nullptr && !lastListed) AnnounceRemoval(nullptr);
    return found;
}

HidOpenResult SimHidBackend::Open(const std::string& path, std::unique_ptr<HidHandle>& handle) {
    for (const Entry& entry : EntriesCopy()) {
        if (entry.device == nullptr) {
            if (entry.foreign.path == path) return HidOpenResult::AccessDenied;
            continue;
        }
        std::optional<SimPresence> presence = entry.device->Presence();
        if (!presence || presence->path != path) continue;
        if (presence->accessDenied) return HidOpenResult::AccessDenied;
        auto opened = std::make_unique<Handle>(entry.device, presence->instance, path);
        std::lock_guard lock(mutex);
        last = opened.get();
        handle = std::move(opened);
        return HidOpenResult::Opened;
    }
    return HidOpenResult::NotFound;
}

void SimHidBackend::Close(std::unique_ptr<HidHandle> handle) {
    std::lock_guard lock(mutex);
    // Cleared before the parameter destroys the handle on return, so last does not dangle.
    if (last == handle.get()) last = nullptr;
}

bool SimHidBackend::Write(HidHandle& handle, const uint8_t (&report)[65]) {
    auto& open = static_cast<Handle&>(handle);
    if (open.device->HostWrite(open.instance, report)) return true;
    AnnounceRemoval(&open);
    return false;
}

int SimHidBackend::Read(HidHandle& handle, uint8_t (&data)[64], uint32_t timeoutMs) {
    auto& open = static_cast<Handle&>(handle);
    int count = open.device->HostRead(open.instance, data, timeoutMs);
    if (count < 0) AnnounceRemoval(&open);
    return count;
}

void SimHidBackend::SetRemovalReceiver(std::function<void(const std::string& path)> receiver) {
    std::lock_guard lock(mutex);
    removalReceiver = std::move(receiver);
}

void SimHidBackend::AnnounceRemoval(const Handle* failed) {
    std::function<void(const std::string& path)> receiver;
    std::string path;
    {
        std::lock_guard lock(mutex);
        if (last == nullptr || last->removalAnnounced) return;
        // A failure on a handle opened earlier says nothing about the current one.
        if (failed != nullptr && failed != last) return;
        // Set under the mutex, so two calls failing at once announce only one removal.
        last->removalAnnounced = true;
        receiver = removalReceiver;
        path = last->path;
    }
    // Called without the mutex, which is not recursive: the receiver may call back into the
    // backend.
    if (receiver) receiver(path);
}

}  // namespace hexlift
