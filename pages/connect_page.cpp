#include "pages/connect_page.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "images/hex_image.h"
#include "pages/connect_texts.h"
#include "pages/control_ids.h"
#include "pages/programming_page.h"
#include "pages/wizard_sheet.h"

namespace hexlift {

namespace {

using namespace ids::connect;
enum TimerId { kPollTimer = 1, kReplyWatchTimer = 2, kReconnectTimer = 3 };
constexpr uint32_t kPollMs = 500;
constexpr uint32_t kReplyWatchMs = 3000;
constexpr uint32_t kReplyPauseMs = 500;
constexpr uint16_t kIdentifyAttempts = 30;
constexpr uint16_t kIdentifyTimeoutMs = 200;
// The firmware check gives up well within the reply watch: a device that cannot confirm its
// firmware has it written again rather than keep the page waiting.
constexpr uint16_t kFirmwareCheckAttempts = 4;
constexpr Colour kConnectedColour = Rgb(59, 187, 8);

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

// The window the link posts to. It outlives the page when a stopping worker still holds it, and
// then drops what arrives: a page that is gone handles nothing.
class CConnect::Window final : public BootEventSink {
  public:
    Window(WizardFrame& frame, CConnect* page) : frame(frame), page(page) {}

    void PostBootReply(uint8_t command, const uint8_t* payload, uint16_t count) override {
        std::vector<uint8_t> bytes(payload, payload + count);
        frame.Post([self = Self(), command, bytes = std::move(bytes)] {
            if (self->page) self->page->OnBootReply(command, bytes.data(), uint16_t(bytes.size()));
        });
    }

    void PostBootTimeout(uint8_t command) override {
        frame.Post([self = Self(), command] {
            if (self->page) self->page->OnBootTimeout(command);
        });
    }

    // The device-interface notifications registered for this window reach the sheet.
    void PostRemoval(const std::string& path) {
        frame.Post([self = Self(), path] {
            DeviceBroadcast broadcast{kDeviceInterfaceType, path};
            if (self->page) self->page->sheet.OnDeviceChange(kDeviceRemoveComplete, &broadcast);
        });
    }

    std::weak_ptr<Window> weakSelf;
    WizardFrame& frame;
    CConnect* page;  // user-interface thread only; null once the page is gone

