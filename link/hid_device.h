#pragma once
// The bootloader's HID interface (its USB identity in device/device_facts.h): found among the
// interfaces present and opened; its reports go through the open interface's HidPort, which the
// worker keeps. Knows nothing of frames.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "device/device_facts.h"
#include "link/hid_port.h"
#include "platform/hid_backend.h"

namespace hexlift {

// Stands for the window registered for device-interface notifications. Called on whichever
// thread notices the removal; the receiver posts it on to the user-interface thread.
using DeviceRemovalReceiver = std::function<void(const std::string& path)>;

class HidDevice {
  public:
    explicit HidDevice(std::shared_ptr<HidBackend> backend);
    ~HidDevice();

    // User-interface thread, no worker running. Opens the first matching interface; returns
    // connected. AccessDenied() then tells whether a matching interface was seen but could not be
    // opened.
    bool OpenDevice(DeviceRemovalReceiver window);
    // User-interface thread, no worker running. A worker that a stop left behind may still be in
    // a call on the interface: its handle is closed as that call returns, and OpenDevice may open
    // the device again at once.
    void CloseDevice();
    // Whole path, letter case ignored; still answers for the last opened device after CloseDevice.
    bool MatchesDevicePath(std::string_view path) const;
    // User-interface thread, no worker running: the open interface, for the worker about to start
    // to keep; none when closed.
    std::shared_ptr<HidPort> Port() const { return port; }
    // User-interface thread: whether OpenDevice opened the device and no CloseDevice followed.
    bool Connected() const { return connected; }
    // User-interface thread: the last OpenDevice saw matching interfaces and could open none.
    bool AccessDenied() const { return accessDenied; }
    // User-interface thread: the path of the device opened last; empty before the first.
    const char* DevicePath() const { return devicePath; }

  private:
    bool connected = false;
    bool accessDenied = false;
    char devicePath[500] = {};
    std::shared_ptr<HidBackend> backend;
    std::shared_ptr<HidPort> port;
};

}  // namespace hexlift
