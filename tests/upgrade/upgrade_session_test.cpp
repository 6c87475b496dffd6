// Whole runs through the upgrade session alone: no shell, no page, the simulated device on the
// deterministic scheduler. What the observers are told, what the device ends up holding, and how
// a run ends its connection.
#include "upgrade/upgrade_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/host_timing.h"
#include "platform/recording/recording_host_session.h"
#include "platform/sim/sim_scheduler.h"
#include "sim/sim_hid_backend.h"
#include "sim/sim_scenarios.h"

namespace hexlift {
namespace {

// Everything an observer is told, the frames apart, one line an event.
struct Trace final : UpgradeObserver {
    void OnPlanDecided(const UpgradePlan& plan) override { Add("plan " + plan.rule); }
    void OnPhase(const PhaseEvent& phase) override {
        Add("phase " + std::to_string(phase.number) + "/" + std::to_string(phase.count) + " " +
            std::to_string(int(phase.slot)));
    }
    // A phase adds four of these lines: EnterStep tells the erase, program and verify steps,
    // EnterDone tells Done. The step that was left is not recorded.
    void OnStep(ProgrammingStep entered, ProgrammingStep) override {
        Add("step " + std::to_string(int(entered)));
    }
    // Kept out of the events because ticks come by a timer, as many as the length of the run
    // brings, and would upset the exact comparison of the event list.
    void OnProgress(const ProgressEvent& progress) override {
        fractions.push_back(progress.runFraction);
    }
    void OnVerdict(const UpgradeVerdict& verdict) override {
        Add("verdict " + std::to_string(int(verdict.kind)));
        last = verdict;
    }
    // Not among the events: a jump makes the device leave, and the system says so in its time.
    void OnDeviceRemoved(const RemovalEvent& removal) override {
        ++removals;
        lastRemoval = removal;
    }
    void OnCrcMismatch(const CrcMismatchEvent& event) override { mismatch = event; }
    void OnDeviceNotBack(uint32_t waitedMs) override { notBackAfter = waitedMs; }
    void OnIdentificationGaveUp(uint32_t) override { ++gaveUp; }
    // Received frames are dropped, so that sent can be compared message by message with what the
    // simulated device recorded.
    void OnFrame(FrameDirection direction, uint32_t, const std::vector<uint8_t>& message) override {
        if (direction == FrameDirection::Sent) sent.push_back(message);
    }
    void Add(const std::string& line) { events.push_back(line); }

    std::vector<std::string> events;
    std::vector<double> fractions;
    std::vector<std::vector<uint8_t>> sent;
    UpgradeVerdict last;
    int removals = 0;
    RemovalEvent lastRemoval;
    CrcMismatchEvent mismatch;
    uint32_t notBackAfter = 0;
    int gaveUp = 0;
};

// Wires a device, a host and a session together in the scheduler's simulated time. Members are
// built in the order of their declaration and the later ones take the earlier in their
// constructors: the device needs the loop, the link the backend, the session the link and the
// host. Reordering them would hand over objects not yet built.
struct SessionRig {
    SessionRig() {
        device.SetTiming(TypicalTiming());
        hid->Attach(device);
        session.AddObserver(trace);
    }
    // The trace is declared last and so destroyed first; without this the session would for a
    // moment still list an observer that is gone.
    ~SessionRig() { session.RemoveObserver(trace); }

