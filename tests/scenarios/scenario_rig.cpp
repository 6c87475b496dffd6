/*
 * Drives a complete wizard against the simulated device in virtual time and notes what its pages
 * show. The device and the loop last as long as the rig, while shell, guard and sheet are replaced
 * for each new wizard, so flash contents and the command log carry over from one to the next.
 * Waiting goes through RunUntil, which samples the page texts on every check. A test prepares the
 * device, walks to the connect page, waits for Next, then programs and finishes.
 */
#include "tests/scenarios/scenario_rig.h"

#include "app/shell_notice.h"
#include "pages/control_ids.h"

namespace hexlift::scenario {

namespace {

// Compares with the last entry only: polling A, A, B, A leaves A, B, A, so a text that returns is
// listed again.
void AppendUnique(std::vector<std::string>& list, const std::string& text) {
    if (list.empty() || list.back() != text) list.push_back(text);
}

}  // namespace

Rig::Rig(uint64_t seed) : loop(seed), device(loop), tap(std::make_shared<HostTap>(*hid, loop)) {
    device.SetTiming(TypicalTiming());
    hid->Attach(device);
    NewWizard();
}

// Here `device` is not attached to `hid`, so its flash and command log say nothing about what the
// wizard did.
Rig::Rig(uint64_t seed, HidBackend& deviceSide)
    : loop(seed), device(loop), tap(std::make_shared<HostTap>(deviceSide, loop)) {
    NewWizard();
}

Rig::~Rig() {
    // The sheet uses the guard and the shell, and the guard's notice is built on the shell.
    // Default member destruction would drop the shell before the guard.
    sheet.reset();
    guard.reset();
    shell.reset();
}

void Rig::OldBootloader() {
    PrepareDevice(device, StartingState::OldBootloader);
}

void Rig::OlderFirmware() {
    PrepareDevice(device, StartingState::OlderFirmware);
}

void Rig::AgentRunning() {
    PrepareDevice(device, StartingState::AgentRunning);
    loop.RunFor(1000);  // until the agent enumerates
}

void Rig::EverythingCurrent() {
    PrepareDevice(device, StartingState::EverythingCurrent);
}

void Rig::NewWizard() {
    sheet.reset();
    guard.reset();
    shell.reset();
    shell = std::make_unique<HeadlessShell>(loop);
    sheet = std::make_unique<CHexliftSheet>(Platform{tap, loop, loop, *shell, host});
    transcript = {};
}

void Rig::NewGuardedWizard(bool writesAllowed, bool standinBuild) {
    sheet.reset();
    guard.reset();
    shell.reset();
    shell = std::make_unique<HeadlessShell>(loop);
    // The guard wraps the tap, so the tap records only what the guard lets through.
    guard = std::make_shared<StandinGuard>(tap, NoticeOn(*shell), writesAllowed, standinBuild);
    sheet = std::make_unique<CHexliftSheet>(Platform{guard, loop, loop, *shell, host});
    transcript = {};
}

void Rig::Record() {
    if (shell->HasWindow(sheet->connectPage)) {
        AppendUnique(transcript.connectStatus,
                     shell->Text(sheet->connectPage, ids::connect::kStatusLabel));
        AppendUnique(transcript.connectInfo,
                     shell->Text(sheet->connectPage, ids::connect::kInfoLabel));
    }
    if (shell->HasWindow(sheet->programmingPage))
        AppendUnique(transcript.programmingStatus,
                     shell->Text(sheet->programmingPage, ids::programming::kStatus));
}

bool Rig::RunUntil(const std::function<bool()>& done, uint32_t maxMs) {
    return loop.RunUntil(
        [&] {
            // Recording before the check also catches the text showing at the moment the wait
            // ends.
            Record();
            return done();
        },
        maxMs);
}

void Rig::ToConnectPage() {
    shell->Start();
    shell->PressNext();
    shell->Click(ids::information::kConfirmCheck);
    shell->PressNext();
    // Captures the connect page's first texts before any further time runs.
    Record();
}

bool Rig::WaitConnected(uint32_t maxMs) {
    return RunUntil([&] { return shell->Buttons().nextEnabled; }, maxMs);
}

bool Rig::RunProgramming(uint32_t maxMs) {
    if (!shell->PressNext()) return false;
    // With nothing to upgrade, Next leads straight to the finish page, which counts as false here.
    if (shell->CurrentPage() != &sheet->programmingPage) return false;
    return RunUntil([&] { return shell->Buttons().nextEnabled; }, maxMs);
}

void Rig::ToFinishPage() {
    shell->PressNext();
    Record();
}

// True means the finish page was reached, also after a failed upgrade; the verdict has to be
// checked separately.
bool Rig::RunWholeWizard() {
    ToConnectPage();
    if (!WaitConnected()) return false;
    if (shell->PressNext() && shell->CurrentPage() == &sheet->programmingPage) {
        if (!RunUntil([&] { return shell->Buttons().nextEnabled; }, 200000)) return false;
        shell->PressNext();
    }
    Record();
    return shell->CurrentPage() == &sheet->finishPage;
}

std::vector<uint8_t> Rig::CommandCodes() {
    std::vector<uint8_t> codes;
    for (const CommandRecord& command : device.Commands()) codes.push_back(command.code);
    return codes;
}

int Rig::Count(uint8_t command) {
    int n = 0;
    for (uint8_t code : CommandCodes()) n += code == command;
    return n;
}

bool Rig::FlashHolds(const HexImage& image) {
    return device.FlashCrc(image.startAddress, image.length) == image.crc;
}

bool Rig::Upgraded() {
    return FlashHolds(sheet->link.BootloaderImage()) && FlashHolds(sheet->link.FirmwareImage());
}

std::string Rig::Text(WizardPage& page, int id) {
    return shell->Text(page, id);
}

}  // namespace hexlift::scenario
