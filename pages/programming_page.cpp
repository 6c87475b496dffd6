/*
 * Turns the session's events into what the page shows. Activation starts the run; the session then
 * calls back through the observer methods, which work on one table, kRows, tying each step to its
 * caption, result, colour and status text. Entering a step closes the row above and opens its own,
 * and a failure marks the rest of the table. The phase label is kept between events, since a step
 * event does not say which image it belongs to.
 */
#include "pages/programming_page.h"

#include <iterator>
#include <string>

#include "pages/control_ids.h"
#include "pages/page_colours.h"
#include "pages/wizard_sheet.h"

namespace hexlift {

namespace {

using namespace ids::programming;
const FontSpec kStatusFont{"Arial Bold", 11};
const FontSpec kCaptionFont{"Arial Bold", 9};
const FontSpec kResultFont{"Arial Black", 9};

const DialogTemplate kTemplate{
    kDialog,
    "R-482-6 Firmware Upgrader - Programming",
    320,
    200,
    {
        {kStatus, ControlKind::Text, Align::Left, "Program status", 21, 10, 277, 24},
        {kProgressBar, ControlKind::ProgressBar, Align::Left, "", 21, 38, 281, 10},
        {kEraseCaption, ControlKind::Text, Align::Right, "Erasing:", 72, 83, 65, 14},
        {kEraseResult, ControlKind::Text, Align::Left, "state", 155, 82, 36, 14},
        {kProgramCaption, ControlKind::Text, Align::Right, "Programming:", 76, 102, 61, 14},
        {kProgramResult, ControlKind::Text, Align::Left, "state", 155, 102, 36, 14},
        {kVerifyCaption, ControlKind::Text, Align::Right, "Verifying:", 65, 122, 71, 14},
        {kVerifyResult, ControlKind::Text, Align::Left, "state", 155, 122, 36, 14},
        {kClosingMessage, ControlKind::Text, Align::Left, "Done info", 31, 160, 259, 19},
    }};

// The result column: a row per step that sends a command, in the order a phase runs them. The
// row's caption shows when the step begins, its result "OK" when the next one does; a failed step
// marks its row and every later one.
struct StepRow {
    ProgrammingStep step;
    int caption;
    int result;
    // A member pointer, so that one constant table serves any page object. The colour fields are
    // public because a table outside the class could not name private ones.
    Colour CProgramming::*colour;  // of the result
    const char* activity;          // ends the status line while the step runs
};
constexpr StepRow kRows[] = {
    {ProgrammingStep::Erasing, kEraseCaption, kEraseResult, &CProgramming::eraseResultColour,
     "Erasing ..."},
    {ProgrammingStep::Programming, kProgramCaption, kProgramResult,
     &CProgramming::programResultColour, "Programming ..."},
    {ProgrammingStep::Verifying, kVerifyCaption, kVerifyResult, &CProgramming::verifyResultColour,
     "Verifying ..."},
};

// The row of a step; past the last one for the steps that have none (Idle, Done, Failed).
size_t RowOf(ProgrammingStep step) {
    // The bound is tested before the row is read. A step without a row ends at 3, the table's
    // size: ShowStep then returns at once and ShowFailed marks no row.
    size_t row = 0;
    while (row < std::size(kRows) && kRows[row].step != step) ++row;
    return row;
}

const char* PhaseLabel(ImageSlot slot) {
    switch (slot) {
        case ImageSlot::Agent:
            return "(Bootloader Agent): ";
        case ImageSlot::Bootloader:
            return "(Bootloader): ";
        case ImageSlot::Firmware:
            return "(Firmware): ";
        default:
            return "";
    }
}

}  // namespace

CProgramming::CProgramming(WizardSheet& sheet)
    : eraseResultColour(kGreen),
      programResultColour(kGreen),
      verifyResultColour(kGreen),
      sheet(sheet) {
    // The session holds on to this page until the destructor removes it, so the session must
    // outlive the page.
    sheet.session.AddObserver(*this);
}

CProgramming::~CProgramming() {
    sheet.session.RemoveObserver(*this);
}

const DialogTemplate& CProgramming::Template() const {
    return kTemplate;
}

std::optional<Colour> CProgramming::ControlColour(int controlId) {
    for (const StepRow& row : kRows)
        if (row.result == controlId) return this->*row.colour;
    return std::nullopt;
}

bool CProgramming::OnSetActive() {
    window->SetFont(kStatus, kStatusFont);
    for (int id : {kEraseCaption, kProgramCaption, kVerifyCaption, kClosingMessage})
        window->SetFont(id, kCaptionFont);
    for (int id : {kEraseResult, kProgramResult, kVerifyResult}) window->SetFont(id, kResultFont);
    sheet.shell.SetWizardButtons(kWizardCancel);
    // Last, so that the run's events meet a page whose fonts and buttons are already set.
    sheet.session.StartRun();
    return true;
}

void CProgramming::OnPhase(const PhaseEvent& phase) {
    // Set before ShowStep, because SetStatus builds the status line from it.
    phaseLabel = PhaseLabel(phase.slot);
    // The run's first erase waits for the new connection; the page says at once what comes.
    if (!stepShown) ShowStep(ProgrammingStep::Erasing);
}

void CProgramming::OnStep(ProgrammingStep entered, ProgrammingStep left) {
    // From here on OnPhase leaves the rows alone. When the erase it announced early really begins,
    // ShowStep merely draws the same row again.
    stepShown = true;
    switch (entered) {
        case ProgrammingStep::Done:
            return ShowDone();
        case ProgrammingStep::Failed:
            return ShowFailed(left);
        default:
            return ShowStep(entered);
    }
}

void CProgramming::ShowStep(ProgrammingStep step) {
    const size_t row = RowOf(step);
    if (row == std::size(kRows)) return;
    if (row == 0) {
        // A phase's first step clears the column that the previous phase left.
        for (const StepRow& each : kRows) {
            window->Show(each.caption, false);
            window->Show(each.result, false);
        }
        window->Show(kClosingMessage, false);
    } else {
        // Entering a step is the sign that the one before it passed: Verifying is row 2, so row 1,
        // Programming, gets its OK.
        ShowResultOk(kRows[row - 1].result);
    }
    window->Show(kRows[row].caption, true);
    SetStatus(kRows[row].activity);
}

void CProgramming::OnProgress(const ProgressEvent& progress) {
    window->SetRange(kProgressBar, 0, uint16_t(progress.total));
    window->SetPos(kProgressBar, progress.done);
}

// The bar fills with the progress that comes with the end of the phase.
void CProgramming::ShowDone() {
    // No step follows the last row to mark it, so its OK has to come from here.
    ShowResultOk(kRows[std::size(kRows) - 1].result);
    SetStatus("Done");
}

void CProgramming::OnVerdict(const UpgradeVerdict& verdict) {
    // Next is offered here only after a success; ShowFailed offers it after a failure, with its
    // own message.
    if (verdict.kind != VerdictKind::Upgraded) return;
    window->SetText(kClosingMessage,
                    "Upgrade was successful. Please press 'Next' to finish the update and start "
                    "your R-482-6.");
    window->Show(kClosingMessage, true);
    sheet.shell.SetWizardButtons(kWizardNext);
}

void CProgramming::ShowFailed(ProgrammingStep failed) {
    // If Programming failed, rows 1 and 2 are marked and the erase keeps its OK. Captions are
    // shown as well, because those of the steps that never began are still hidden.
    for (size_t row = RowOf(failed); row < std::size(kRows); ++row) {
        window->Show(kRows[row].caption, true);
        this->*kRows[row].colour = kRed;
        window->SetText(kRows[row].result, "FAILED");
        window->Show(kRows[row].result, true);
        window->Invalidate(kRows[row].result);
    }
    window->SetText(
        kClosingMessage,
        "Upgrade was not successful. Please press 'Next' to finish and get some hints.");
    window->Show(kClosingMessage, true);
    window->SetText(kStatus, phaseLabel + "Error");
    sheet.shell.SetWizardButtons(kWizardNext);
    window->Enable(kProgressBar, false);
    // Position 0 in a range of 0 to 1 empties the bar, whatever total the last progress event set.
    window->SetRange(kProgressBar, 0, 1);
    window->SetPos(kProgressBar, 0);
}

void CProgramming::ShowResultOk(int resultId) {
    window->SetText(resultId, "OK");
    window->Show(resultId, true);
}

void CProgramming::SetStatus(const char* activity) {
    const UpgradeSession& session = sheet.session;
    // In phase 1 of 3, erasing for the agent, this gives "1 of 3 (Bootloader Agent): Erasing ...".
    // The label brings its own trailing space.
    window->SetText(kStatus, std::to_string(session.phaseNumber()) + " of " +
                                 std::to_string(session.phaseCount()) + " " + phaseLabel +
                                 activity);
}

}  // namespace hexlift