    // When this returns true the plan is there too, because UpdateSearchState sets Connected and
    // decides the plan in the same call. It returns false if the device has not identified itself
    // within 30000 ms of simulated time.
    bool Identify() {
        session.StartSearch();
        return loop.RunUntil([&] { return session.searchState() == SearchState::Connected; },
                             30000);
    }
    // From the plan to the verdict; true if one came. With nothing to do, the verdict comes as the
    // user goes on to it.
    bool Run() {
        // Identify must have succeeded before this, since the choice rests on the decided plan.
        if (session.plan().kind != PlanKind::Nothing)
            session.StartRun();
        else
            session.Finish();
        return loop.RunUntil([&] { return session.verdict().kind != VerdictKind::None; }, 200000);
    }
    // The finish: the application is started (after success), the connection ends.
    void Finish() {
        session.Finish();
        // The device is not closed under a running worker, so the connection ends some time after
        // the call; the loop has to run for that, here for twice the worker's grace.
        loop.RunFor(2 * kWorkerStopGraceMs);
    }
    // Takes the CRC from the simulated flash itself, over the image's address range, so the answer
    // does not lean on what the session reported.
    bool Holds(const HexImage& image) {
        return device.FlashCrc(image.startAddress, image.length) == image.crc;
    }
    // Lays out each recorded command as its code followed by its payload, the form that the trace
    // keeps of a sent message. A command without payload becomes a single byte.
    std::vector<std::vector<uint8_t>> DeviceCommands() {
        std::vector<std::vector<uint8_t>> messages;
        for (const CommandRecord& command : device.Commands()) {
            messages.push_back({command.code});
            messages.back().insert(messages.back().end(), command.payload.begin(),
                                   command.payload.end());
        }
        return messages;
    }

