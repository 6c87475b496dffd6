#include "sim/sim_hid_backend.h"

#include <algorithm>

namespace hexlift {

void SimHidBackend::Attach(SimDevice& device) {
    std::lock_guard lock(mutex);
    entries.push_back(Entry{&device, {}});
}

void SimHidBackend::AddForeignInterface(const HidInterface& interface) {
    std::lock_guard lock(mutex);
    entries.push_back(Entry{nullptr, interface});
}

std::vector<SimHidBackend::Entry> SimHidBackend::EntriesCopy() {
    std::lock_guard lock(mutex);
    return entries;
}

SimHidBackend::Handle SimHidBackend::OpenHandle() {
    std::lock_guard lock(mutex);
    return open;
}

std::vector<HidInterface> SimHidBackend::Enumerate() {
    std::vector<HidInterface> found;
    bool openListed = false;
    const Handle handle = OpenHandle();
    for (const Entry& entry : EntriesCopy()) {
        if (entry.device == nullptr) {
            found.push_back(entry.foreign);
            continue;
        }
        std::optional<SimPresence> presence = entry.device->Presence();
        if (!presence) continue;
        found.push_back(HidInterface{presence->path, presence->vendorId, presence->productId});
        if (entry.device == handle.device && presence->instance == handle.instance)
            openListed = true;
    }
    if (handle.device != nullptr && !openListed) AnnounceRemoval();
    return found;
}

HidOpenResult SimHidBackend::Open(const std::string& path) {
    Close();
    for (const Entry& entry : EntriesCopy()) {
        if (entry.device == nullptr) {
            if (entry.foreign.path == path) return HidOpenResult::AccessDenied;
            continue;
        }
        std::optional<SimPresence> presence = entry.device->Presence();
        if (!presence || presence->path != path) continue;
        if (presence->accessDenied) return HidOpenResult::AccessDenied;
        std::lock_guard lock(mutex);
        open = Handle{entry.device, presence->instance};
        openPath = path;
        removalAnnounced = false;
        return HidOpenResult::Opened;
    }
    return HidOpenResult::NotFound;
}

void SimHidBackend::Close() {
    std::lock_guard lock(mutex);
    open = Handle{};
    openPath.clear();
}

bool SimHidBackend::Write(const uint8_t (&report)[65]) {
    const Handle handle = OpenHandle();
    if (handle.device == nullptr) return false;
    if (handle.device->HostWrite(handle.instance, report)) return true;
    AnnounceRemoval();
    return false;
}

int SimHidBackend::Read(uint8_t (&data)[64], uint32_t timeoutMs) {
    const Handle handle = OpenHandle();
    if (handle.device == nullptr) return -1;
    int count = handle.device->HostRead(handle.instance, data, timeoutMs);
    if (count < 0) AnnounceRemoval();
    return count;
}

void SimHidBackend::SetRemovalReceiver(std::function<void(const std::string& path)> receiver) {
    std::lock_guard lock(mutex);
    removalReceiver = std::move(receiver);
}

void SimHidBackend::AnnounceRemoval() {
    std::function<void(const std::string& path)> receiver;
    std::string path;
    {
        std::lock_guard lock(mutex);
        if (removalAnnounced || open.device == nullptr) return;
        removalAnnounced = true;
        receiver = removalReceiver;
        path = openPath;
    }
    if (receiver) receiver(path);
}

}  // namespace hexlift
