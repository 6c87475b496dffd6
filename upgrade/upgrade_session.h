#pragma once
// The upgrade itself, apart from any front end: it waits for the R-482-6 in bootloader mode,
// identifies it, decides the plan, walks the plan's phases (upgrade_run.cpp: erase, program,
// verify, then the jump to the image just written and the wait until it answers), reaches a
// verdict and, when the run did not fail, starts the device's application. It runs on the
// user-interface thread's queue (events and timers), the link and the host session, and tells its
// observers every event.
//
// Its waits (the pause after each reply, the worker's grace when it stops, the bootloader's
// start) are timers, not sleeps: the thread stays free for the user. While one runs, the link's
// events and the session's own timer ticks are held back and handled when it ends, in their
// order, as if the thread had slept: what the device sees and when is as it was.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/batch_span.h"
#include "link/bootloader_link.h"
#include "platform/host_session.h"
#include "platform/ui_queue.h"
#include "upgrade/device_mode.h"
#include "upgrade/run_progress.h"
#include "upgrade/run_task.h"
#include "upgrade/session_timer.h"
#include "upgrade/upgrade_context.h"
#include "upgrade/upgrade_observer.h"
#include "upgrade/upgrade_plan.h"
#include "upgrade/upgrade_steps.h"
#include "upgrade/upgrade_verdict.h"

namespace hexlift {

// Whether a reply to the command answers one of the run's steps.
bool IsStepCommand(uint8_t command);

// Where the search for the device stands.
enum class SearchState {
    NotStarted,  // drawn as waiting at the first start
    Waiting,     // no device identified yet
    Connected,   // identified, the plan decided and shown
};

class UpgradeSession {
  public:
    // All on the user-interface thread. Opens nothing until StartSearch.
    UpgradeSession(BootloaderLink& link, UiQueue& ui, HostSession& host);
    ~UpgradeSession();
    UpgradeSession(const UpgradeSession&) = delete;
    UpgradeSession& operator=(const UpgradeSession&) = delete;

    // Observers are told in the order they were added; one must stay alive while it is added.
    void AddObserver(UpgradeObserver& observer);
    void RemoveObserver(UpgradeObserver& observer);

    // The user's acts.
    // The hidden expert switch: the full plan even for a current device. Returns the new state.
    bool ToggleExpertMode();
    // Looks for the device every 500 ms until one is there, identifies it and decides the plan.
    void StartSearch();
    // The whole run's progress as the host is shown it: this many parts.
    static constexpr uint32_t kProgressScale = 1000;
    // Walks the plan's phases. Once.
    void StartRun();
    // The user goes on to the verdict: with nothing to do it is given now; after success (or
    // nothing to do) the device is told to start its application; then the worker stops and the
    // device is closed.
    void Finish();
    // The user (or the system) ends the session: every timer stops, what the host gave is given
    // back, the worker stops and the device is closed. A run under way ends Cancelled with the
    // cause; a session that never began a run (a look at the device) ends without a verdict.
    void Cancel(VerdictCause cause = VerdictCause::StoppedByUser);

    // What the session knows; read by the front ends.
    UpgradeContext context;
    SearchState searchState() const { return search; }
    const UpgradePlan& plan() const { return decidedPlan; }
    ProgrammingStep state() const { return step; }
    ImageSlot phase() const { return currentPhase; }
    uint32_t phaseNumber() const { return phaseIndex; }
    uint32_t phaseCount() const { return uint32_t(decidedPlan.phases.size()); }
    const UpgradeVerdict& verdict() const { return outcome; }
    DeviceMode deviceMode() const { return mode; }
    // The versions the embedded images carry.
    std::string CarriedBootloaderVersion() const { return link.BootloaderImageVersion(); }
    std::string CarriedFirmwareVersion() const { return link.FirmwareImageVersion(); }
    // From the run's first erase until its verdict: the host is held awake.
    bool Writing() const { return hostRun; }
    // A device is open (the session talks to one, or is about to close it).
    bool DeviceOpen() const { return link.hid.Connected(); }
    // The session has ended its connection for good.
    bool Closed() const { return closed && !DeviceOpen(); }
    // True from a connection's CmdReadBootInfo until its identification has ended, and while a
    // device that jumped is still looked for.
    bool IdentificationPending() const { return identificationPending || awaitingDevice; }

    // The link's reply and time-out events as its worker posts them; public so that a test can
    // deliver one that no device sent.
    void OnBootReply(uint8_t command, const uint8_t* payload, uint16_t count);
    void OnBootTimeout(uint8_t command);

  private:
    class EventSink;  // the link's eventSink: posts the link's events to this session
    DeviceRemovalReceiver RemovalReceiver();
    // The system's notice that an interface is going away; the loss itself shows through the
    // link's time-outs, as for a device that stops answering without leaving.
    void OnRemovalNotice(const std::string& path);
    void ListenToLink();

