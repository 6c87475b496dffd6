#pragma once
// Ready-made devices for the scenario tests, the benchmarks and the demo: Intel HEX texts written
// as an external programmer would write them, the timing of a typical device, and the states in
// which users bring their R-482-6 to the wizard.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/sim_device.h"

namespace hexlift {

// An application image whose only content is its info text at 0x1D008000.
std::string ApplicationWithInfo(const std::string& infoText);
std::string EmbeddedText(uint32_t resourceId);

// Typical timing of a full-speed device with a small microcontroller's flash.
SimTiming TypicalTiming();

// The states a device comes in, each named with the plan the wizard makes for it.
enum class StartingState {
    OldBootloader,      // bootloader 1.1 with an older firmware: full upgrade
    OlderFirmware,      // the embedded bootloader (1.2) with an older firmware: firmware only
    EverythingCurrent,  // the embedded bootloader (1.2) and firmware: nothing to do
    AgentRunning,       // an interrupted upgrade left the agent running: resume
};

// Brings a device as delivered (freshly constructed) into a starting state. AgentRunning powers
// it off and on: it enumerates again once its re-enumeration time has passed.
void PrepareDevice(SimDevice& device, StartingState state);

}  // namespace hexlift
