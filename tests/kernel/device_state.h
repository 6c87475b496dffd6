#pragma once
// What the simulated R-482-6 holds and runs, as key=value lines for the guest's scenario script:
// the mode, the bootloader's version, and for each image the program carries whether flash holds
// it whole (its CRC over its range), the info text, and how often the host broke the protocol.
#include <string>

#include "sim/sim_device.h"

namespace hexlift::kernel_test {

std::string DeviceState(SimDevice& device);

}  // namespace hexlift::kernel_test