    // --- the wait that holds events back (upgrade_session.cpp)
    // Runs then after ms; meanwhile the link's events and the timers' ticks wait.
    void Pause(uint32_t ms, std::function<void()> then);
    // An event from the link or a timer: now, or after the running pause.
    void Deliver(std::function<void()> event, const SessionTimer* tick = nullptr);
    void ReleaseHeld();
    // Stops the worker granting it its grace as a pause, then continues.
    void StopWorker(std::function<void()> then);
    void OnFrame(FrameDirection direction, uint32_t time, const std::vector<uint8_t>& message);
    void CloseConnection();
    template <typename Fn>
    void Tell(Fn&& fn) {
        for (UpgradeObserver* observer : std::vector<UpgradeObserver*>(observers)) fn(*observer);
    }

    // --- finding and identifying the device (device_search.cpp)
    void OnPollTick();
    void OnReplyWatchTick();
    void Connect();
    // Stop, close, open; when the device is there, start the worker and ask for its version.
    // then(found) follows.
    void OpenAndIdentify(std::function<void(bool found)> then);
    // A new connection for a phase, looked for again every 500 ms until the device is back; then
    // follows after the first look.
    void Reconnect(std::function<void()> then);
    void StopAwaitingDevice();
    void OnBootInfo(const uint8_t* payload, uint16_t count);
    void OnFirmwareInfo(const uint8_t* payload, uint16_t count);
    void IdentificationEnded();
    void UpdateSearchState(SearchState state);
    void DecidePlan();
    void TellSearchLook(bool found);
    CarriedImages Carried() const;

    // --- the run (upgrade_run.cpp)
    RunTask Run();
    HexImage& ImageOf(ImageSlot slot);
    // The run's waits, each a continuation the coroutine awaits.
    auto Paused(uint32_t ms);
    auto Reconnected();
    auto NextPhaseDue();
    auto Identified();
    auto StepReplied();
    // A step: shown, its command sent (an erase once the device is identified), its watchdog and
    // progress poll started; true once its reply has come and confirms it.
    void EnterStep(ProgrammingStep next);
    bool RunningImageFits(const PlanPhase& phase) const;
    void SendErase(const PlanPhase& phase);
    void OnStepReply(uint8_t command, bool confirmed);
    void OnProgressTick();
    void TellProgress(int32_t done, int32_t total);
    void PhaseVerified();
    // The device is told to start the image just written.
    void Jump(const PlanPhase& written);
    // The run ends here with its cause, from wherever it was.
    void Fail(VerdictCause cause);
    // Where a run that ends now stopped, into the verdict.
    void NoteWhereStopped(ProgrammingStep left);
    VerdictCause FailureCause(bool watchdog) const;
    void EndHostRun();
    void SetVerdict(VerdictKind kind, VerdictCause cause, const char* statusText,
                    const char* infoText);

    BootloaderLink& link;
    UiQueue& ui;
    HostSession& host;
    std::shared_ptr<EventSink> sink;
    std::vector<UpgradeObserver*> observers;

    // The hold-back of events during a pause.
    SessionTimer pauseTimer;
    bool paused = false;
    struct Held {
        std::function<void()> event;
        const SessionTimer* tick;  // a timer's tick: dropped if the timer was stopped since
        uint64_t generation;
    };
    std::deque<Held> held;

    // The search and the identification of each connection.
    SessionTimer pollTimer;
    SessionTimer replyWatchTimer;
    SessionTimer reconnectTimer;
    SearchState search = SearchState::NotStarted;
    UpgradePlan decidedPlan;
    bool searching = false;
    bool identificationPending = false;
    bool versionAnswered = false;  // this identification has had its CmdReadBootInfo answered
    // The identification's last step for a device that seems current: its CRC of the firmware.
    bool firmwareCheckPending = false;
    bool firmwareConfirmed = false;
    uint32_t identifications = 0;  // attempts since the search began or the device jumped
    DeviceMode mode = DeviceMode::Unknown;

    // The run: the coroutine and what it waits for.
    RunTask run;
    std::function<void()> onIdentified;     // the erase waits for the device's identification
    std::function<void(bool)> onStepReply;  // a step waits for its reply: confirmed or not
    bool awaitingDevice = false;            // a device that jumped is not back yet
    bool removedDuringRun = false;
    SessionTimer watchdogTimer;
    SessionTimer progressTimer;
    SessionTimer nextPhaseTimer;
    ProgrammingStep step = ProgrammingStep::Idle;
    ImageSlot currentPhase = ImageSlot::None;
    // Between a phase verified and the next one's erase no step is under way: a run that ends
    // there ends after the phase last verified, whatever step was last.
    bool stepUnderWay = false;
    ImageSlot verifiedPhase = ImageSlot::None;
    uint32_t phaseIndex = 0;
    bool hostRun = false;  // the host is held awake for the run
    RunProgress progress;
    UpgradeVerdict outcome;
    // The device was told to start an image and has not identified itself since.
    bool jumpPending = false;
    uint32_t jumpedAt = 0;
    // The last verification's answer, for the mismatch's figures.
    uint16_t crcGot = 0;
    bool crcComplete = false;
    // The program step's last batch sent, for where a removal caught the transfer.
    BatchReader batches;
    uint32_t lastBatchAddress = 0;
    bool batchSent = false;
    bool runBegun = false;

    // The end.
    SessionTimer finishTimer;
    bool finished = false;             // Finish has been called
    bool startingApplication = false;  // the jump to the application is on its way
    bool closed = false;               // nothing more is handled; the device is (being) closed
};

}  // namespace hexlift
