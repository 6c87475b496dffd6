// The session's frame: its observers, the link's events on their way in, the pause that holds them
// back, and the end of a session.
#include "upgrade/upgrade_session.h"

#include <algorithm>

#include "device/device_facts.h"
#include "device/host_timing.h"

namespace hexlift {

// The link's eventSink. It outlives the session when a stopping worker still holds it, and then
// drops what arrives: a session that is gone handles nothing.
class UpgradeSession::EventSink final : public BootEventSink {
  public:
    EventSink(UiQueue& ui, UpgradeSession* session) : ui(ui), session(session) {}

    void PostBootReply(uint8_t command, const uint8_t* payload, uint16_t count) override {
        std::vector<uint8_t> bytes(payload, payload + count);
        ui.Post([self = Self(), command, bytes = std::move(bytes)] {
            if (UpgradeSession* s = self->session)
                s->Deliver([s, command, bytes] {
                    s->OnBootReply(command, bytes.data(), uint16_t(bytes.size()));
                });
        });
    }

    void PostBootTimeout(uint8_t command) override {
        ui.Post([self = Self(), command] {
            if (UpgradeSession* s = self->session)
                s->Deliver([s, command] { s->OnBootTimeout(command); });
        });
    }

    void PostFrame(FrameDirection direction, uint32_t time, const uint8_t* message,
                   uint16_t count) override {
        std::vector<uint8_t> bytes(message, message + count);
        ui.Post([self = Self(), direction, time, bytes = std::move(bytes)] {
            if (UpgradeSession* s = self->session) s->OnFrame(direction, time, bytes);
        });
    }

    void PostRemoval(const std::string& path) {
        ui.Post([self = Self(), path] {
            if (UpgradeSession* s = self->session) s->OnRemovalNotice(path);
        });
    }

    std::weak_ptr<EventSink> weakSelf;
    UiQueue& ui;
    UpgradeSession* session;  // user-interface thread only; null once the session is gone

