#include "app/hexlift_sheet.h"

namespace hexlift {

CHexliftSheet::CHexliftSheet(const Platform& platform)
    : WizardSheet(platform),
      welcomePage(*this),
      informationPage(*this),
      connectPage(*this),
      programmingPage(*this),
      finishPage(*this) {
    // The context's defaults come with its declaration. Neither shell has a Help button to hide.
    shell.onCancel = [this] { OnCancel(); };
    shell.AddPage(welcomePage);
    shell.AddPage(informationPage);
    shell.AddPage(connectPage);
    shell.AddPage(programmingPage);
    shell.AddPage(finishPage);
    // After the pages: the connect page shows the plan before the flow changes.
    session.AddObserver(*this);
}

CHexliftSheet::~CHexliftSheet() {
    session.RemoveObserver(*this);
    shell.onCancel = nullptr;
    // The page windows go with the modal run, before the pages themselves: a sheet that is
    // destroyed while its wizard still runs ends the run first.
    shell.EndWizard();
}

// While the sequencer's flash is written, a stray Return or Space on the question must not end
// the run: a half-written sequencer starts nothing until it is upgraded again.
void CHexliftSheet::OnCancel() {
    // A stray Return or Space never ends a write.
    const DefaultAnswer answer = session.Writing() ? DefaultAnswer::No : DefaultAnswer::Yes;
    if (!shell.AskYesNo("Do you really want to exit?", "Exit", answer)) return;
    session.Cancel();
    shell.EndWizard();
}

void CHexliftSheet::OnPlanDecided(const UpgradePlan& plan) {
    if (plan.kind == PlanKind::Nothing) shell.RemovePage(programmingPage);
}

}  // namespace hexlift
