#include "demo/virtual_port.h"

#include <utility>

namespace hexlift {

VirtualPort::VirtualPort(Clock& clock, StartingState state) : clock(clock) {
    PutInNewDevice(state);
}

void VirtualPort::PutInNewDevice(StartingState state) {
    // Each device has its own name, and with it its own interface paths: a removal notice for the
    // old one never matches the new one.
    auto next = std::make_shared<Plug>(clock, "r482-" + std::to_string(++devicesMade));
    next->device.SetTiming(TypicalTiming());
    PrepareDevice(next->device, state);
    next->hid.Attach(next->device);
    std::shared_ptr<Plug> previous;
    {
        std::lock_guard lock(mutex);
        next->hid.SetRemovalReceiver(removalReceiver);
        previous = std::exchange(plug, next);
    }
    if (previous) previous->device.Unplug();
}

std::shared_ptr<VirtualPort::Plug> VirtualPort::Current() {
    std::lock_guard lock(mutex);
    return plug;
}

std::shared_ptr<SimDevice> VirtualPort::Device() {
    std::shared_ptr<Plug> current = Current();
    return std::shared_ptr<SimDevice>(current, &current->device);
}

std::vector<HidInterface> VirtualPort::Enumerate() {
    return Current()->hid.Enumerate();
}

HidOpenResult VirtualPort::Open(const std::string& path) {
    return Current()->hid.Open(path);
}

void VirtualPort::Close() {
    Current()->hid.Close();
}

bool VirtualPort::Write(const uint8_t (&report)[65]) {
    return Current()->hid.Write(report);
}

int VirtualPort::Read(uint8_t (&data)[64], uint32_t timeoutMs) {
    return Current()->hid.Read(data, timeoutMs);
}

void VirtualPort::SetRemovalReceiver(std::function<void(const std::string& path)> receiver) {
    std::lock_guard lock(mutex);
    removalReceiver = receiver;
    plug->hid.SetRemovalReceiver(std::move(receiver));
}

}  // namespace hexlift