  private:
    std::shared_ptr<EventSink> Self() { return weakSelf.lock(); }
};

UpgradeSession::UpgradeSession(BootloaderLink& link, UiQueue& ui, HostSession& host)
    : link(link),
      ui(ui),
      host(host),
      sink(std::make_shared<EventSink>(ui, this)),
      pauseTimer(ui),
      pollTimer(ui),
      replyWatchTimer(ui),
      reconnectTimer(ui),
      watchdogTimer(ui),
      progressTimer(ui),
      nextPhaseTimer(ui),
      finishTimer(ui) {
    sink->weakSelf = sink;
}

UpgradeSession::~UpgradeSession() {
    sink->session = nullptr;
    EndHostRun();
}

DeviceRemovalReceiver UpgradeSession::RemovalReceiver() {
    std::weak_ptr<EventSink> target = sink;
    return [target](const std::string& path) {
        if (auto s = target.lock()) s->PostRemoval(path);
    };
}

// Where the run stood when the device left: what support asks first about a failure.
void UpgradeSession::OnRemovalNotice(const std::string& path) {
    if (!link.hid.MatchesDevicePath(path)) return;
    RemovalEvent removal;
    // A device leaves when told to start another image; only a removal besides counts.
    const bool expected = jumpPending || startingApplication;
    removal.afterJump = expected;
    if (runBegun && outcome.kind == VerdictKind::None) {
        removal.step = step;
        removal.phase = currentPhase;
        removedDuringRun = !expected;
        removal.inTransfer = step == ProgrammingStep::Programming && batchSent;
        removal.lastAddress = removal.inTransfer ? lastBatchAddress : 0;
    }
    if (!expected) mode = DeviceMode::Gone;
    Tell([&](UpgradeObserver& o) { o.OnDeviceRemoved(removal); });
}

void UpgradeSession::ListenToLink() {
    link.eventSink = sink;
}

void UpgradeSession::AddObserver(UpgradeObserver& observer) {
    observers.push_back(&observer);
}

void UpgradeSession::RemoveObserver(UpgradeObserver& observer) {
    observers.erase(std::remove(observers.begin(), observers.end(), &observer), observers.end());
}

bool UpgradeSession::ToggleExpertMode() {
    context.expertMode = !context.expertMode;
    return context.expertMode;
}

void UpgradeSession::Pause(uint32_t ms, std::function<void()> then) {
    paused = true;
    pauseTimer.Start(ms, [this, then = std::move(then)] {
        pauseTimer.Stop();
        paused = false;
        if (closed) return;
        then();
        ReleaseHeld();
    });
}

void UpgradeSession::Deliver(std::function<void()> event, const SessionTimer* tick) {
    if (closed) return;
    if (!paused) return event();
    // A timer's ticks are not stacked up: one waits at most.
    if (tick)
        for (const Held& each : held)
            if (each.tick == tick) return;
    held.push_back({std::move(event), tick, tick ? tick->Generation() : 0});
}

void UpgradeSession::ReleaseHeld() {
    while (!paused && !closed && !held.empty()) {
        Held next = std::move(held.front());
        held.pop_front();
        if (next.tick && next.tick->Generation() != next.generation) continue;
        next.event();
    }
}

void UpgradeSession::StopWorker(std::function<void()> then) {
    if (!link.BeginStopWorker()) return then();
    Pause(kWorkerStopGraceMs, [this, then = std::move(then)] {
        link.EndStopWorker();
        then();
    });
}

void UpgradeSession::OnFrame(FrameDirection direction, uint32_t time,
                             const std::vector<uint8_t>& message) {
    if (direction == FrameDirection::Sent && !message.empty() && message[0] == CmdProgramFlash) {
        const BatchSpan span = batches.Read(message);
        if (span.any) {
            lastBatchAddress = span.low;
            batchSent = true;
        }
    }
    Tell([&](UpgradeObserver& o) { o.OnFrame(direction, time, message); });
    // The application has been told to start: nothing more goes to the device.
    if (startingApplication && direction == FrameDirection::Sent && !message.empty() &&
        message[0] == CmdJumpToApp)
        CloseConnection();
}

void UpgradeSession::Finish() {
    if (finished) return;
    finished = true;
    host.ClearProgress();
    if (outcome.kind == VerdictKind::None && search == SearchState::Connected &&
        decidedPlan.kind == PlanKind::Nothing)
        SetVerdict(VerdictKind::NothingToDo, VerdictCause::None, kNotNecessaryText, kRunningHint);
    if (closed) return;
    const bool succeeded =
        outcome.kind == VerdictKind::Upgraded || outcome.kind == VerdictKind::NothingToDo;
    // The device leaves its bootloader for the new firmware now, even if the user then cancels.
    if (succeeded && link.SendCommand(CmdJumpToApp, kJumpAttempts, kJumpTimeoutMs)) {
        // The connection ends once the jump is written, or at the latest after a worker's grace
        // (without a device the jump never goes out).
        startingApplication = true;
        mode = DeviceMode::Application;
        Tell([](UpgradeObserver& o) { o.OnJump({ImageSlot::Firmware}); });
        finishTimer.Start(kWorkerStopGraceMs, [this] { CloseConnection(); });
        return;
    }
    CloseConnection();
}

void UpgradeSession::Cancel(VerdictCause cause) {
    // A look at the device that never became a run has no verdict of an upgrade.
    if (outcome.kind == VerdictKind::None && runBegun) {
        NoteWhereStopped(step);
        SetVerdict(VerdictKind::Cancelled, cause, "", "");
    }
    EndHostRun();
    CloseConnection();
}

// Every timer stops and nothing more is handled; the worker gets its grace, then the device is
// closed.
void UpgradeSession::CloseConnection() {
    if (closed) return;
    closed = true;
    for (SessionTimer* timer : {&pauseTimer, &pollTimer, &replyWatchTimer, &reconnectTimer,
                                &watchdogTimer, &progressTimer, &nextPhaseTimer, &finishTimer})
        timer->Stop();
    paused = false;
    held.clear();
    auto closeDevice = [this] {
        link.hid.CloseDevice();
        Tell([](UpgradeObserver& o) { o.OnClosed(); });
    };
    if (!link.BeginStopWorker()) return closeDevice();
    finishTimer.Start(kWorkerStopGraceMs, [this, closeDevice] {
        finishTimer.Stop();
        link.EndStopWorker();
        closeDevice();
    });
}

}  // namespace hexlift
