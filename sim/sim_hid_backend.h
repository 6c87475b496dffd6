#pragma once
// The HID seam over simulated devices: what a test or the demo plugs in is what Enumerate lists,
// in the order it was added. Like the hidapi backend, it announces the removal of the open
// interface when a read or a write fails or an enumeration no longer lists it, once per open.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hid_backend.h"
#include "sim/sim_device.h"

namespace hexlift {

class SimHidBackend final : public HidBackend {
  public:
    // The device must outlive the backend.
    void Attach(SimDevice& device);
    // Some other HID interface (a keyboard, a second bootloader that is not modelled): it is
    // listed but cannot be opened by this user.
    void AddForeignInterface(const HidInterface& foreign);

    std::vector<HidInterface> Enumerate() override;
    HidOpenResult Open(const std::string& path, std::unique_ptr<HidHandle>& handle) override;
    void Close(std::unique_ptr<HidHandle> handle) override;
    bool Write(HidHandle& handle, const uint8_t (&report)[65]) override;
    int Read(HidHandle& handle, uint8_t (&data)[64], uint32_t timeoutMs) override;
    void SetRemovalReceiver(std::function<void(const std::string& path)> receiver) override;

  private:
    struct Entry {
        SimDevice* device = nullptr;  // none for a foreign interface
        HidInterface foreign;
    };
    struct Handle final : HidHandle {
        Handle(SimDevice* device, uint64_t instance, std::string path)
            : device(device), instance(instance), path(std::move(path)) {}
        SimDevice* device;
        uint64_t instance;
        std::string path;
        bool removalAnnounced = false;  // under the mutex
    };
    std::vector<Entry> EntriesCopy();
    // The removal of the handle opened last, once: failed is the handle whose call failed, or
    // none when an enumeration no longer listed the one opened last.
    void AnnounceRemoval(const Handle* failed);

    std::mutex mutex;
    std::vector<Entry> entries;
    Handle* last = nullptr;  // the handle opened last, until it is closed
    std::function<void(const std::string& path)> removalReceiver;
};

}  // namespace hexlift
