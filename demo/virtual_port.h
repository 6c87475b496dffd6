#pragma once
// The demo's USB port with a virtual R-482-6 at the end of its cable. A device cannot be reset
// (its flash keeps what was written), so a user who wants another starting state puts in a new
// device: the one before is unplugged and set aside, and a handle the wizard still holds on it
// fails as with a pulled cable.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/hid_backend.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_backend.h"
#include "sim/sim_scenarios.h"

namespace hexlift {

class VirtualPort final : public HidBackend {
  public:
    // The port starts with a device in this state.
    VirtualPort(Clock& clock, StartingState state);

    // User-interface thread. A new device in this state, with typical timing, plugged in and
    // powered; the one before is unplugged.
    void PutInNewDevice(StartingState state);
    // User-interface thread. The device in the port and every new one take ms to enumerate
    // after a jump or a power-on, as behind a slow hub.
    void SetReturnDelay(uint32_t ms);
    // Any thread. The device at the end of the cable now.
    std::shared_ptr<SimDevice> Device();

    // HidBackend: each call goes to the device at the end of the cable when it is made.
    std::vector<HidInterface> Enumerate() override;
    HidOpenResult Open(const std::string& path, std::unique_ptr<HidHandle>& handle) override;
    void Close(std::unique_ptr<HidHandle> handle) override;
    bool Write(HidHandle& handle, const uint8_t (&report)[65]) override;
    int Read(HidHandle& handle, uint8_t (&data)[64], uint32_t timeoutMs) override;
    void SetRemovalReceiver(std::function<void(const std::string& path)> receiver) override;

  private:
    // A device and its HID view; an open handle keeps both alive.
    struct Plug {
        Plug(Clock& clock, const std::string& name) : device(clock, name) {}
        SimDevice device;
        SimHidBackend hid;
    };
    // A handle of the device it was opened on, which it keeps alive.
    struct PlugHandle final : HidHandle {
        std::shared_ptr<Plug> plug;
        std::unique_ptr<HidHandle> inner;
    };
    std::shared_ptr<Plug> Current();

    Clock& clock;
    std::mutex mutex;
    std::shared_ptr<Plug> plug;
    std::function<void(const std::string& path)> removalReceiver;
    int devicesMade = 0;
    SimTiming timing = TypicalTiming();
};

}  // namespace hexlift
