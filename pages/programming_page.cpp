#include "pages/programming_page.h"

#include <iterator>
#include <string>

#include "pages/connect_page.h"
#include "pages/control_ids.h"
#include "pages/wizard_sheet.h"

namespace hexlift {

namespace {

using namespace ids::programming;
enum TimerId { kWatchdogTimer = 1, kProgressTimer = 2, kNextPhaseTimer = 3 };
constexpr uint32_t kWatchdogMs = 30000;
constexpr uint32_t kProgressMs = 300;
constexpr uint32_t kNextPhaseMs = 1000;
constexpr uint32_t kBootloaderStartMs = 3000;
constexpr Colour kGreen = Rgb(59, 187, 8);
constexpr Colour kRed = Rgb(255, 0, 0);
const FontSpec kStatusFont{"Arial Bold", 11};
const FontSpec kCaptionFont{"Arial Bold", 9};
const FontSpec kResultFont{"Arial Black", 9};

constexpr const char* kSucceeded = "Congratulations!\nThe upgrade was successful.";
constexpr const char* kRunning =
    "Your R-482-6 was restarted and is now up and running.\n Have a lot of fun!";
constexpr const char* kNotSucceeded = "Sorry!\nThe upgrade was not successful.";
constexpr const char* kEraseHint =
    "The was an error during the erase operation.\nMaybe the R-482-6 was disconnected?\nPlease "
    "try it again.";
constexpr const char* kProgramHint =
    "The was an error during the program operation.\nMaybe the R-482-6 was disconnected?\nPlease "
    "try it again.";
constexpr const char* kVerifyHint =
    "The was an error during the verification operation.\nMaybe the R-482-6 was "
    "disconnected?\nPlease try it again.";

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

// The steps that send a command, in the order a phase runs them, each with its row of the result
// column: the row's caption shows when the step begins, its result "OK" when the next one does.
// The reply to a step's command passes the page on to the next step (after the last, Done).
// A failed step marks its row and every later one, and offers its hint.
struct StepRow {
    ProgrammingStep step;
    int caption;
    int result;
    Colour CProgramming::*colour;  // of the result
    const char* activity;          // ends the status line while the step runs
    uint8_t command;
    uint8_t rangedCommand;  // sent in its place where the bootloader has it; else the same
    uint16_t timeoutMs;     // per attempt
    const char* hint;
};
constexpr uint16_t kStepAttempts = 2;
constexpr StepRow kSteps[] = {
    {ProgrammingStep::Erasing, kEraseCaption, kEraseResult, &CProgramming::eraseResultColour,
     "Erasing ...", CmdEraseFlash, CmdEraseRange, 10000, kEraseHint},
    {ProgrammingStep::Programming, kProgramCaption, kProgramResult,
     &CProgramming::programResultColour, "Programming ...", CmdProgramFlash, CmdProgramFlash, 5000,
     kProgramHint},
    {ProgrammingStep::Verifying, kVerifyCaption, kVerifyResult, &CProgramming::verifyResultColour,
     "Verifying ...", CmdReadCrc, CmdReadCrc, 5000, kVerifyHint},
};

// The row of a step; past the last one for the steps that have none (Idle, Done, Failed).
size_t RowOf(ProgrammingStep step) {
    size_t row = 0;
    while (row < std::size(kSteps) && kSteps[row].step != step) ++row;
    return row;
}

// The row whose command a reply answers; past the last one for a command that no step sends.
size_t RowAnswering(uint8_t command) {
    size_t row = 0;
    while (row < std::size(kSteps) && kSteps[row].command != command &&
           kSteps[row].rangedCommand != command)
        ++row;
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
      sheet(sheet) {}

CProgramming::~CProgramming() {
    EndHostRun();
}

// From the first erase to the verdict the computer must neither sleep nor end its session: a host
// that goes away mid-write leaves the device half written.
void CProgramming::EndHostRun() {
    if (!hostRun) return;
    hostRun = false;
    sheet.host.EndRun();
}

const DialogTemplate& CProgramming::Template() const {
    return kTemplate;
}

std::optional<Colour> CProgramming::ControlColour(int controlId) {
    switch (controlId) {
        case kEraseResult:
            return eraseResultColour;
        case kProgramResult:
            return programResultColour;
        case kVerifyResult:
            return verifyResultColour;
        default:
            return std::nullopt;
    }
}

bool CProgramming::OnSetActive() {
    window->SetFont(kStatus, kStatusFont);
    for (int id : {kEraseCaption, kProgramCaption, kVerifyCaption, kClosingMessage})
        window->SetFont(id, kCaptionFont);
    for (int id : {kEraseResult, kProgramResult, kVerifyResult}) window->SetFont(id, kResultFont);
    sheet.frame.SetWizardButtons(kWizardCancel);

    const UpgradeContext& context = sheet.context;
    // The resume rewrites the bootloader through the agent. When a bootloader answered instead
    // (power was lost once the agent was in flash, and the device was started with SHIFT held),
    // it cannot rewrite itself: the agent is written and started first, as in a full upgrade.
    const bool agentRuns = !SelectsRangedErase(context.bootVersionMajor, context.bootVersionMinor);
    ImageSlot first;
    if (context.resumeAgent && agentRuns) {
        phaseCount = 2;
        first = ImageSlot::Bootloader;
    } else if (context.firmwareOnly) {
        phaseCount = 1;
        first = ImageSlot::Firmware;
    } else {
        phaseCount = 3;
        first = ImageSlot::Agent;
    }
    SelectPhase(first);
    EnterStep(ProgrammingStep::Erasing);
    return true;
}

void CProgramming::SelectPhase(ImageSlot slot) {
    window->KillTimer(kProgressTimer);
    window->KillTimer(kWatchdogTimer);
    if (slot != phase) {
        ++phaseNumber;
        phaseLabel = PhaseLabel(slot);
        BootloaderLink& link = sheet.link;
        link.SetCurrentImage(slot == ImageSlot::Agent        ? link.AgentImage()
                             : slot == ImageSlot::Bootloader ? link.BootloaderImage()
                                                             : link.FirmwareImage());
        identified = false;
        sheet.ConnectPage().Reconnect();
    }
    phase = slot;
}

void CProgramming::OnTimer(int timerId) {
    switch (timerId) {
        case kWatchdogTimer:
            EnterStep(ProgrammingStep::Failed);
            break;
        case kProgressTimer: {
            int32_t done = 0;
            int32_t total = 0;
            sheet.link.GetProgress(done, total);
            window->SetRange(kProgressBar, 0, uint16_t(total));
            window->SetPos(kProgressBar, done);
            sheet.host.ShowProgress(uint32_t(done), uint16_t(total));
            break;
        }
        case kNextPhaseTimer:
            window->KillTimer(kNextPhaseTimer);
            phaseChangePending = false;
            EnterStep(ProgrammingStep::Erasing);
            break;
        default:
            break;
    }
}

std::string CProgramming::StatusPrefix() const {
    return std::to_string(phaseNumber) + " of " + std::to_string(phaseCount) + " ";
}

void CProgramming::SetStatus(const char* activity) {
    window->SetText(kStatus, StatusPrefix() + phaseLabel + activity);
}

void CProgramming::StartStepTimers() {
    window->SetTimer(kProgressTimer, kProgressMs);
    window->SetTimer(kWatchdogTimer, kWatchdogMs);
}

// After a phase change the image just started must be the one that writes the next: the agent
// for the bootloader, the new bootloader for the firmware. A jump that did not take (the cable
// was out when it went) leaves the previous image running: the agent would erase the bootloader
// just written and be sent the firmware over itself.
bool CProgramming::RunningImageFits() const {
    const UpgradeContext& context = sheet.context;
    if (!identified) return true;  // nothing new to go by: the step's own time-outs decide
    switch (phase) {
        case ImageSlot::Bootloader:
            return !SelectsRangedErase(context.bootVersionMajor, context.bootVersionMinor);
        case ImageSlot::Firmware:
            return phaseNumber == 1 ||
                   context.bootVersionText == sheet.link.BootloaderImageVersion();
        default:
            return true;
    }
}

// The erase command follows the bootloader that runs now: from the version bytes that its
// identification left in the context. False, sending nothing, when the wrong image runs.
bool CProgramming::SendErase() {
    if (!RunningImageFits()) return false;
    BootloaderLink& link = sheet.link;
    const bool ranged =
        SelectsRangedErase(sheet.context.bootVersionMajor, sheet.context.bootVersionMinor);
    if (ranged) {
        link.eraseStart = eraseStart;
        link.eraseEnd = eraseEnd;
    }
    const StepRow& erase = kSteps[0];
    link.SendCommand(ranged ? erase.rangedCommand : erase.command, kStepAttempts, erase.timeoutMs);
    return true;
}

bool CProgramming::IsStepCommand(uint8_t command) {
    return RowAnswering(command) < std::size(kSteps);
}

void CProgramming::OnStepReply(uint8_t command, bool confirmed) {
    const size_t row = RowAnswering(command);
    // A reply that arrives in another step answers nothing the page asked for now (a late answer
    // to the firmware check, say, while the page erases) and passes nothing on.
    if (row == std::size(kSteps) || kSteps[row].step != state) return;
    const ProgrammingStep next =
        row + 1 < std::size(kSteps) ? kSteps[row + 1].step : ProgrammingStep::Done;
    EnterStep(confirmed ? next : ProgrammingStep::Failed);
}

void CProgramming::OnIdentified() {
    identified = true;
    if (!eraseHeldBack) return;
    eraseHeldBack = false;
    if (state == ProgrammingStep::Erasing && !SendErase()) EnterStep(ProgrammingStep::Failed);
}

void CProgramming::EnterStep(ProgrammingStep step) {
    // Until its run has begun the page has asked for nothing: a reply left over from an earlier
    // connection, or a time-out of the identification, reaches it through the connect page and
    // would otherwise end, or start, a run that the user has not begun.
    if (phase == ImageSlot::None) return;
    if (step == state || state == ProgrammingStep::Failed) return;
    // A repeated verification reply while the next phase is being prepared would jump the image
    // that has just been started.
    if (step == ProgrammingStep::Done && phaseChangePending) return;
    window->KillTimer(kProgressTimer);
    window->KillTimer(kWatchdogTimer);
    eraseHeldBack = false;
    if (step == ProgrammingStep::Done) return EnterDone();
    if (step == ProgrammingStep::Failed) return EnterFailed();
    const size_t row = RowOf(step);
    if (row == std::size(kSteps)) return;  // Idle
    const StepRow& current = kSteps[row];
    if (row == 0) {
        if (!hostRun) {
            hostRun = true;
            sheet.host.BeginRun();
        }
        // A phase's first step clears the column that the previous phase left.
        for (const StepRow& each : kSteps) {
            window->Show(each.caption, false);
            window->Show(each.result, false);
        }
        window->Show(kClosingMessage, false);
    } else {
        ShowResultOk(kSteps[row - 1].result);
    }
    window->Show(current.caption, true);
    SetStatus(current.activity);
    bool fits = true;
    if (step != ProgrammingStep::Erasing)
        sheet.link.SendCommand(current.command, kStepAttempts, current.timeoutMs);
    else if (sheet.ConnectPage().IdentificationPending())
        // After a reconnection the link first carries the device's identification; the erase
        // waits for it rather than displace it, and the watchdog bounds the wait.
        eraseHeldBack = true;
    else
        fits = SendErase();
    StartStepTimers();
    state = step;
    if (!fits) EnterStep(ProgrammingStep::Failed);
}

void CProgramming::ShowResultOk(int resultId) {
    window->SetText(resultId, "OK");
    window->Show(resultId, true);
}

void CProgramming::EnterDone() {
    ShowResultOk(kSteps[std::size(kSteps) - 1].result);
    SetStatus("Done");
    window->SetRange(kProgressBar, 0, 1);
    window->SetPos(kProgressBar, 1);
    sheet.host.ShowProgress(1, 1);
    BootloaderLink& link = sheet.link;
    switch (phase) {
        case ImageSlot::Agent:
            link.SendCommand(CmdJumpToApp, kJumpAttempts, kJumpTimeoutMs);
            SelectPhase(ImageSlot::Bootloader);
            window->SetTimer(kNextPhaseTimer, kNextPhaseMs);
            phaseChangePending = true;
            break;
        case ImageSlot::Bootloader:
            link.SendCommand(CmdJumpToApp, kJumpAttempts, kJumpTimeoutMs);
            sheet.clock.Sleep(kBootloaderStartMs);
            SelectPhase(ImageSlot::Firmware);
            window->SetTimer(kNextPhaseTimer, kNextPhaseMs);
            phaseChangePending = true;
            break;
        default: {
            window->SetText(kClosingMessage,
                            "Upgrade was successful. Please press 'Next' to finish the update and "
                            "start your R-482-6.");
            window->Show(kClosingMessage, true);
            sheet.frame.SetWizardButtons(kWizardNext);
            sheet.context.finishStatusText = kSucceeded;
            sheet.context.finishInfoText = kRunning;
            state = ProgrammingStep::Done;
            EndHostRun();
            break;
        }
    }
}

void CProgramming::ShowRowResult(int captionId, int resultId, Colour& colour) {
    window->Show(captionId, true);
    colour = kRed;
    window->SetText(resultId, "FAILED");
    window->Show(resultId, true);
    window->Invalidate(resultId);
}

void CProgramming::OfferHint(const char* hint) {
    // The hint of the earliest failed step stands.
    if (sheet.context.finishInfoText.empty()) sheet.context.finishInfoText = hint;
}

void CProgramming::EnterFailed() {
    // The run is over: a device that comes back now has nothing to be identified for.
    sheet.ConnectPage().StopReconnecting();
    UpgradeContext& context = sheet.context;
    context.finishStatusText = kNotSucceeded;
    context.upgradeSucceeded = false;
    // The failed step and every later one are marked; the hint of the earliest stands.
    for (size_t row = RowOf(state); row < std::size(kSteps); ++row) {
        const StepRow& failed = kSteps[row];
        ShowRowResult(failed.caption, failed.result, this->*failed.colour);
        OfferHint(failed.hint);
    }
    window->SetText(
        kClosingMessage,
        "Upgrade was not successful. Please press 'Next' to finish and get some hints.");
    window->Show(kClosingMessage, true);
    window->SetText(kStatus, phaseLabel + "Error");
    sheet.frame.SetWizardButtons(kWizardNext);
    window->Enable(kProgressBar, false);
    window->SetRange(kProgressBar, 0, 1);
    window->SetPos(kProgressBar, 0);
    state = ProgrammingStep::Failed;
    sheet.host.ShowFailure();
    EndHostRun();
}

}  // namespace hexlift
