/*
 * Shows the progress of the session's search on the page's two labels and its bar. Activating the
 * page starts the search; the session then reports back through the observer methods, which
 * animate the bar, explain a refused access and finally show the decided plan. The plan arrives
 * ready made: the page only puts it into words and enables Next.
 */
#include "pages/connect_page.h"

#include "pages/control_ids.h"
#include "pages/page_colours.h"
#include "pages/wizard_sheet.h"
#include "upgrade/owner_texts.h"

namespace hexlift {

namespace {

using namespace ids::connect;
constexpr int kBarSteps = 10;

const DialogTemplate kTemplate{
    kDialog,
    "R-482-6 Firmware Upgrader - Connect",
    320,
    200,
    {
        {kStatusLabel, ControlKind::Text, Align::Left, "Connection status", 23, 14, 271, 32},
        {kInfoLabel, ControlKind::Text, Align::Left, "Connection information", 22, 68, 275, 114},
        {kProgressBar, ControlKind::ProgressBar, Align::Left, "", 21, 38, 281, 10, true},
    }};

}  // namespace

CConnect::CConnect(WizardSheet& sheet) : sheet(sheet) {
    // The session keeps a reference to this page from here on, so the destructor has to take it
    // back before the page is gone.
    sheet.session.AddObserver(*this);
}

CConnect::~CConnect() {
    sheet.session.RemoveObserver(*this);
}

const DialogTemplate& CConnect::Template() const {
    return kTemplate;
}

bool CConnect::OnSetActive() {
    // The fonts and the bar's range are set before the search starts, because its events draw on
    // these controls.
    window->SetFont(kStatusLabel, {"Arial Bold", 11});
    window->SetFont(kInfoLabel, {"Arial Bold", 9});
    window->SetRange(kProgressBar, 0, kBarSteps);
    window->SetStep(kProgressBar, 2);
    sheet.session.StartSearch();
    return true;
}

// The status label takes its colour from statusColour when it is painted, so whoever changes the
// field also invalidates the label.
std::optional<Colour> CConnect::ControlColour(int controlId) {
    if (controlId == kStatusLabel) return statusColour;
    return std::nullopt;
}

void CConnect::OnWaiting() {
    statusColour = kBlack;
    window->Invalidate(kStatusLabel);
    window->Show(kProgressBar, true);
    window->SetText(kStatusLabel, "Connecting the R-482-6");
    window->SetText(kInfoLabel, WaitingText());
    // The waiting text has just replaced any access hint, so the flag must follow; otherwise the
    // next refused look would be taken as already shown.
    accessHintShown = false;
    sheet.shell.SetWizardButtons(kWizardCancel);
}

void CConnect::OnSearchTick() {
    // With steps of 2 the bar goes 2, 4, 6, 8, 10, and the sixth tick empties it again.
    if (window->GetPos(kProgressBar) >= kBarSteps)
        window->SetPos(kProgressBar, 0);
    else
        window->StepIt(kProgressBar);
}

// A device that is there but may not be opened would otherwise leave the user waiting in silence.
void CConnect::OnSearchLook(const SearchLook& look) {
    // Looks repeat while the search runs; the label is rewritten only when the answer differs from
    // what it shows, in either direction.
    if (look.accessDenied == accessHintShown) return;
    window->SetText(kInfoLabel, look.accessDenied ? kAccessDeniedText : WaitingText());
    accessHintShown = look.accessDenied;
}

void CConnect::OnPlanDecided(const UpgradePlan& plan) {
    statusColour = kGreen;
    window->Invalidate(kStatusLabel);
    window->Show(kProgressBar, false);
    // Emptied while hidden, so that a later search starts its bar from zero.
    window->SetPos(kProgressBar, 0);
    window->SetText(kStatusLabel, "Perfect! Your R-482-6 is now successfully connected.");
    window->SetText(kInfoLabel, PlanText(plan));
    sheet.shell.SetWizardButtons(kWizardNext | kWizardCancel);
}

std::string CConnect::PlanText(const UpgradePlan& plan) const {
    const std::string& bootloaderVersion = plan.bootloaderTo;
    const std::string& firmwareVersion = plan.firmwareTo;
    const std::string text = "Current bootloader version:\t\t" + plan.bootloaderFrom +
                             "\nCurrent firmware version:\t\t" + plan.firmwareFrom;
    // Resume leaves out the version lines built above; the other kinds append to them.
    switch (plan.kind) {
        case PlanKind::Resume:
            return "Unfinished bootloader upgrade detected!"
                   "\nDevice is running the Bootloader Agent image!"
                   "\n\n\n\n\n\n\n\nPlease press 'Next' to resume the upgrade.";
        case PlanKind::Full:
            return text + "\n\nUpgrade bootloader to version:\t" + bootloaderVersion +
                   "\nUpgrade firmware to version:\t\t" + firmwareVersion +
                   "\n\n\n\n\n\nPlease press 'Next' to perform the upgrade.";
        case PlanKind::FirmwareOnly:
            return text + "\n\nUpgrade firmware to version:\t\t" + firmwareVersion +
                   "\n\n\nNote: You are already running the latest bootloader.\nOnly firmware "
                   "needs to be upgraded." +
                   "\n\n\nPlease press 'Next' to perform the upgrade.";
        // Leaves the switch for the text at the end, so the function returns a string on every
        // path.
        case PlanKind::Nothing:
            break;
    }
    return text +
           "\n\n\n\n\nNote: The upgrade is not necessary because you are already running \nthe "
           "latest bootloader and firmware." +
           "\n\n\nPlease press 'Next' to exit and restart your R-482-6.";
}

}  // namespace hexlift
