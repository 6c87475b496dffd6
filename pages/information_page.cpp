#include "pages/information_page.h"

#include "pages/control_ids.h"
#include "pages/page_colours.h"
#include "pages/wizard_sheet.h"
#include "upgrade/owner_texts.h"

namespace hexlift {

namespace {

using namespace ids::information;

std::string Instructions() {
    return "This program can be used to upgrade the firmware of your Quenzel R-482-6 Trigger "
           "Sequencer.\n\nTo perform the upgrade the R-482-6 must be connected to your PC using "
           "an USB cable and put into the bootloader mode by doing the following steps:\n\n" +
           BootloaderModeSteps("\n");
}

constexpr const char* kWarning =
    "Please do NOT power-off your R-482-6 during the upgrade!\nYou will be informed when the "
    "update is finished.\n\nTo exit the bootloader mode after the upgrade simply power-off and "
    "power-on your R-482-6.";

// The instructions wrap to eleven lines in 9-point Arial Bold, which Windows draws 14 pixels a
// line at 96 DPI: their box reaches 8 units further down, into room the warning's five lines
// leave over, and the check box is as wide as its text needs at every scale.
const DialogTemplate kTemplate{
    kDialog,
    "R-482-6 Firmware Upgrader - Information",
    320,
    200,
    {
        {kInstructionsLabel, ControlKind::Text, Align::Left, "Info text ...", 21, 17, 275, 97},
        {kWarningLabel, ControlKind::Text, Align::Left, "Warning text ...", 22, 116, 275, 61},
        {kConfirmCheck, ControlKind::CheckBox, Align::Left,
         "Ok,  I understand this. Let us proceed!", 21, 185, 170, 10},
    }};

}  // namespace

CInformation::CInformation(WizardSheet& owner) : sheet(owner) {}

const DialogTemplate& CInformation::Template() const {
    return kTemplate;
}

bool CInformation::OnSetActive() {
    if (!textFont) textFont = FontSpec{"Arial Bold", 9};
    window->SetFont(kInstructionsLabel, *textFont);
    window->SetFont(kWarningLabel, *textFont);
    window->SetFont(kConfirmCheck, *textFont);
    window->SetText(kInstructionsLabel, Instructions());
    window->SetText(kWarningLabel, kWarning);
    RequestButtons();
    return true;
}

void CInformation::OnClicked(int controlId) {
    if (controlId == kConfirmCheck) RequestButtons();
}

std::optional<Colour> CInformation::ControlColour(int controlId) {
    if (controlId == kWarningLabel) return kRed;
    return std::nullopt;
}

void CInformation::RequestButtons() {
    bool ticked = window->IsChecked(kConfirmCheck);
    sheet.shell.SetWizardButtons(ticked ? kWizardNext | kWizardCancel : kWizardCancel);
}

}  // namespace hexlift
