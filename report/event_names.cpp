/*
 * Turns a run's step, image slot and verdict into fixed lowercase words, which WhereStopped joins
 * into a phrase, and flattens multi-line text to one line.
 */
#include "report/event_names.h"

#include <algorithm>

namespace hexlift {

const char* StepName(ProgrammingStep step) {
    switch (step) {
        case ProgrammingStep::Idle:
            return "idle";
        case ProgrammingStep::Erasing:
            return "erasing";
        case ProgrammingStep::Programming:
            return "programming";
        case ProgrammingStep::Verifying:
            return "verifying";
        case ProgrammingStep::Done:
            return "done";
        case ProgrammingStep::Failed:
            break;
    }
    // Failed reaches this by its break, and a value outside the enumerators would too, so no path
    // ends without a string.
    return "failed";
}

const char* SlotName(ImageSlot slot) {
    switch (slot) {
        case ImageSlot::Agent:
            return "agent";
        case ImageSlot::Bootloader:
            return "bootloader";
        case ImageSlot::Firmware:
            return "firmware";
        case ImageSlot::None:
            break;
    }
    return "none";
}

std::string WhereStopped(const UpgradeVerdict& verdict) {
    // No image is named here, so failedPhase is not read.
    if (verdict.failedStep == ProgrammingStep::Idle) return "before the first erase";
    if (verdict.failedStep == ProgrammingStep::Done)
        return std::string("after the ") + SlotName(verdict.failedPhase) +
               " was written and verified";
    return std::string(StepName(verdict.failedStep)) + " of the " + SlotName(verdict.failedPhase);
}

// Line breaks become spaces first, then each run of spaces shrinks to one: "a\n b" turns into "a
// b" and ends as "a b".
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    // The hints' second lines begin with a space of their own.
    text.erase(
        std::unique(text.begin(), text.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
        text.end());
    return text;
}

}  // namespace hexlift
