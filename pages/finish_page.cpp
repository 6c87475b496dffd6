#include "pages/finish_page.h"

#include "pages/control_ids.h"
#include "pages/wizard_sheet.h"
#include "report/report_store.h"

namespace hexlift {

namespace {

using namespace ids::finish;

// The verdict's box is 22 units wider on each side, about its same centre: on a screen scaled to
// 125 % the dialog units grow by 7/6 while the 15-point text grows by 5/4, and "The upgrade was
// not successful." would no longer fit one line.
const DialogTemplate kTemplate{
    kDialog,
    "R-482-6 Firmware Upgrader - Finished",
    320,
    200,
    {
        {kVerdictLabel, ControlKind::Text, Align::Center, "Status message", 23, 22, 262, 39},
        {kHintLabel, ControlKind::Text, Align::Center, "Info message", 41, 78, 233, 85},
        // Shown after a failure only, below the hint.
        {kReportLink, ControlKind::Link, Align::Center, "", 41, 168, 233, 10},
    }};

}  // namespace

CFinish::CFinish(WizardSheet& owner) : sheet(owner) {}

const DialogTemplate& CFinish::Template() const {
    return kTemplate;
}

bool CFinish::OnSetActive() {
    if (!verdictFont) verdictFont = FontSpec{"Arial Bold", 15};
    if (!hintFont) hintFont = FontSpec{"Arial Bold", 9};
    window->SetFont(kVerdictLabel, *verdictFont);
    window->SetFont(kHintLabel, *hintFont);
    sheet.shell.SetWizardButtons(kWizardFinish);
    sheet.session.Finish();
    const UpgradeVerdict& verdict = sheet.session.verdict();
    window->SetText(kVerdictLabel, verdict.statusText);
    window->SetText(kHintLabel, verdict.infoText);
    // Support asks for it; after a failure it is one click away.
    const bool offerReport =
        verdict.kind == VerdictKind::Failed && sheet.report && !sheet.report->Path().empty();
    if (offerReport) window->SetText(kReportLink, ReportLinkMarkup(sheet.report->Path()));
    window->Show(kReportLink, offerReport);
    return true;
}

}  // namespace hexlift
