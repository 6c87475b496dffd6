#pragma once
// Whoever follows an upgrade session (a wizard page, the command line, the run's report, a test)
// is told every event of it here, on the user-interface thread, in the order it happens. Every
// handler has an empty default: an observer overrides what it shows.
#include <cstdint>
#include <string>
#include <vector>

#include "link/bootloader_link.h"
#include "upgrade/upgrade_plan.h"
#include "upgrade/upgrade_steps.h"
#include "upgrade/upgrade_verdict.h"

namespace hexlift {

// A device search's outcome at one look.
struct SearchLook {
    bool found = false;
    bool accessDenied = false;  // the device is there, but this user may not open it
};

struct PhaseEvent {
    ImageSlot slot = ImageSlot::None;
    uint32_t number = 0;  // 1-based, in this run
    uint32_t count = 0;   // of phases in this run
};

struct ProgressEvent {
    int32_t done = 0;  // the current step's, as the link counts it: records, or attempts
    int32_t total = 0;
    double runFraction = 0;  // the whole run, 0 to 1, never falling back
};

// The device was told to start an image: the one just written (the agent, the new bootloader) or,
// at the end, its application.
struct JumpEvent {
    ImageSlot started = ImageSlot::None;  // Firmware: the application
};

// A run's step failed because the device's CRC of the range is not the image's.
struct CrcMismatchEvent {
    ImageSlot slot = ImageSlot::None;
    uint32_t start = 0;
    uint32_t end = 0;
    uint16_t expected = 0;
    uint16_t got = 0;
    bool complete = true;  // false: the reply was too short to hold a CRC
};

// The system says the open device went away.
struct RemovalEvent {
    ProgrammingStep step = ProgrammingStep::Idle;  // the run's step then; Idle outside a run
    ImageSlot phase = ImageSlot::None;
    bool afterJump = false;    // it was told to start another image: leaving is what it does
    bool inTransfer = false;   // a program step had sent records
    uint32_t lastAddress = 0;  // the first flash address of the last batch sent, if inTransfer
};

class UpgradeObserver {
  public:
    virtual ~UpgradeObserver() = default;
    // The session waits for a device in bootloader mode.
    virtual void OnWaiting() {}
    // A look for the device is due again (every 500 ms while none is there, every 3000 ms while
    // one does not answer).
    virtual void OnSearchTick() {}
    // A look found no device to talk to, while the session waits.
    virtual void OnSearchLook(const SearchLook& /*look*/) {}
    // A device was opened and asked who it is.
    virtual void OnDeviceOpened(const std::string& /*path*/) {}
    // An identification was given up unanswered (it starts again): the attempts so far, in this
    // search or since the last jump.
    virtual void OnIdentificationGaveUp(uint32_t /*attempts*/) {}
    // The answer to CmdReadBootInfo (the version bytes) and to CmdReadFirmwareInfo (its text).
    virtual void OnBootInfo(int8_t /*major*/, int8_t /*minor*/) {}
    virtual void OnFirmwareInfo(const std::string& /*infoText*/) {}
    // The device is identified and the plan decided; it does not change for the rest of the run.
    virtual void OnPlanDecided(const UpgradePlan& /*plan*/) {}
    // The user asked for the plan to be carried out.
    virtual void OnRunStarted() {}
    virtual void OnPhase(const PhaseEvent& /*phase*/) {}
    // A step begins (Erasing, Programming, Verifying), the phase is verified (Done) or the run
    // fails (Failed); left is the step the run was in, which for Failed is the one that failed.
    virtual void OnStep(ProgrammingStep /*entered*/, ProgrammingStep /*left*/) {}
    virtual void OnProgress(const ProgressEvent& /*progress*/) {}
    virtual void OnJump(const JumpEvent& /*jump*/) {}
    // After a jump (or at the start of a run): the device is looked for; it is back, identified,
    // after ms since the jump or the look began; or the run ended while it was not back.
    virtual void OnAwaitingDevice() {}
    virtual void OnDeviceBack(uint32_t /*ms*/) {}
    virtual void OnDeviceNotBack(uint32_t /*waitedMs*/) {}
    virtual void OnCrcMismatch(const CrcMismatchEvent& /*mismatch*/) {}
    virtual void OnDeviceRemoved(const RemovalEvent& /*removal*/) {}
    virtual void OnVerdict(const UpgradeVerdict& /*verdict*/) {}
    // The session has ended its connection: the device is closed and nothing more is sent.
    virtual void OnClosed() {}
    // Each frame with the tick count of its write or of its completion; message is the command
    // code and its payload, without the CRC.
    virtual void OnFrame(FrameDirection /*direction*/, uint32_t /*time*/,
                         const std::vector<uint8_t>& /*message*/) {}
};

}  // namespace hexlift
