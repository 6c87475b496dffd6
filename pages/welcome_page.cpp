/*
 * Shows the program's title and versions and lets a Shift-click on one spot of the picture toggle
 * the session's expert mode. The title font is set once, when the dialog is created; the version
 * line is rebuilt on each activation and kept in versionText, from which the click handler
 * restores it.
 */
#include "pages/welcome_page.h"

#include "pages/control_ids.h"
#include "pages/help_link.h"
#include "pages/wizard_sheet.h"

namespace hexlift {

namespace {

using namespace ids::welcome;

// The credit, and its link to the guide that comes with the program (help_link.h).
constexpr const char* kCreditText = "Help:\nHexlift firmware upgrader";

constexpr const char* kPictureDescription =
    "Front panel of the R-482-6; the SHIFT key is at the bottom right";

// The link starts at 232, over the credit's first line and right of its "Help:"; both boxes end at
// 314. The version text is a placeholder until OnSetActive replaces it.
const DialogTemplate kTemplate{
    kDialog,
    "R-482-6 Firmware Upgrader",
    321,
    216,
    {
        {kTitle, ControlKind::Text, Align::Center, "Firmware Upgrader for Quenzel R-482-6", 32, 7,
         259, 15},
        {kPicture, ControlKind::Picture, Align::Left, "bitmap136", 27, 34, 268, 143, true,
         kPictureDescription},
        {kVersionLine, ControlKind::Text, Align::Left,
         "Program version: x.y.z\nFirmware version: x.y.z", 7, 192, 188, 17},
        {kCreditLine, ControlKind::Text, Align::Left, kCreditText, 202, 193, 112, 16},
        {kCreditLink, ControlKind::Link, Align::Left, kHelpLinkMarkup, 232, 192, 82, 10},
    }};

}  // namespace

CHexliftDlg::CHexliftDlg(WizardSheet& owner) : sheet(owner) {}

const DialogTemplate& CHexliftDlg::Template() const {
    return kTemplate;
}

void CHexliftDlg::OnInitDialog() {
    titleFont = FontSpec{"Arial Bold", 14};
    window->SetFont(kTitle, *titleFont);
}

bool CHexliftDlg::OnSetActive() {
    sheet.shell.SetWizardButtons(kWizardNext);
    versionText = "V1.1 (FW: " + sheet.session.CarriedFirmwareVersion() +
                  ", BTL: " + sheet.session.CarriedBootloaderVersion() + ")";
    window->SetText(kVersionLine, versionText);
    return true;
}

void CHexliftDlg::OnLButtonDown(int x, int y) {
    // Both edges count: x from 414 to 423 and y from 243 to 267.
    bool onSpot = x >= kExpertSpot.left && x <= kExpertSpot.right && y >= kExpertSpot.top &&
                  y <= kExpertSpot.bottom;
    if (!onSpot || !sheet.shell.ShiftKeyDown()) return;
    // The suffix goes only into the control, never into versionText, so switching the mode off can
    // simply write the plain line back.
    if (sheet.session.ToggleExpertMode())
        window->SetText(kVersionLine, window->GetText(kVersionLine) + "\nEXPERT MODE");
    else
        window->SetText(kVersionLine, versionText);
}

}  // namespace hexlift
