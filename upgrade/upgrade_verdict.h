#pragma once
// How a run ended: the kind, its cause, where the device is left, the step it ended in, and the
// texts the finish page shows for it.
#include <string>

#include "upgrade/device_mode.h"
#include "upgrade/upgrade_steps.h"

namespace hexlift {

enum class VerdictKind {
    None,         // no verdict yet
    Upgraded,     // every phase verified
    NothingToDo,  // the device was current
    Failed,       // a step failed: failedStep and failedPhase say which
    Cancelled,    // the run was stopped
};

// Why a run failed or stopped; None for one that did not.
enum class VerdictCause {
    None,
    NotBackAfterJump,  // the device did not come back after it was told to start an image
    WrongImage,        // it came back running another image than the one that writes the next
    CrcMismatch,       // the device's CRC of the range is not the image's
    DeviceRemoved,     // the system reported it gone during the run
    NoAnswer,          // a command ran out of attempts with the device there
    StepTooLong,       // a step did not end within the watchdog, the device still answering
    StoppedByUser,     // the user confirmed the stop
    StoppedBySignal,   // the system asked the program to end (a terminal closed, a shutdown)
};

struct UpgradeVerdict {
    VerdictKind kind = VerdictKind::None;
    VerdictCause cause = VerdictCause::None;
    DeviceMode device = DeviceMode::Unknown;  // where the device is left, as last known
    // The step and phase the run was in when it ended; for success, Done and the last phase.
    ProgrammingStep failedStep = ProgrammingStep::Idle;
    ImageSlot failedPhase = ImageSlot::None;
    std::string statusText;  // the verdict line
    std::string infoText;    // the hint
};

// The stable key of a cause ("not-back-after-jump", ...; "none"), and what it means in words.
const char* VerdictCauseKey(VerdictCause cause);
std::string VerdictCauseText(VerdictCause cause);
// "upgraded", "nothing-to-do", "failed", "cancelled", "none".
const char* VerdictKey(VerdictKind kind);
// What the owner does next after a run that did not succeed, from the user guide's recovery
// steps and where the device is left.
std::string NextStepAdvice(const UpgradeVerdict& verdict);

// The verdict lines and the hints, as the finish page shows them.
inline constexpr const char* kUpgradedText = "Congratulations!\nThe upgrade was successful.";
inline constexpr const char* kNotNecessaryText = "Congratulations!\nUpgrade was not necessary.";
inline constexpr const char* kNotSucceededText = "Sorry!\nThe upgrade was not successful.";
inline constexpr const char* kRunningHint =
    "Your R-482-6 was restarted and is now up and running.\n Have a lot of fun!";
inline constexpr const char* kEraseHint =
    "The was an error during the erase operation.\nMaybe the R-482-6 was disconnected?\nPlease "
    "try it again.";
inline constexpr const char* kProgramHint =
    "The was an error during the program operation.\nMaybe the R-482-6 was disconnected?\nPlease "
    "try it again.";
inline constexpr const char* kVerifyHint =
    "The was an error during the verification operation.\nMaybe the R-482-6 was "
    "disconnected?\nPlease try it again.";

}  // namespace hexlift
