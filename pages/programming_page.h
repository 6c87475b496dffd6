#pragma once
// The programming page: shows the run's phases and steps as the session reports them: the status
// line, a result column with a row per step, the progress bar and the closing message.
#include <optional>
#include <string>

#include "shell/shell.h"
#include "upgrade/upgrade_observer.h"

namespace hexlift {

class WizardSheet;

class CProgramming final : public WizardPage, public UpgradeObserver {
  public:
    explicit CProgramming(WizardSheet& sheet);
    ~CProgramming() override;

    const DialogTemplate& Template() const override;
    bool OnSetActive() override;
    std::optional<Colour> ControlColour(int controlId) override;

    void OnPhase(const PhaseEvent& phase) override;
    void OnStep(ProgrammingStep entered, ProgrammingStep left) override;
    void OnProgress(const ProgressEvent& progress) override;
    void OnVerdict(const UpgradeVerdict& verdict) override;

    Colour eraseResultColour;
    Colour programResultColour;
    Colour verifyResultColour;

  private:
    void ShowStep(ProgrammingStep step);
    void ShowDone();
    void ShowFailed(ProgrammingStep failed);
    void ShowResultOk(int resultId);
    void SetStatus(const char* activity);

    WizardSheet& sheet;
    std::string phaseLabel;
    bool stepShown = false;  // a step of the run has been shown
};

}  // namespace hexlift
