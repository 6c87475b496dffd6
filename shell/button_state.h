#pragma once
// What a posted wizard-button request does to the classic wizard's buttons. Both shells apply
// requests through this, so a test of the headless shell speaks for the desktop too.
#include <cstdint>

#include "shell/shell.h"

namespace hexlift {

// Back is always shown (enabled only by its bit), Finish is shown in place of Next when asked,
// Cancel stays enabled whatever the bits say, and there is never a Help button.
struct WizardButtonState {
    bool backEnabled = false;
    bool nextShown = true;
    bool nextEnabled = false;
    bool finishShown = false;
    bool finishEnabled = false;
    bool cancelEnabled = true;
    bool helpShown = false;
};

constexpr WizardButtonState ButtonsForRequest(uint32_t flags) {
    WizardButtonState state;
    state.backEnabled = flags & kWizardBack;
    state.finishShown = flags & (kWizardFinish | kWizardDisabledFinish);
    state.finishEnabled = flags & kWizardFinish;
    state.nextShown = !state.finishShown;
    state.nextEnabled = state.nextShown && (flags & kWizardNext);
    return state;
}

}  // namespace hexlift
