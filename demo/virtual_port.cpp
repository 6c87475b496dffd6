/*
 * Forwards HID calls to the simulated device now plugged in, while that device may be exchanged
 * from another thread. Enumerate and Open take a shared reference to the current plug under the
 * mutex and then work without the lock. Read, Write and Close use the plug stored in the handle
 * instead, so they stay with the device that was opened.
 */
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
    // Timing, starting state and HID attachment come before the exchange below, so no other thread
    // can reach a half-prepared device.
    next->device.SetTiming(timing);
    PrepareDevice(next->device, state);
    next->hid.Attach(next->device);
    std::shared_ptr<Plug> previous;
    {
        // One lock covers both steps: a receiver set concurrently is either copied here or set on
        // the new plug afterwards, never lost.
        std::lock_guard lock(mutex);
        next->hid.SetRemovalReceiver(removalReceiver);
        previous = std::exchange(plug, next);
    }
    // Runs after the lock is released, since the mutex is not recursive and a callback into this
    // port would block on it. The constructor's call has no previous plug.
    if (previous) previous->device.Unplug();
}

void VirtualPort::SetReturnDelay(uint32_t ms) {
    timing.reenumerateMs = ms;
    Current()->device.SetTiming(timing);
}

std::shared_ptr<VirtualPort::Plug> VirtualPort::Current() {
    std::lock_guard lock(mutex);
    return plug;
}

std::shared_ptr<SimDevice> VirtualPort::Device() {
    std::shared_ptr<Plug> current = Current();
    // The result points at the device but shares ownership of the whole plug, so the HID view
    // lives as long.
    return std::shared_ptr<SimDevice>(current, &current->device);
}

std::vector<HidInterface> VirtualPort::Enumerate() {
    return Current()->hid.Enumerate();
}

HidOpenResult VirtualPort::Open(const std::string& path, std::unique_ptr<HidHandle>& handle) {
    auto opened = std::make_unique<PlugHandle>();
    opened->plug = Current();
    HidOpenResult result = opened->plug->hid.Open(path, opened->inner);
    if (result == HidOpenResult::Opened) handle = std::move(opened);
    return result;
}

void VirtualPort::Close(std::unique_ptr<HidHandle> handle) {
    auto& open = static_cast<PlugHandle&>(*handle);
    // Needs a non-null handle made by Open.
    open.plug->hid.Close(std::move(open.inner));
}

bool VirtualPort::Write(HidHandle& handle, const uint8_t (&report)[65]) {
    auto& open = static_cast<PlugHandle&>(handle);
    return open.plug->hid.Write(*open.inner, report);
}

int VirtualPort::Read(HidHandle& handle, uint8_t (&data)[64], uint32_t timeoutMs) {
    auto& open = static_cast<PlugHandle&>(handle);
    return open.plug->hid.Read(*open.inner, data, timeoutMs);
}

void VirtualPort::SetRemovalReceiver(std::function<void(const std::string& path)> receiver) {
    std::lock_guard lock(mutex);
    removalReceiver = receiver;
    plug->hid.SetRemovalReceiver(std::move(receiver));
}

}  // namespace hexlift
