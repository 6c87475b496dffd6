/*
 * Adapts hidapi to the backend interface: it lists interfaces, opens them by path, passes reports,
 * and works out that a device is gone. An enumeration refreshes the table of first sightings,
 * which Open uses to decide how long a refused node is worth retrying. Failed reads and writes and
 * each finished enumeration end in AnnounceRemoval, which compares them with the interface opened
 * last. That pointer is shared between threads, so it is set, cleared and followed under the
 * mutex.
 */
#include "platform/hidapi/hidapi_backend.h"

#include <hidapi.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>

namespace hexlift {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kAccessGrace = std::chrono::milliseconds(1000);
constexpr auto kAccessRetryPause = std::chrono::milliseconds(150);

}  // namespace

// Destroying it does not close the device; the handle has to go through Close for that.
struct HidapiBackend::OpenDevice final : HidHandle {
    OpenDevice(hid_device* device, std::string path) : device(device), path(std::move(path)) {}
    hid_device* device;
    std::string path;
    bool removalAnnounced = false;  // under the backend's mutex
};

HidapiBackend::HidapiBackend() : initialised(hid_init() == 0) {}

HidapiBackend::~HidapiBackend() {
    if (initialised) hid_exit();
}

std::vector<HidInterface> HidapiBackend::Enumerate() {
    std::vector<HidInterface> found;
    if (!initialised) return found;
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* info = list; info != nullptr; info = info->next) {
        if (info->path == nullptr) continue;
        found.push_back(HidInterface{info->path, info->vendor_id, info->product_id});
    }
    hid_free_enumeration(list);

    // The table is rebuilt, not added to. A path still present keeps its first time; one that
    // vanished is dropped, so it gets a fresh grace period when it returns.
    auto now = Clock::now();
    std::map<std::string, Clock::time_point> seen;
    for (const HidInterface& present : found) {
        auto earlier = firstSeen.find(present.path);
        seen[present.path] = earlier != firstSeen.end() ? earlier->second : now;
    }
    firstSeen = std::move(seen);

    // Must follow the update of firstSeen, which is searched for the open path.
    AnnounceRemoval(nullptr);
    return found;
}

HidOpenResult HidapiBackend::Open(const std::string& path, std::unique_ptr<HidHandle>& handle) {
    HidOpenResult result = TryOpen(path, handle);
    auto seen = firstSeen.find(path);
    // A path that no enumeration listed gets a single attempt.
    if (seen == firstSeen.end()) return result;
    auto graceEnd = seen->second + kAccessGrace;
    // Only a refusal is retried. If the node was first seen at 0 ms and is refused at 900 ms, the
    // pause is min(150, 100) = 100 ms, and the try after it is the last.
    while (result == HidOpenResult::AccessDenied && Clock::now() < graceEnd) {
        std::this_thread::sleep_for(
            std::min<Clock::duration>(kAccessRetryPause, graceEnd - Clock::now()));
        result = TryOpen(path, handle);
    }
    return result;
}

HidOpenResult HidapiBackend::TryOpen(const std::string& path, std::unique_ptr<HidHandle>& handle) {
    if (!initialised) return HidOpenResult::NotFound;
    if (hid_device* device = hid_open_path(path.c_str())) {
        auto opened = std::make_unique<OpenDevice>(device, path);
        {
            std::lock_guard lock(mutex);
            last = opened.get();
        }
        handle = std::move(opened);
        return HidOpenResult::Opened;
    }
    // hidapi keeps errno to itself; asking the node directly tells a permission problem apart
    // from a node that is gone.
    if (access(path.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM))
        return HidOpenResult::AccessDenied;
    return HidOpenResult::NotFound;
}

void HidapiBackend::Close(std::unique_ptr<HidHandle> handle) {
    auto& open = static_cast<OpenDevice&>(*handle);
    {
        // Cleared before the handle is destroyed on return, so that AnnounceRemoval cannot follow
        // a dangling pointer.
        std::lock_guard lock(mutex);
        if (last == &open) last = nullptr;
    }
    hid_close(open.device);
}

bool HidapiBackend::Write(HidHandle& handle, const uint8_t (&report)[65]) {
    auto& open = static_cast<OpenDevice&>(handle);
    if (hid_write(open.device, report, sizeof report) >= 0) return true;
    AnnounceRemoval(&open);
    return false;
}

int HidapiBackend::Read(HidHandle& handle, uint8_t (&data)[64], uint32_t timeoutMs) {
    auto& open = static_cast<OpenDevice&>(handle);
    uint8_t report[64];
    // hidapi takes a negative time-out as waiting for ever, which a plain cast of 0xFFFFFFFF would
    // give.
    int wait = static_cast<int>(std::min<uint32_t>(timeoutMs, INT_MAX));
    int count = hid_read_timeout(open.device, report, sizeof report, wait);
    if (count < 0) {
        AnnounceRemoval(&open);
        return -1;
    }
    if (count == 0) return 0;
    // A short report is padded: 8 bytes received become 8 bytes and 56 zeros, still returned as
    // 64. On a time-out or error data stays untouched.
    std::memset(data, 0, sizeof data);
    std::memcpy(data, report, static_cast<size_t>(count));
    return 64;
}

void HidapiBackend::SetRemovalReceiver(std::function<void(const std::string& path)> receiver) {
    std::lock_guard lock(mutex);
    removalReceiver = std::move(receiver);
}

// failed: the interface whose call failed (worker thread), or none after an enumeration (user-
// interface thread), which announces the interface opened last if the enumeration missed it. The
// interface opened last is looked at under the mutex only: a worker may be closing it.
void HidapiBackend::AnnounceRemoval(const OpenDevice* failed) {
    std::function<void(const std::string& path)> receiver;
    std::string path;
    {
        std::lock_guard lock(mutex);
        if (last == nullptr || last->removalAnnounced) return;
        // A failed call counts only if its handle is still the latest one. This branch leaves
        // firstSeen alone; only an enumeration's call searches it.
        if (failed != nullptr ? failed != last : firstSeen.count(last->path) != 0) return;
        last->removalAnnounced = true;
        receiver = removalReceiver;
        path = last->path;
    }
    // Called without the mutex, which is not recursive: a receiver that calls Close would
    // otherwise deadlock.
    if (receiver) receiver(path);
}

}  // namespace hexlift
