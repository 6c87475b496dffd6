#pragma once
// The wizard sheet: owns the link and the upgrade session (its base's) and the five pages, so
// that destruction runs the pages first, then the session, and the link, and with it the worker,
// last.
#include "pages/connect_page.h"
#include "pages/finish_page.h"
#include "pages/information_page.h"
#include "pages/programming_page.h"
#include "pages/welcome_page.h"
#include "pages/wizard_sheet.h"

namespace hexlift {

// The page flow is the sheet's: with nothing to write, Next leads from the connect page straight
// to the finish page.
class CHexliftSheet final : public WizardSheet, private UpgradeObserver {
  public:
    explicit CHexliftSheet(const Platform& platform);
    ~CHexliftSheet() override;

    // The Cancel command: the exit confirmation.
    void OnCancel();

    CHexliftDlg welcomePage;
    CInformation informationPage;
    CConnect connectPage;
    CProgramming programmingPage;
    CFinish finishPage;

  private:
    void OnPlanDecided(const UpgradePlan& plan) override;
};

}  // namespace hexlift
