#pragma once
// How a run ended, with the texts the finish page shows for it.
#include <string>

#include "upgrade/upgrade_steps.h"

namespace hexlift {

enum class VerdictKind {
    None,         // no verdict yet
    Upgraded,     // every phase verified
    NothingToDo,  // the device was current
    Failed,       // a step failed: failedStep and failedPhase say which
    Cancelled,    // the user stopped the run
};

struct UpgradeVerdict {
    VerdictKind kind = VerdictKind::None;
    ProgrammingStep failedStep = ProgrammingStep::Idle;
    ImageSlot failedPhase = ImageSlot::None;
    std::string statusText;  // the verdict line
    std::string infoText;    // the hint
};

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