    SimScheduler loop;
    SimDevice device{loop};
    std::shared_ptr<SimHidBackend> hid = std::make_shared<SimHidBackend>();
    RecordingHostSession host{&loop};
    BootloaderLink link{hid, loop, loop};
    UpgradeSession session{link, loop, host};
    Trace trace;
};

struct PlanCase {
    const char* name;
    StartingState state;
    // Compared as a whole with the plan's rule, so a change of wording there needs the same change
    // here.
    const char* rule;
    std::vector<int> slots;  // the phases' images, in order
};

TEST(UpgradeSession, EachPlanRunsToItsVerdictWithoutAWindow) {
    const PlanCase cases[] = {
        {"full",
         StartingState::OldBootloader,
         "bootloader 1.1 is not 1.2: full upgrade",
         {1, 2, 3}},
        {"firmware only",
         StartingState::OlderFirmware,
         "firmware 1.3_150320 is not 1.4_161207: firmware only",
         {3}},
        {"resume",
         StartingState::AgentRunning,
         "the device runs the Bootloader Agent: resume",
         {2, 3}},
        {"nothing",
         StartingState::EverythingCurrent,
         "bootloader 1.2 and firmware 1.4_161207 are current: nothing to do",
         {}},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig;
        // The starting state must be in place before the search, because the identification reads
        // from the device the versions by which ChoosePlan decides.
        PrepareDevice(rig.device, c.state);
        rig.loop.RunFor(1000);  // a device that was powered on enumerates
        ASSERT_TRUE(rig.Identify());
        ASSERT_TRUE(rig.Run());
        // With nothing to do this is the second call of the session's Finish, Run having made the
        // first to bring the verdict; the expected list still holds one verdict.
        rig.Finish();

        std::vector<std::string> expected{std::string("plan ") + c.rule};
        for (size_t i = 0; i < c.slots.size(); ++i) {
            // The slots {3} give "phase 1/1 3" followed by "step 1" to "step 4"; the slots {2, 3}
            // give "phase 1/2 2" with its four steps, then "phase 2/2 3" with its own.
            expected.push_back("phase " + std::to_string(i + 1) + "/" +
                               std::to_string(c.slots.size()) + " " + std::to_string(c.slots[i]));
            for (int step = 1; step <= 4; ++step)
                expected.push_back("step " + std::to_string(step));
        }
        const VerdictKind verdict =
            c.slots.empty() ? VerdictKind::NothingToDo : VerdictKind::Upgraded;
        expected.push_back("verdict " + std::to_string(int(verdict)));
        EXPECT_EQ(rig.trace.events, expected);

        // Both images are checked whatever the phases were: one that the plan left out must
        // already have been in the flash, and must still be there.
        EXPECT_TRUE(rig.Holds(rig.link.BootloaderImage()));
        EXPECT_TRUE(rig.Holds(rig.link.FirmwareImage()));
        EXPECT_EQ(rig.device.Mode(), SimMode::Application);
        // The observers saw the exchange as the device did, to the last jump.
        EXPECT_EQ(rig.trace.sent, rig.DeviceCommands());
        ASSERT_FALSE(rig.trace.sent.empty());
        // EnterDone sends a jump after the agent and the bootloader but none after the firmware,
        // so this last one belongs to the finish.
        EXPECT_EQ(rig.trace.sent.back(), std::vector<uint8_t>{CmdJumpToApp});
        // The run's figure never falls back and ends full.
        for (size_t i = 1; i < rig.trace.fractions.size(); ++i)
            EXPECT_GE(rig.trace.fractions[i], rig.trace.fractions[i - 1]);
        // Without a phase there is no step and so no progress tick from one; back() on an empty
        // vector would be undefined.
        if (!c.slots.empty()) {
            EXPECT_DOUBLE_EQ(rig.trace.fractions.back(), 1.0);
        }
        // The connection has ended: no worker, no open device, nothing held from the host.
        EXPECT_EQ(rig.loop.LiveWorkers(), 0);
        EXPECT_FALSE(rig.link.hid.Connected());
        EXPECT_FALSE(rig.host.Holding());
    }
}

TEST(UpgradeSession, AFailedRunNamesItsStepAndEndsTheConnectionAtOnce) {
    SessionRig rig;
    PrepareDevice(rig.device, StartingState::OlderFirmware);
    // For an older firmware the plan is not Nothing, so the identification asks for no CRC. The
    // fault is first felt in the verify step, after the erase and the programming have been
    // answered.
    rig.device.AddFault({FaultKind::DropReply, CmdReadCrc, 0});
    ASSERT_TRUE(rig.Identify());
    ASSERT_TRUE(rig.Run());
    const UpgradeVerdict& verdict = rig.trace.last;
    EXPECT_EQ(verdict.kind, VerdictKind::Failed);
    EXPECT_EQ(verdict.failedStep, ProgrammingStep::Verifying);
    EXPECT_EQ(verdict.failedPhase, ImageSlot::Firmware);
    EXPECT_EQ(verdict.statusText, kNotSucceededText);
    // EnterFailed goes through the step rows from the failed one onwards and keeps the first hint
    // it sets; verifying is the last row, which leaves its own hint.
    EXPECT_EQ(verdict.infoText, kVerifyHint);
    // Holds without running the loop further, because EnterFailed ends the host's run before it
    // sets the verdict.
    EXPECT_FALSE(rig.host.Holding());
    // Within the worker's grace the device is closed, and nothing more reaches it, the finish
    // included: a failed run does not start the half-written firmware.
    rig.loop.RunFor(kWorkerStopGraceMs + kReadTimeoutMs);
    EXPECT_EQ(rig.loop.LiveWorkers(), 0);
    EXPECT_FALSE(rig.link.hid.Connected());
    // Counted before the finish, so that a jump sent by it, or a late command in the 10000 ms
    // after it, would show as a difference.
    const size_t commands = rig.device.Commands().size();
    rig.Finish();
    rig.loop.RunFor(10000);
    EXPECT_EQ(rig.device.Commands().size(), commands);
    EXPECT_EQ(rig.device.Mode(), SimMode::Bootloader);
}

TEST(UpgradeSession, ACancelledRunIsFinishedByTheNextSession) {
    // SessionRig does not serve here: the device, its backend and the host must outlive the first
    // session, since the flash it leaves behind is what the second one starts from.
    SimScheduler loop;
    SimDevice device{loop};
    device.SetTiming(TypicalTiming());
    PrepareDevice(device, StartingState::OldBootloader);
    auto hid = std::make_shared<SimHidBackend>();
    hid->Attach(device);
    RecordingHostSession host;
    {
        BootloaderLink link{hid, loop, loop};
        UpgradeSession session{link, loop, host};
        Trace trace;
        session.AddObserver(trace);
        session.StartSearch();
        ASSERT_TRUE(
            loop.RunUntil([&] { return session.searchState() == SearchState::Connected; }, 30000));
        session.StartRun();
        ASSERT_TRUE(loop.RunUntil(
            [&] {
                // Programming in this phase means that the erase of the bootloader has been
                // answered, so a stop now leaves its flash incomplete.
                return session.phase() == ImageSlot::Bootloader &&
                       session.state() == ProgrammingStep::Programming;
            },
            60000));
        session.Cancel();
        // Checked before the loop runs again: the verdict is told within Cancel, while the worker
        // and the open device need the time granted below.
        EXPECT_EQ(trace.last.kind, VerdictKind::Cancelled);
        EXPECT_FALSE(host.Holding());
        loop.RunFor(kWorkerStopGraceMs + kReadTimeoutMs);
        EXPECT_EQ(loop.LiveWorkers(), 0);
        EXPECT_FALSE(link.hid.Connected());
        session.RemoveObserver(trace);
    }
    // The agent runs, its bootloader half rewritten: a new session resumes and completes.
    BootloaderLink link{hid, loop, loop};
    UpgradeSession session{link, loop, host};
    session.StartSearch();
    ASSERT_TRUE(
        loop.RunUntil([&] { return session.searchState() == SearchState::Connected; }, 30000));
    EXPECT_EQ(session.plan().kind, PlanKind::Resume);
    // As the agent answers, StartRun begins with the bootloader phase and its erase, then goes on
    // to the firmware; it does not build on the records that the first run had written.
    session.StartRun();
    ASSERT_TRUE(loop.RunUntil([&] { return session.verdict().kind != VerdictKind::None; }, 200000));
    EXPECT_EQ(session.verdict().kind, VerdictKind::Upgraded);
}

TEST(UpgradeSession, ARemovalNoticeOfTheOpenDeviceIsToldOnce) {
    SessionRig rig;
    PrepareDevice(rig.device, StartingState::OlderFirmware);
    ASSERT_TRUE(rig.Identify());
    rig.device.Unplug();
    // Leaves time for a second report of the same removal, which would make the count 2 and fail
    // the test.
    rig.loop.RunFor(500);
    EXPECT_EQ(rig.trace.removals, 1);
}

// Runs the session until it is in this step of this phase.
bool Reach(SessionRig& rig, ImageSlot phase, ProgrammingStep step) {
    // Phase and step do not change together. After the bootloader's Done the step stays at
    // verifying while SelectPhase moves the phase to firmware, and the erase follows kNextPhaseMs
    // later; in between, firmware with verifying already matches.
    return rig.loop.RunUntil(
        [&] { return rig.session.phase() == phase && rig.session.state() == step; }, 100000);
}

// Each way a run ends early, with the cause it names, the step it was in, and where the device
// is left as the session last knew it.
TEST(UpgradeSession, AnEarlyEndNamesItsCauseStepAndTheDevicesState) {
    // The loop below calls prepare before the identification, so its faults can touch that too,
    // and act after StartRun. If act returns false, its moment was not reached and the test stops.
    struct Case {
        const char* name;
        StartingState state;
        void (*prepare)(SessionRig&);
        // Runs the session up to the moment, then does what ends the run.
        bool (*act)(SessionRig&);
        VerdictKind kind;
        VerdictCause cause;
        ProgrammingStep step;
        ImageSlot phase;
        DeviceMode device;
    };
    const Case cases[] = {
        {"not back after the agent's jump", StartingState::OldBootloader,
         [](SessionRig& rig) {
             // The search after this jump finds nothing, yet Reconnect still goes on: the phase
             // becomes bootloader, the erase step is entered and its command held back. Hence the
             // verdict names erasing in the bootloader phase, although no erase was sent.
             rig.device.AddFault({FaultKind::NoReturnAfterJump, CmdJumpToApp, 1});
         },
         [](SessionRig&) { return true; }, VerdictKind::Failed, VerdictCause::NotBackAfterJump,
         ProgrammingStep::Erasing, ImageSlot::Bootloader, DeviceMode::Gone},
        {"the agent does not answer its identification", StartingState::OldBootloader,
         [](SessionRig& rig) {
             // The search's and the run's first identifications are answered, none after.
             for (int n = 3; n < 40; ++n)
                 rig.device.AddFault({FaultKind::DropReply, CmdReadBootInfo, n});
         },
         [](SessionRig&) { return true; }, VerdictKind::Failed, VerdictCause::NoAnswer,
         ProgrammingStep::Erasing, ImageSlot::Bootloader, DeviceMode::Agent},
        {"a CRC that differs", StartingState::OlderFirmware, [](SessionRig&) {},
         [](SessionRig& rig) {
             if (!Reach(rig, ImageSlot::Firmware, ProgrammingStep::Verifying)) return false;
             // The CRC comes low byte first: 0xEF | 0xBE << 8 gives 0xBEEF, the value expected in
             // the mismatch event below.
             const uint8_t wrong[] = {0xEF, 0xBE};
             rig.session.OnBootReply(CmdReadCrc, wrong, 2);
             return true;
         },
         VerdictKind::Failed, VerdictCause::CrcMismatch, ProgrammingStep::Verifying,
         ImageSlot::Firmware, DeviceMode::Bootloader},
        {"unplugged mid-transfer", StartingState::OlderFirmware, [](SessionRig&) {},
         [](SessionRig& rig) {
             if (!Reach(rig, ImageSlot::Firmware, ProgrammingStep::Programming)) return false;
             // Lets part of the image go out first, so that the last address lies strictly inside
             // it when the cable goes.
             rig.loop.RunFor(1000);
             rig.device.Unplug();
             return true;
         },
         VerdictKind::Failed, VerdictCause::DeviceRemoved, ProgrammingStep::Programming,
         ImageSlot::Firmware, DeviceMode::Gone},
        {"stopped in the agent phase", StartingState::OldBootloader, [](SessionRig&) {},
         [](SessionRig& rig) {
             // The agent is still being written and no jump has been sent, so the device is
             // expected in its bootloader.
             if (!Reach(rig, ImageSlot::Agent, ProgrammingStep::Programming)) return false;
             rig.session.Cancel();
             return true;
         },
         VerdictKind::Cancelled, VerdictCause::StoppedByUser, ProgrammingStep::Programming,
         ImageSlot::Agent, DeviceMode::Bootloader},
        {"stopped in the bootloader phase", StartingState::OldBootloader, [](SessionRig&) {},
         [](SessionRig& rig) {
             if (!Reach(rig, ImageSlot::Bootloader, ProgrammingStep::Erasing)) return false;
             rig.session.Cancel();
             return true;
         },
         VerdictKind::Cancelled, VerdictCause::StoppedByUser, ProgrammingStep::Erasing,
         ImageSlot::Bootloader, DeviceMode::Agent},
        {"stopped in the firmware phase", StartingState::OldBootloader, [](SessionRig&) {},
         [](SessionRig& rig) {
             // Through programming: between two phases the last step still reads verifying.
             if (!Reach(rig, ImageSlot::Firmware, ProgrammingStep::Programming) ||
                 !Reach(rig, ImageSlot::Firmware, ProgrammingStep::Verifying))
                 return false;
             rig.session.Cancel(VerdictCause::StoppedBySignal);
             return true;
         },
         VerdictKind::Cancelled, VerdictCause::StoppedBySignal, ProgrammingStep::Verifying,
         ImageSlot::Firmware, DeviceMode::Bootloader},
        {"stopped between two phases", StartingState::OldBootloader, [](SessionRig&) {},
         [](SessionRig& rig) {
             // The device's mode marks this moment because the step cannot: EnterDone leaves it at
             // verifying until the next erase. The verdict is nevertheless expected to name the
             // finished phase, the agent with Done.
             if (!rig.loop.RunUntil([&] { return rig.session.deviceMode() == DeviceMode::Agent; },
                                    100000))
                 return false;
             rig.session.Cancel(VerdictCause::StoppedBySignal);
             return true;
         },
         VerdictKind::Cancelled, VerdictCause::StoppedBySignal, ProgrammingStep::Done,
         ImageSlot::Agent, DeviceMode::Agent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig;
        PrepareDevice(rig.device, c.state);
        c.prepare(rig);
        ASSERT_TRUE(rig.Identify());
        // Started directly and not through Run, which would go on to the verdict before act could
        // step in.
        rig.session.StartRun();
        ASSERT_TRUE(c.act(rig));
        ASSERT_TRUE(rig.loop.RunUntil(
            [&] { return rig.session.verdict().kind != VerdictKind::None; }, 200000));
        const UpgradeVerdict& verdict = rig.trace.last;
        EXPECT_EQ(verdict.kind, c.kind);
        EXPECT_EQ(VerdictCauseKey(verdict.cause), std::string(VerdictCauseKey(c.cause)));
        EXPECT_EQ(verdict.failedStep, c.step);
        EXPECT_EQ(verdict.failedPhase, c.phase);
        // Comparing keys makes a failure print a readable word, and the std::string on one side
        // makes it a comparison of text, not of pointers.
        EXPECT_EQ(DeviceModeKey(verdict.device), std::string(DeviceModeKey(c.device)));
        switch (c.cause) {
            case VerdictCause::NotBackAfterJump:
                // The watchdog of the erase that waited for it ended the wait.
                EXPECT_GE(rig.trace.notBackAfter, kWatchdogMs);
                break;
            case VerdictCause::NoAnswer:
                EXPECT_GE(rig.trace.gaveUp, 1);
                break;
            case VerdictCause::CrcMismatch:
                EXPECT_EQ(rig.trace.mismatch.expected, rig.link.FirmwareImage().crc);
                EXPECT_EQ(rig.trace.mismatch.got, 0xBEEF);
                EXPECT_EQ(rig.trace.mismatch.start, rig.link.FirmwareImage().startAddress);
                break;
            case VerdictCause::DeviceRemoved: {
                const RemovalEvent& removal = rig.trace.lastRemoval;
                EXPECT_EQ(removal.step, ProgrammingStep::Programming);
                // An address means something just for a removal during a transfer, so the test
                // stops here otherwise.
                ASSERT_TRUE(removal.inTransfer);
                const HexImage& image = rig.link.FirmwareImage();
                EXPECT_GT(removal.lastAddress, image.startAddress);
                EXPECT_LT(removal.lastAddress, image.startAddress + image.length);
                break;
            }
            default:
                break;
        }
        EXPECT_FALSE(rig.host.Holding());
    }
}

// A look at the device (identified, then closed without a run) is no run: no verdict at all.
TEST(UpgradeSession, ALookEndsWithoutAVerdict) {
    SessionRig rig;
    PrepareDevice(rig.device, StartingState::OldBootloader);
    ASSERT_TRUE(rig.Identify());
    rig.session.Cancel();
    rig.loop.RunFor(2 * kWorkerStopGraceMs);
    EXPECT_EQ(rig.session.verdict().kind, VerdictKind::None);
    EXPECT_TRUE(rig.session.Closed());
    // The session was asked above, the observer is asked here: rfind from position 0 matches at
    // the start of a line alone, so a plan's text that mentions a verdict would not count.
    for (const std::string& event : rig.trace.events)
        EXPECT_EQ(event.rfind("verdict", 0), std::string::npos);
}

}  // namespace
}  // namespace hexlift
