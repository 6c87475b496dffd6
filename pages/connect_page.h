#pragma once
// The connect page: shows the search for the device in bootloader mode, and once the session has
// identified it, the versions and the plan.
#include <optional>
#include <string>

#include "shell/shell.h"
#include "upgrade/upgrade_observer.h"

namespace hexlift {

class WizardSheet;

class CConnect final : public WizardPage, public UpgradeObserver {
  public:
    explicit CConnect(WizardSheet& sheet);
    ~CConnect() override;

    const DialogTemplate& Template() const override;
    bool OnSetActive() override;
    std::optional<Colour> ControlColour(int controlId) override;

    void OnWaiting() override;
    void OnSearchTick() override;
    void OnSearchLook(const SearchLook& look) override;
    void OnPlanDecided(const UpgradePlan& plan) override;

    Colour statusColour = 0;

  private:
    // The versions and what the plan writes.
    std::string PlanText(const UpgradePlan& plan) const;

    WizardSheet& sheet;
    bool accessHintShown = false;
};

}  // namespace hexlift
