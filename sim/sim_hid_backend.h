#pragma once
// The HID seam over simulated devices: what a test or the demo plugs in is what Enumerate lists,
// in the order it was added. Like the hidapi backend, it announces the removal of the open
// interface when a read or a write fails or an enumeration no longer lists it, once per open.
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
    void AddForeignInterface(const HidInterface& interface);

    std::vector<HidInterface> Enumerate() override;
    HidOpenResult Open(const std::string& path) override;
    void Close() override;
    bool Write(const uint8_t (&report)[65]) override;
    int Read(uint8_t (&data)[64], uint32_t timeoutMs) override;
    void SetRemovalReceiver(std::function<void(const std::string& path)> receiver) override;

  private:
    struct Entry {
        SimDevice* device = nullptr;  // none for a foreign interface
        HidInterface foreign;
    };
    struct Handle {
        SimDevice* device = nullptr;
        uint64_t instance = 0;
    };
    std::vector<Entry> EntriesCopy();
    Handle OpenHandle();
    void AnnounceRemoval();

    std::mutex mutex;
    std::vector<Entry> entries;
    Handle open;
    std::string openPath;
    bool removalAnnounced = false;
    std::function<void(const std::string& path)> removalReceiver;
};

}  // namespace hexlift
