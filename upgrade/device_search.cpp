// Finding the device, identifying it and deciding the plan; the new connection between phases.
#include <cstdio>
#include <cstring>
#include <utility>

#include "device/device_facts.h"
#include "device/host_timing.h"
#include "images/hex_image.h"
#include "upgrade/upgrade_session.h"

namespace hexlift {

void UpgradeSession::StartSearch() {
    if (searching || closed) return;
    searching = true;
    UpdateSearchState(SearchState::Waiting);
    Connect();
}

void UpgradeSession::OnPollTick() {
    Tell([](UpgradeObserver& o) { o.OnSearchTick(); });
    Connect();
}

// The device was opened and has not identified itself within the watch: the attempt is given up
// and a new connection made.
void UpgradeSession::OnReplyWatchTick() {
    if (identificationPending)
        Tell([&](UpgradeObserver& o) { o.OnIdentificationGaveUp(identifications); });
    OnPollTick();
}

void UpgradeSession::OpenAndIdentify(std::function<void(bool found)> then) {
    // The device is never closed or opened under a running worker.
    StopWorker([this, then = std::move(then)] {
        link.hid.CloseDevice();
        const bool found = link.hid.OpenDevice(RemovalReceiver());
        identificationPending = found;
        versionAnswered = false;
        firmwareCheckPending = false;
        firmwareConfirmed = false;
        if (found) {
            ++identifications;
            ListenToLink();
            link.StartWorker();
            Tell([&](UpgradeObserver& o) { o.OnDeviceOpened(link.hid.DevicePath()); });
            link.SendCommand(CmdReadBootInfo, kIdentifyAttempts, kIdentifyTimeoutMs);
        }
        then(found);
    });
}

void UpgradeSession::Connect() {
    OpenAndIdentify([this](bool found) {
        if (!found) {
            pollTimer.Start(kPollMs, [this] { Deliver([this] { OnPollTick(); }, &pollTimer); });
            UpdateSearchState(SearchState::Waiting);
            TellSearchLook(false);
            return;
        }
        pollTimer.Stop();
        replyWatchTimer.Start(
            kReplyWatchMs, [this] { Deliver([this] { OnReplyWatchTick(); }, &replyWatchTimer); });
    });
}

void UpgradeSession::TellSearchLook(bool found) {
    const SearchLook look{found, !found && link.hid.AccessDenied()};
    if (search == SearchState::Waiting) Tell([&](UpgradeObserver& o) { o.OnSearchLook(look); });
}

// A device re-enumerates after its jump in anything from a fraction of a second to many seconds
// (a crowded hub); looking for it once would send the next erase to nothing. The run holds its
// erase back meanwhile, and its step watchdog bounds the wait.
void UpgradeSession::Reconnect(std::function<void()> then) {
    StopAwaitingDevice();
    OpenAndIdentify([this, then = std::move(then)](bool found) {
        if (!found) {
            awaitingDevice = true;
            Tell([](UpgradeObserver& o) { o.OnAwaitingDevice(); });
            reconnectTimer.Start(kPollMs, [this] {
                Deliver(
                    [this] {
                        OpenAndIdentify([this](bool back) {
                            if (back) StopAwaitingDevice();
                        });
                    },
                    &reconnectTimer);
            });
        }
        then();
    });
}

void UpgradeSession::StopAwaitingDevice() {
    awaitingDevice = false;
    reconnectTimer.Stop();
}

// The plan is shown (a run already under way keeps it), and an erase that the run held back for
// the identification goes out.
void UpgradeSession::IdentificationEnded() {
    replyWatchTimer.Stop();
    mode = IdentifiedMode(context);
    if (jumpPending) {
        jumpPending = false;
        const uint32_t ms = link.TickCount() - jumpedAt;
        Tell([&](UpgradeObserver& o) { o.OnDeviceBack(ms); });
    }
    UpdateSearchState(SearchState::Connected);
    identificationPending = false;
    if (onIdentified) std::exchange(onIdentified, nullptr)();
}

void UpgradeSession::OnBootReply(uint8_t command, const uint8_t* payload, uint16_t count) {
    if (command == CmdReadBootInfo) return OnBootInfo(payload, count);
    if (command == CmdReadFirmwareInfo) return OnFirmwareInfo(payload, count);
    if (!IsStepCommand(command)) return;  // a reply to any other command: nothing
    // A reply without both CRC bytes cannot confirm the flash: it counts as a mismatch.
    const bool complete = count >= 2;
    const uint16_t got = complete ? uint16_t(payload[0] | payload[1] << 8) : 0;
    const bool confirmed = command != CmdReadCrc || (complete && got == link.CurrentImage()->crc);
    Pause(kReplyPauseMs, [this, command, confirmed, complete, got] {
        if (command == CmdReadCrc) {
            crcGot = got;
            crcComplete = complete;
        }
        // While the identification checks the firmware, the CRC reply is the identification's.
        if (command == CmdReadCrc && firmwareCheckPending) {
            firmwareCheckPending = false;
            firmwareConfirmed = confirmed;
            IdentificationEnded();
            return;
        }
        OnStepReply(command, confirmed);
    });
}

void UpgradeSession::OnBootInfo(const uint8_t* payload, uint16_t count) {
    // A reply too short to hold both version bytes is not an answer; the watch retries.
    if (count < 2) return;
    // The replies to retransmissions of a request that an identification has had answered add
    // nothing, also once that identification has ended. Handled, each would hold the session for
    // its pause and ask for the info text again: a slow device's burst of them held it for
    // seconds, and after the identification for longer than the step watchdog.
    if (!identificationPending || versionAnswered) return;
    context.bootVersionMajor = int8_t(payload[0]);
    context.bootVersionMinor = int8_t(payload[1]);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d", context.bootVersionMajor, context.bootVersionMinor);
    context.bootVersionText = text;
    Tell([&](UpgradeObserver& o) {
        o.OnBootInfo(context.bootVersionMajor, context.bootVersionMinor);
    });
    Pause(kReplyPauseMs, [this] {
        // A timed-out identification may have ended during the pause.
        if (!identificationPending) return;
        versionAnswered = true;
        if (AnswersFirmwareInfo(context.bootVersionMajor, context.bootVersionMinor))
            link.SendCommand(CmdReadFirmwareInfo, kIdentifyAttempts, kIdentifyTimeoutMs);
        else
            IdentificationEnded();
    });
}

void UpgradeSession::OnFirmwareInfo(const uint8_t* payload, uint16_t count) {
    // An empty answer comes without any bytes to look at.
    auto text = reinterpret_cast<const char*>(payload);
    context.deviceInfoText.assign(text, count > 0 ? strnlen(text, count) : 0);
    ApplyInfoTokens(context.deviceInfoText, context.deviceFirmwareVersion, context.deviceSystem,
                    context.deviceManufacturer);
    Tell([&](UpgradeObserver& o) { o.OnFirmwareInfo(context.deviceInfoText); });
    // Only the first answer to this identification's own request goes on with it, after the
    // pause. An info text before the version answer is left over from an earlier request (a
    // device still answering the previous wizard's): ended on it, the identification would show a
    // plan for a bootloader it has not heard of, and drop the version answer that follows.
    if (!identificationPending || !versionAnswered || firmwareCheckPending) return;
    Pause(kReplyPauseMs, [this] {
        // Before the session says that nothing needs doing, the device confirms its firmware.
        if (search != SearchState::Connected &&
            ChoosePlan(context, Carried(), true).kind == PlanKind::Nothing) {
            firmwareCheckPending = true;
            link.SetCurrentImage(link.FirmwareImage());
            link.SendCommand(CmdReadCrc, kFirmwareCheckAttempts, kIdentifyTimeoutMs);
            return;
        }
        IdentificationEnded();
    });
}

void UpgradeSession::OnBootTimeout(uint8_t command) {
    if (firmwareCheckPending) {
        // Unconfirmed: the plan is to write the firmware.
        firmwareCheckPending = false;
        IdentificationEnded();
        return;
    }
    if (identificationPending && (command == CmdReadBootInfo || command == CmdReadFirmwareInfo))
        Tell([&](UpgradeObserver& o) { o.OnIdentificationGaveUp(identifications); });
    identificationPending = false;
    Fail(FailureCause(false));
}

CarriedImages UpgradeSession::Carried() const {
    return {link.AgentImage(), link.BootloaderImage(), link.FirmwareImage(),
            link.BootloaderImageVersion(), link.FirmwareImageVersion()};
}

void UpgradeSession::UpdateSearchState(SearchState state) {
    if (state == search) return;
    if (state == SearchState::Waiting) {
        context.bootVersionMajor = 0;
        context.bootVersionMinor = 0;
        context.deviceInfoText.clear();
        search = state;
        Tell([](UpgradeObserver& o) { o.OnWaiting(); });
        return;
    }
    search = state;
    DecidePlan();
}

// Once, when the device is first identified.
void UpgradeSession::DecidePlan() {
    decidedPlan = ChoosePlan(context, Carried(), firmwareConfirmed);
    Tell([&](UpgradeObserver& o) { o.OnPlanDecided(decidedPlan); });
}

}  // namespace hexlift
