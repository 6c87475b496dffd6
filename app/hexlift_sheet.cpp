#include "app/hexlift_sheet.h"

namespace hexlift {

CHexliftSheet::CHexliftSheet(const Platform& platform)
    : WizardSheet(platform),
      welcomePage(*this),
      informationPage(*this),
      connectPage(*this),
      programmingPage(*this),
      finishPage(*this) {
    // The context's defaults come with its declaration. Neither frame has a Help button to hide.
    frame.onCancel = [this] { OnCancel(); };
    frame.AddPage(welcomePage);
    frame.AddPage(informationPage);
    frame.AddPage(connectPage);
    frame.AddPage(programmingPage);
    frame.AddPage(finishPage);
}

CHexliftSheet::~CHexliftSheet() {
    frame.onCancel = nullptr;
    // The page windows go with the modal run, before the pages themselves: a sheet that is
    // destroyed while its wizard still runs ends the run first.
    frame.EndWizard();
}

void CHexliftSheet::OnCancel() {
    if (!frame.AskYesNo("Do you really want to exit?", "Exit")) return;
    session.Cancel();
    frame.EndWizard();
}

void CHexliftSheet::SkipProgramming() {
    frame.RemovePage(programmingPage);
}

}  // namespace hexlift
