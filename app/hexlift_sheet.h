#pragma once
// The wizard sheet: owns the link and the upgrade context (its base's) and the five pages, so
// that destruction runs the pages first and the link, and with it the worker, last.
#include "pages/connect_page.h"
#include "pages/finish_page.h"
#include "pages/information_page.h"
#include "pages/programming_page.h"
#include "pages/welcome_page.h"
#include "pages/wizard_sheet.h"

namespace hexlift {

class CHexliftSheet final : public WizardSheet {
  public:
    explicit CHexliftSheet(const Platform& platform);
    ~CHexliftSheet();

    // The Cancel command: the exit confirmation.
    void OnCancel();

    CConnect& ConnectPage() override { return connectPage; }
    CProgramming& ProgrammingPage() override { return programmingPage; }

    CHexliftDlg welcomePage;
    CInformation informationPage;
    CConnect connectPage;
    CProgramming programmingPage;
    CFinish finishPage;
};

}  // namespace hexlift