  private:
    std::shared_ptr<Window> Self() { return weakSelf.lock(); }
};

CConnect::CConnect(WizardSheet& sheet)
    : sheet(sheet), notifyTarget(std::make_shared<Window>(sheet.frame, this)) {
    notifyTarget->weakSelf = notifyTarget;
}

CConnect::~CConnect() {
    notifyTarget->page = nullptr;
}

const DialogTemplate& CConnect::Template() const {
    return kTemplate;
}

bool CConnect::OnSetActive() {
    window->SetFont(kStatusLabel, {"Arial Bold", 11});
    window->SetFont(kInfoLabel, {"Arial Bold", 9});
    window->SetRange(kProgressBar, 0, 10);
    window->SetStep(kProgressBar, 2);
    UpdateConnectState(0);
    Connect();
    return true;
}

void CConnect::OnTimer(int timerId) {
    if (timerId == kReconnectTimer) {
        if (OpenAndIdentify()) StopReconnecting();
        return;
    }
    if (timerId != kPollTimer && timerId != kReplyWatchTimer) return;
    if (window->GetPos(kProgressBar) >= 10)
        window->SetPos(kProgressBar, 0);
    else
        window->StepIt(kProgressBar);
    Connect();
}

std::optional<Colour> CConnect::ControlColour(int controlId) {
    if (controlId == kStatusLabel) return statusColour;
    return std::nullopt;
}

bool CConnect::OpenAndIdentify() {
    BootloaderLink& link = sheet.link;
    // The device is never closed or opened under a running worker.
    link.StopWorker();
    link.hid.CloseDevice();
    std::weak_ptr<Window> target = notifyTarget;
    bool found = link.hid.OpenDevice([target](const std::string& path) {
        if (auto window = target.lock()) window->PostRemoval(path);
    });
    identificationPending = found;
    versionAnswered = false;
    firmwareCheckPending = false;
    firmwareConfirmed = false;
    if (!found) return false;
    link.notifyWindow = notifyTarget;
    link.StartWorker();
    link.SendCommand(CmdReadBootInfo, kIdentifyAttempts, kIdentifyTimeoutMs);
    return true;
}

void CConnect::Connect() {
    if (!OpenAndIdentify()) {
        window->SetTimer(kPollTimer, kPollMs);
        UpdateConnectState(0);
        ShowAccessHint(sheet.link.hid.AccessDenied());
        return;
    }
    window->KillTimer(kPollTimer);
    window->SetTimer(kReplyWatchTimer, kReplyWatchMs);
}

// A device re-enumerates after its jump in anything from a fraction of a second to many seconds
// (a crowded hub); looking for it once would send the next erase to nothing. The programming
// page holds its erase back meanwhile, and its step watchdog bounds the wait.
void CConnect::Reconnect() {
    StopReconnecting();
    if (OpenAndIdentify()) return;
    reconnecting = true;
    window->SetTimer(kReconnectTimer, kPollMs);
}

void CConnect::StopReconnecting() {
    reconnecting = false;
    window->KillTimer(kReconnectTimer);
}

// A device that is there but may not be opened would otherwise leave the user waiting in silence.
void CConnect::ShowAccessHint(bool denied) {
    if (connectState != 0 || denied == accessHintShown) return;
    window->SetText(kInfoLabel, denied ? kAccessDeniedText : kWaitingText);
    accessHintShown = denied;
}

// The plan is shown (a page already past it stays as it is), and an erase that the programming
// page held back for the identification goes out.
void CConnect::IdentificationEnded() {
    window->KillTimer(kReplyWatchTimer);
    UpdateConnectState(1);
    identificationPending = false;
    sheet.ProgrammingPage().OnIdentified();
}

int CConnect::OnBootReply(uint8_t command, const uint8_t* payload, uint16_t count) {
    if (command == CmdReadBootInfo) {
        OnBootInfo(payload, count);
        return 1;
    }
    if (command == CmdReadFirmwareInfo) {
        OnFirmwareInfo(payload, count);
        return 1;
    }
    if (!CProgramming::IsStepCommand(command)) return 1;  // a reply to any other command: nothing
    // A reply without both CRC bytes cannot confirm the flash: it counts as a mismatch.
    const bool confirmed =
        command != CmdReadCrc ||
        (count >= 2 && uint16_t(payload[0] | payload[1] << 8) == sheet.link.CurrentImage()->crc);
    sheet.clock.Sleep(kReplyPauseMs);
    // While the identification checks the firmware, the CRC reply is the identification's.
    if (command == CmdReadCrc && firmwareCheckPending) {
        firmwareCheckPending = false;
        firmwareConfirmed = confirmed;
        IdentificationEnded();
        return 1;
    }
    sheet.ProgrammingPage().OnStepReply(command, confirmed);
    return 1;
}

void CConnect::OnBootInfo(const uint8_t* payload, uint16_t count) {
    // A reply too short to hold both version bytes is not an answer; the watch retries.
    if (count < 2) return;
    // The replies to retransmissions of a request that an identification has had answered add
    // nothing, also once that identification has ended. Handled, each would hold the page for its
    // pause and ask for the info text again: a slow device's burst of them held it for seconds,
    // and after the identification for longer than the programming step's watchdog, whose timer
    // cannot fire while the page waits.
    if (!identificationPending || versionAnswered) return;
    UpgradeContext& context = sheet.context;
    context.bootVersionMajor = int8_t(payload[0]);
    context.bootVersionMinor = int8_t(payload[1]);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d", context.bootVersionMajor, context.bootVersionMinor);
    context.bootVersionText = text;
    sheet.clock.Sleep(kReplyPauseMs);
    // A timed-out identification may have ended during the pause.
    if (!identificationPending) return;
    versionAnswered = true;
    if (context.bootVersionMajor >= 1 && context.bootVersionMinor >= 1)
        sheet.link.SendCommand(CmdReadFirmwareInfo, kIdentifyAttempts, kIdentifyTimeoutMs);
    else
        IdentificationEnded();
}

void CConnect::OnFirmwareInfo(const uint8_t* payload, uint16_t count) {
    UpgradeContext& context = sheet.context;
    // An empty answer comes without any bytes to look at.
    auto text = reinterpret_cast<const char*>(payload);
    context.deviceInfoText.assign(text, count > 0 ? strnlen(text, count) : 0);
    ApplyInfoTokens(context.deviceInfoText, context.deviceFirmwareVersion, context.deviceSystem,
                    context.deviceManufacturer);
    // Only the first answer to this identification's own request goes on with it, after the
    // pause. An info text before the version answer is left over from an earlier request (a
    // device still answering the previous wizard's): ended on it, the identification would show a
    // plan for a bootloader it has not heard of, and drop the version answer that follows.
    if (!identificationPending || !versionAnswered || firmwareCheckPending) return;
    sheet.clock.Sleep(kReplyPauseMs);
    // Before the page says that nothing needs doing, the device confirms its firmware.
    if (connectState == 0 && ChoosePlan(true) == PlanRule::Nothing) {
        firmwareCheckPending = true;
        sheet.link.SetCurrentImage(sheet.link.FirmwareImage());
        sheet.link.SendCommand(CmdReadCrc, kFirmwareCheckAttempts, kIdentifyTimeoutMs);
        return;
    }
    IdentificationEnded();
}

int CConnect::OnBootTimeout(uint8_t /*command*/) {
    if (firmwareCheckPending) {
        // Unconfirmed: the plan is to write the firmware.
        firmwareCheckPending = false;
        IdentificationEnded();
        return 0;
    }
    identificationPending = false;
    sheet.ProgrammingPage().EnterStep(ProgrammingStep::Failed);
    return 0;
}

void CConnect::UpdateConnectState(int32_t state) {
    if (state == connectState) return;
    UpgradeContext& context = sheet.context;
    if (state == 0) {
        context.bootVersionMajor = 0;
        context.bootVersionMinor = 0;
        context.deviceInfoText.clear();
        statusColour = Rgb(0, 0, 0);
        window->Invalidate(kStatusLabel);
        window->Show(kProgressBar, true);
        window->SetText(kStatusLabel, "Connecting the R-482-6");
        window->SetText(kInfoLabel, kWaitingText);
        accessHintShown = false;
        sheet.frame.SetWizardButtons(kWizardCancel);
    } else if (state == 1) {
        statusColour = kConnectedColour;
        window->Invalidate(kStatusLabel);
        window->Show(kProgressBar, false);
        window->SetPos(kProgressBar, 0);
        window->SetText(kStatusLabel, "Perfect! Your R-482-6 is now successfully connected.");
        window->SetText(kInfoLabel, DecidePlan());
        sheet.frame.SetWizardButtons(kWizardNext | kWizardCancel);
    }
    connectState = state;
}

}  // namespace hexlift
