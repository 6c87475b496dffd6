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
    void OnStep(ProgrammingStep entered, ProgrammingStep) override {
        Add("step " + std::to_string(int(entered)));
    }
    void OnProgress(const ProgressEvent& progress) override {
        fractions.push_back(progress.runFraction);
    }
    void OnVerdict(const UpgradeVerdict& verdict) override {
        Add("verdict " + std::to_string(int(verdict.kind)));
        last = verdict;
    }
    // Not among the events: a jump makes the device leave, and the system says so in its time.
    void OnDeviceRemoved() override { ++removals; }
    void OnFrame(FrameDirection direction, uint32_t, const std::vector<uint8_t>& message) override {
        if (direction == FrameDirection::Sent) sent.push_back(message);
    }
    void Add(const std::string& line) { events.push_back(line); }

    std::vector<std::string> events;
    std::vector<double> fractions;
    std::vector<std::vector<uint8_t>> sent;
    UpgradeVerdict last;
    int removals = 0;
};

struct SessionRig {
    SessionRig() {
        device.SetTiming(TypicalTiming());
        hid->Attach(device);
        session.AddObserver(trace);
    }
    ~SessionRig() { session.RemoveObserver(trace); }

    bool Identify() {
        session.StartSearch();
        return loop.RunUntil([&] { return session.searchState() == SearchState::Connected; },
                             30000);
    }
    // From the plan to the verdict; true if one came.
    bool Run() {
        if (session.plan().kind != PlanKind::Nothing) session.StartRun();
        return loop.RunUntil([&] { return session.verdict().kind != VerdictKind::None; }, 200000);
    }
    // The finish: the application is started (after success), the connection ends.
    void Finish() {
        session.Finish();
        loop.RunFor(2 * kWorkerStopGraceMs);
    }
    bool Holds(const HexImage& image) {
        return device.FlashCrc(image.startAddress, image.length) == image.crc;
    }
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
        PrepareDevice(rig.device, c.state);
        rig.loop.RunFor(1000);  // a device that was powered on enumerates
        ASSERT_TRUE(rig.Identify());
        ASSERT_TRUE(rig.Run());
        rig.Finish();

        std::vector<std::string> expected{std::string("plan ") + c.rule};
        for (size_t i = 0; i < c.slots.size(); ++i) {
            expected.push_back("phase " + std::to_string(i + 1) + "/" +
                               std::to_string(c.slots.size()) + " " + std::to_string(c.slots[i]));
            for (int step = 1; step <= 4; ++step)
                expected.push_back("step " + std::to_string(step));
        }
        const VerdictKind verdict =
            c.slots.empty() ? VerdictKind::NothingToDo : VerdictKind::Upgraded;
        expected.push_back("verdict " + std::to_string(int(verdict)));
        EXPECT_EQ(rig.trace.events, expected);

        EXPECT_TRUE(rig.Holds(rig.link.BootloaderImage()));
        EXPECT_TRUE(rig.Holds(rig.link.FirmwareImage()));
        EXPECT_EQ(rig.device.Mode(), SimMode::Application);
        // The observers saw the exchange as the device did, to the last jump.
        EXPECT_EQ(rig.trace.sent, rig.DeviceCommands());
        ASSERT_FALSE(rig.trace.sent.empty());
        EXPECT_EQ(rig.trace.sent.back(), std::vector<uint8_t>{CmdJumpToApp});
        // The run's figure never falls back and ends full.
        for (size_t i = 1; i < rig.trace.fractions.size(); ++i)
            EXPECT_GE(rig.trace.fractions[i], rig.trace.fractions[i - 1]);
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
    rig.device.AddFault({FaultKind::DropReply, CmdReadCrc, 0});
    ASSERT_TRUE(rig.Identify());
    ASSERT_TRUE(rig.Run());
    const UpgradeVerdict& verdict = rig.trace.last;
    EXPECT_EQ(verdict.kind, VerdictKind::Failed);
    EXPECT_EQ(verdict.failedStep, ProgrammingStep::Verifying);
    EXPECT_EQ(verdict.failedPhase, ImageSlot::Firmware);
    EXPECT_EQ(verdict.statusText, kNotSucceededText);
    EXPECT_EQ(verdict.infoText, kVerifyHint);
    EXPECT_FALSE(rig.host.Holding());
    // Within the worker's grace the device is closed, and nothing more reaches it, the finish
    // included: a failed run does not start the half-written firmware.
    rig.loop.RunFor(kWorkerStopGraceMs + kReadTimeoutMs);
    EXPECT_EQ(rig.loop.LiveWorkers(), 0);
    EXPECT_FALSE(rig.link.hid.Connected());
    const size_t commands = rig.device.Commands().size();
    rig.Finish();
    rig.loop.RunFor(10000);
    EXPECT_EQ(rig.device.Commands().size(), commands);
    EXPECT_EQ(rig.device.Mode(), SimMode::Bootloader);
}

TEST(UpgradeSession, ACancelledRunIsFinishedByTheNextSession) {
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
                return session.phase() == ImageSlot::Bootloader &&
                       session.state() == ProgrammingStep::Programming;
            },
            60000));
        session.Cancel();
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
    session.StartRun();
    ASSERT_TRUE(loop.RunUntil([&] { return session.verdict().kind != VerdictKind::None; }, 200000));
    EXPECT_EQ(session.verdict().kind, VerdictKind::Upgraded);
}

TEST(UpgradeSession, ARemovalNoticeOfTheOpenDeviceIsToldOnce) {
    SessionRig rig;
    PrepareDevice(rig.device, StartingState::OlderFirmware);
    ASSERT_TRUE(rig.Identify());
    rig.device.Unplug();
    rig.loop.RunFor(500);
    EXPECT_EQ(rig.trace.removals, 1);
}

}  // namespace
}  // namespace hexlift
