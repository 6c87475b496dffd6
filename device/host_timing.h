#pragma once
// How the host paces its talk with the R-482-6, in one place: the attempts and time-outs of every
// command, the waits between steps, the timers of the search and of the run, and the bounds of a
// device call. The device relies on these pauses (a bootloader that has just started, an image
// that has just been jumped to), so they are part of the protocol as the host speaks it.
#include <cstdint>

namespace hexlift {

// A device call: a read waits at most this long for an input report, a write for its output
// report to be taken (a device that takes none within it has stalled; as long as the HID class
// driver's own users wait on Windows).
inline constexpr uint32_t kReadTimeoutMs = 100;
inline constexpr uint32_t kWriteTimeoutMs = 1000;

// A worker that is asked to stop gets this long to end its pass (and send a jump still pending)
// before it is fenced off.
inline constexpr uint32_t kWorkerStopGraceMs = 1000;

// The jump goes out once, with no time-out event and no reply awaited, whatever the numbers a
// caller asks for.
inline constexpr uint16_t kJumpAttempts = 1;
inline constexpr uint16_t kJumpTimeoutMs = 10;

// The search: a look for the device every kPollMs; a connection that has produced no plan within
// kReplyWatchMs is built again. Identification commands: kIdentifyAttempts of kIdentifyTimeoutMs.
inline constexpr uint32_t kPollMs = 500;
inline constexpr uint32_t kReplyWatchMs = 3000;
inline constexpr uint16_t kIdentifyAttempts = 30;
inline constexpr uint16_t kIdentifyTimeoutMs = 200;
// The firmware check gives up well within the reply watch: a device that cannot confirm its
// firmware has it written again rather than keep the user waiting.
inline constexpr uint16_t kFirmwareCheckAttempts = 4;
// After each reply the device is given this long before it is asked the next thing.
inline constexpr uint32_t kReplyPauseMs = 500;

// The run: each erase, program and verify command has kStepAttempts, each waiting its time-out;
// a step as a whole ends within kWatchdogMs.
inline constexpr uint16_t kStepAttempts = 2;
inline constexpr uint16_t kEraseTimeoutMs = 10000;
inline constexpr uint16_t kProgramTimeoutMs = 5000;
inline constexpr uint16_t kVerifyTimeoutMs = 5000;
inline constexpr uint32_t kWatchdogMs = 30000;
inline constexpr uint32_t kProgressMs = 300;
// After a jump: the next phase's erase begins this long after the reconnection, and a new
// bootloader is given kBootloaderStartMs to start before the reconnection.
inline constexpr uint32_t kNextPhaseMs = 1000;
inline constexpr uint32_t kBootloaderStartMs = 3000;

// The command line's loop runs in slices of this long between looks at the interrupts and the
// time.
inline constexpr uint32_t kCliSliceMs = 100;
// A device that was opened and has not identified itself in this many attempts (a new one every
// kReplyWatchMs) does not answer; the session would go on asking, as the wizard waits for the
// user.
inline constexpr uint32_t kCliIdentifyAttempts = 3;
// The second Ctrl+C that confirms a stop during a write must come within this.
inline constexpr uint32_t kCliConfirmMs = 5000;
// The worker's grace and the device's close after the end, with room to spare.
inline constexpr uint32_t kCliCloseBoundMs = 3 * kWorkerStopGraceMs;

}  // namespace hexlift
