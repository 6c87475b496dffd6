#pragma once
// The real HID seam: hidapi on the Linux hidraw driver. The only unit that sees hidapi.
//
// Linux sends no device-interface notices to programs; the removal of the open interface shows
// itself as an error on a read or a write (or as its absence from a later enumeration), and that
// is when the receiver hears of it, once per open.
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/hid_backend.h"

struct hid_device_;

namespace hexlift {

class HidapiBackend final : public HidBackend {
  public:
    HidapiBackend();            // hid_init
    ~HidapiBackend() override;  // closes the open interface, hid_exit
    HidapiBackend(const HidapiBackend&) = delete;
    HidapiBackend& operator=(const HidapiBackend&) = delete;

    std::vector<HidInterface> Enumerate() override;
    // A node that this user may not open yet, within a second of its first appearance in an
    // enumeration, is tried again for up to that second: udev grants access to a re-enumerated
    // device a moment after the node exists.
    HidOpenResult Open(const std::string& path, std::unique_ptr<HidHandle>& handle) override;
    void Close(std::unique_ptr<HidHandle> handle) override;
    // Bounded by the kernel's USB transfer time-out (hidraw writes do not honour O_NONBLOCK).
    bool Write(HidHandle& handle, const uint8_t (&report)[65]) override;
    int Read(HidHandle& handle, uint8_t (&data)[64], uint32_t timeoutMs) override;
    void SetRemovalReceiver(std::function<void(const std::string& path)> receiver) override;

  private:
    struct OpenDevice;
    HidOpenResult TryOpen(const std::string& path, std::unique_ptr<HidHandle>& handle);
    // The removal of the interface opened last is announced, once.
    void AnnounceRemoval(const OpenDevice* failed);

    bool initialised = false;
    std::mutex
        mutex;  // guards last, the receiver and removalAnnounced: a worker may close a handle
    OpenDevice* last = nullptr;  // the interface opened last, until it is closed
    std::function<void(const std::string& path)> removalReceiver;
    // When each interface present was first seen, for the grace period of Open.
    std::map<std::string, std::chrono::steady_clock::time_point> firstSeen;
};

}  // namespace hexlift
