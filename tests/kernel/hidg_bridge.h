#pragma once
// Carries the reports between a gadget's HID function (/dev/hidgN) and one enumeration of a
// simulated R-482-6: what the host's kernel delivers to the function goes to the device, what
// the device answers goes out on the function's interrupt endpoint. One bridge per binding: a
// new enumeration of the device is a new instance and a new bridge.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "sim/sim_device.h"

namespace hexlift::kernel_test {

class HidgBridge {
  public:
    // Opens the function's node (it appears when the gadget is bound) and starts carrying.
    HidgBridge(SimDevice& device, const std::string& node, uint64_t instance);
    ~HidgBridge();  // stops both directions and closes the node
    HidgBridge(const HidgBridge&) = delete;
    HidgBridge& operator=(const HidgBridge&) = delete;

    bool Opened() const { return fd >= 0; }
    uint64_t Instance() const { return instance; }
    // Output reports that arrived shorter than 64 bytes: the host's kernel would have changed
    // what the program wrote.
    uint32_t ShortReports() const { return shortReports.load(); }

  private:
    void CarryOut();  // host to device
    void CarryIn();   // device to host

    SimDevice& device;
    const uint64_t instance;
    int fd = -1;
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> shortReports{0};
    std::thread out;
    std::thread in;
};

}  // namespace hexlift::kernel_test
