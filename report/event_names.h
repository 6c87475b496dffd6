#pragma once
// The words the report and the command line use for a run's steps, images and verdicts, so that
// both say the same: a support person reading one finds the other's terms.
#include <string>

#include "upgrade/upgrade_plan.h"
#include "upgrade/upgrade_steps.h"
#include "upgrade/upgrade_verdict.h"

namespace hexlift {

const char* StepName(ProgrammingStep step);  // "erasing", "programming", ...
const char* SlotName(ImageSlot slot);        // "agent", "bootloader", "firmware"

// Where a failed or cancelled run stopped: "programming of the firmware", "after the agent was
// written and verified" (between phases), "before the first erase".
std::string WhereStopped(const UpgradeVerdict& verdict);

// A text with its line breaks as spaces: a verdict or a hint on one line.
std::string OneLine(std::string text);

}  // namespace hexlift
