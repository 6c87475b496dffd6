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

HidapiBackend::HidapiBackend() : initialised(hid_init() == 0) {}

HidapiBackend::~HidapiBackend() {
    Close();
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

    auto now = Clock::now();
    std::map<std::string, Clock::time_point> seen;
    for (const HidInterface& present : found) {
        auto earlier = firstSeen.find(present.path);
        seen[present.path] = earlier != firstSeen.end() ? earlier->second : now;
    }
    firstSeen = std::move(seen);

    if (device != nullptr && firstSeen.count(openPath) == 0) AnnounceRemoval();
    return found;
}

HidOpenResult HidapiBackend::Open(const std::string& path) {
    Close();
    HidOpenResult result = TryOpen(path);
    auto seen = firstSeen.find(path);
    if (seen == firstSeen.end()) return result;
    auto graceEnd = seen->second + kAccessGrace;
    while (result == HidOpenResult::AccessDenied && Clock::now() < graceEnd) {
        std::this_thread::sleep_for(
            std::min<Clock::duration>(kAccessRetryPause, graceEnd - Clock::now()));
        result = TryOpen(path);
    }
    return result;
}

HidOpenResult HidapiBackend::TryOpen(const std::string& path) {
    if (!initialised) return HidOpenResult::NotFound;
    device = hid_open_path(path.c_str());
    if (device != nullptr) {
        openPath = path;
        removalAnnounced = false;
        return HidOpenResult::Opened;
    }
    // hidapi keeps errno to itself; asking the node directly tells a permission problem apart
    // from a node that is gone.
    if (access(path.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM))
        return HidOpenResult::AccessDenied;
    return HidOpenResult::NotFound;
}

void HidapiBackend::Close() {
    if (device == nullptr) return;
    hid_close(device);
    device = nullptr;
    openPath.clear();
}

bool HidapiBackend::Write(const uint8_t (&report)[65]) {
    if (device == nullptr) return false;
    if (hid_write(device, report, sizeof report) >= 0) return true;
    AnnounceRemoval();
    return false;
}

int HidapiBackend::Read(uint8_t (&data)[64], uint32_t timeoutMs) {
    if (device == nullptr) return -1;
    uint8_t report[64];
    int wait = static_cast<int>(std::min<uint32_t>(timeoutMs, INT_MAX));
    int count = hid_read_timeout(device, report, sizeof report, wait);
    if (count < 0) {
        AnnounceRemoval();
        return -1;
    }
    if (count == 0) return 0;
    std::memset(data, 0, sizeof data);
    std::memcpy(data, report, static_cast<size_t>(count));
    return 64;
}

void HidapiBackend::SetRemovalReceiver(std::function<void(const std::string& path)> receiver) {
    std::lock_guard lock(receiverMutex);
    removalReceiver = std::move(receiver);
}

void HidapiBackend::AnnounceRemoval() {
    if (removalAnnounced.exchange(true)) return;
    std::function<void(const std::string& path)> receiver;
    {
        std::lock_guard lock(receiverMutex);
        receiver = removalReceiver;
    }
    if (receiver) receiver(openPath);
}

}  // namespace hexlift
