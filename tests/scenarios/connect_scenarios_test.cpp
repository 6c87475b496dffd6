// The connect page's identification and plan, and the erase command each bootloader version
// calls for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pages/control_ids.h"
#include "tests/scenarios/scenario_rig.h"
#include "upgrade/owner_texts.h"

namespace hexlift::scenario {
namespace {

// The steps a run enters while it is watched.
struct StepTrace final : UpgradeObserver {
    explicit StepTrace(UpgradeSession& session) : session(session) { session.AddObserver(*this); }
    ~StepTrace() override { session.RemoveObserver(*this); }
    void OnStep(ProgrammingStep entered, ProgrammingStep) override { entered_.push_back(entered); }
    UpgradeSession& session;
    std::vector<ProgrammingStep>& entered = entered_;

  private:
    std::vector<ProgrammingStep> entered_;
};

using ::testing::ElementsAre;

struct VersionCase {
    uint8_t major, minor;
    const char* text;
    bool asksForInfo;
    uint8_t erase;
};

void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << c.text;
}

const VersionCase kVersions[] = {
    {1, 1, "1.1", true, CmdEraseRange},        {98, 1, "98.1", true, CmdEraseRange},
    {98, 127, "98.127", true, CmdEraseRange},  {0, 5, "0.5", false, CmdEraseFlash},
    {99, 1, "99.1", true, CmdEraseFlash},      {1, 0, "1.0", false, CmdEraseFlash},
    {2, 0, "2.0", false, CmdEraseFlash},       {0x80, 1, "-128.1", false, CmdEraseFlash},
    {1, 0x80, "1.-128", false, CmdEraseFlash}, {0xFF, 2, "-1.2", false, CmdEraseFlash},
};

class VersionScenario : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionScenario, DecidesInfoRequestPlanAndEraseCommand) {
    const VersionCase& version = GetParam();
    Rig rig;
    rig.OlderFirmware();
    rig.device.SetBootloaderVersion(version.major, version.minor);
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    UpgradeContext& context = rig.sheet->session.context;
    EXPECT_EQ(context.bootVersionText, version.text);
    std::vector<uint8_t> identification = {1, 6};
    if (!version.asksForInfo) identification.pop_back();
    EXPECT_EQ(rig.CommandCodes(), identification);
    // None of these is the bootloader carried, so every one is a full upgrade.
    EXPECT_EQ(rig.sheet->session.plan().kind, PlanKind::Full);
    if (!version.asksForInfo) {
        EXPECT_EQ(context.deviceFirmwareVersion, "N/A");
    }
    ASSERT_TRUE(rig.shell->PressNext());
    ASSERT_TRUE(rig.RunUntil(
        [&] { return rig.Count(CmdEraseFlash) + rig.Count(CmdEraseRange) > 0; }, 10000));
    EXPECT_EQ(rig.Count(version.erase), 1);
}

INSTANTIATE_TEST_SUITE_P(Bootloader, VersionScenario, ::testing::ValuesIn(kVersions),
                         [](const auto& info) {
                             return "V" + std::to_string(info.param.major) + "_" +
                                    std::to_string(info.param.minor);
                         });

TEST(ConnectScenario, WaitsForTheDeviceAndConnectsWithinAPoll) {
    Rig rig;
    SimTiming timing = TypicalTiming();
    timing.reenumerateMs = 0;  // present the moment it is plugged in
    rig.device.SetTiming(timing);
    rig.device.Unplug();
    rig.ToConnectPage();
    CConnect& page = rig.sheet->connectPage;
    EXPECT_EQ(rig.Text(page, ids::connect::kStatusLabel), "Connecting the R-482-6");
    EXPECT_EQ(rig.Text(page, ids::connect::kInfoLabel), WaitingText());
    EXPECT_FALSE(rig.shell->Buttons().nextEnabled);
    EXPECT_TRUE(rig.shell->Buttons().cancelEnabled);
    std::vector<int> positions;
    for (int tick = 0; tick < 7; ++tick) {
        rig.loop.RunFor(500);
        positions.push_back(rig.shell->Progress(page, ids::connect::kProgressBar).pos);
    }
    EXPECT_THAT(positions, ElementsAre(2, 4, 6, 8, 10, 0, 2));
    EXPECT_TRUE(rig.CommandCodes().empty());
    rig.device.Plug();
    uint32_t plugged = rig.loop.TickCount();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Count(CmdReadBootInfo) > 0; }, 2000));
    // The next poll opens it; the new worker's first pass reads (up to 100 ms) before it sends.
    EXPECT_LE(rig.device.Commands().front().time - plugged, 500u + 100u + 10u);
    ASSERT_TRUE(rig.WaitConnected());
    EXPECT_FALSE(rig.shell->Visible(page, ids::connect::kProgressBar));
}

TEST(ConnectScenario, SilentDeviceIsReconnectedEveryThreeSeconds) {
    Rig rig;
    rig.device.SetSilent(true);
    rig.ToConnectPage();
    rig.loop.RunFor(10000);
    EXPECT_FALSE(rig.shell->Buttons().nextEnabled);
    // Each attempt sends CmdReadBootInfo anew: 30 × 200 ms never runs out within 3 s.
    rig.device.SetSilent(false);
    ASSERT_TRUE(rig.WaitConnected(5000));
}

TEST(ConnectScenario, DeviceThatMayNotBeOpenedSaysWhatToDo) {
    Rig rig;
    rig.device.SetAccessDenied(true);
    rig.ToConnectPage();
    rig.loop.RunFor(3000);
    CConnect& page = rig.sheet->connectPage;
    EXPECT_EQ(rig.Text(page, ids::connect::kInfoLabel), kAccessDeniedText);
    EXPECT_EQ(rig.Text(page, ids::connect::kStatusLabel), "Connecting the R-482-6");
    rig.device.SetAccessDenied(false);
    ASSERT_TRUE(rig.WaitConnected());
}

TEST(ConnectScenario, ShortRepliesAreNeverReadPast) {
    // A CmdReadBootInfo reply of one byte is no answer: the reply watch tries again.
    Rig rig;
    rig.OlderFirmware();
    rig.ToConnectPage();
    rig.sheet->session.OnBootReply(CmdReadBootInfo, std::vector<uint8_t>{7}.data(), 1);
    EXPECT_EQ(rig.sheet->session.context.bootVersionText, "0.0");
    ASSERT_TRUE(rig.WaitConnected());
    EXPECT_EQ(rig.sheet->session.context.bootVersionText, "1.2");
}

// Each retransmission of the version request that the device answers late brings a reply of its
// own. Once the identification has ended they must neither hold the page for a pause each (the
// programming step's watchdog cannot fire meanwhile) nor change the version found.
TEST(ConnectScenario, LateVersionRepliesAfterTheIdentificationHoldNothing) {
    Rig rig;
    rig.OlderFirmware();
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    const uint32_t before = rig.loop.TickCount();
    const std::vector<uint8_t> older{1, 1};
    for (int i = 0; i < 20; ++i) rig.sheet->session.OnBootReply(CmdReadBootInfo, older.data(), 2);
    EXPECT_LT(rig.loop.TickCount() - before, 500u);
    EXPECT_EQ(rig.sheet->session.context.bootVersionText, "1.2");
}

// An info text that arrives before the version answer was not asked for by this identification:
// the plan waits for the version, and the version answer still counts.
TEST(ConnectScenario, InfoAnswerBeforeTheVersionEndsNoIdentification) {
    Rig rig;
    rig.OlderFirmware();
    rig.ToConnectPage();
    const std::string leftOver = "System=R482 Version=1.3_150320 Manufacturer=Quenzel";
    rig.sheet->session.OnBootReply(CmdReadFirmwareInfo,
                                   reinterpret_cast<const uint8_t*>(leftOver.data()),
                                   uint16_t(leftOver.size()));
    EXPECT_FALSE(rig.shell->Buttons().nextEnabled);
    ASSERT_TRUE(rig.WaitConnected());
    EXPECT_EQ(rig.sheet->session.context.bootVersionText, "1.2");
}

TEST(ConnectScenario, InfoAnswerWithoutBytesIsAnEmptyText) {
    Rig rig;
    rig.OlderFirmware();
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    rig.sheet->session.OnBootReply(CmdReadFirmwareInfo, std::vector<uint8_t>{}.data(), 0);
    EXPECT_EQ(rig.sheet->session.context.deviceInfoText, "");
}

TEST(ConnectScenario, ShortCrcReplyIsAVerifyFailure) {
    Rig rig;
    rig.OlderFirmware();
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    rig.shell->PressNext();
    CProgramming& programming = rig.sheet->programmingPage;
    ASSERT_TRUE(rig.RunUntil(
        [&] { return rig.sheet->session.state() == ProgrammingStep::Verifying; }, 60000));
    uint8_t oneByte = 0x34;
    rig.sheet->session.OnBootReply(CmdReadCrc, &oneByte, 1);
    // After the pause that follows every reply.
    rig.loop.RunFor(kReplyPauseMs);
    EXPECT_EQ(rig.sheet->session.state(), ProgrammingStep::Failed);
    EXPECT_EQ(rig.Text(programming, ids::programming::kVerifyResult), "FAILED");
}

// A reply that answers no command of the step the page is in (a late answer to the firmware check
// while the page erases, say) moves the page nowhere: a CRC that matches must not pass a run that
// has not been programmed yet, nor a mismatching one fail it. The run then goes on to its end.
TEST(ConnectScenario, ReplyOfAnotherStepPassesNothingOn) {
    struct Case {
        ProgrammingStep during;
        uint8_t command;
        bool matchingCrc;
    };
    const Case cases[] = {
        {ProgrammingStep::Erasing, CmdReadCrc, true},
        {ProgrammingStep::Erasing, CmdReadCrc, false},
        {ProgrammingStep::Erasing, CmdProgramFlash, false},
        {ProgrammingStep::Programming, CmdReadCrc, true},
        {ProgrammingStep::Programming, CmdEraseRange, false},
        {ProgrammingStep::Verifying, CmdProgramFlash, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << int(c.during) << ", reply " << int(c.command)
                                        << (c.matchingCrc ? " with the image's CRC" : ""));
        Rig rig;
        rig.OlderFirmware();
        rig.ToConnectPage();
        ASSERT_TRUE(rig.WaitConnected());
        rig.shell->PressNext();
        ASSERT_TRUE(rig.RunUntil([&] { return rig.sheet->session.state() == c.during; }, 60000));
        const uint16_t crc = rig.sheet->link.CurrentImage()->crc ^ (c.matchingCrc ? 0 : 1);
        const std::vector<uint8_t> payload =
            c.command == CmdReadCrc ? std::vector<uint8_t>{uint8_t(crc), uint8_t(crc >> 8)}
                                    : std::vector<uint8_t>{};
        StepTrace trace(rig.sheet->session);
        rig.sheet->session.OnBootReply(c.command, payload.data(), uint16_t(payload.size()));
        ASSERT_TRUE(rig.RunUntil([&] { return rig.shell->Buttons().nextEnabled; }, 200000));
        // The run goes on from where it was, as if the reply had not come.
        std::vector<ProgrammingStep> rest;
        for (int step = int(c.during) + 1; step <= int(ProgrammingStep::Done); ++step)
            rest.push_back(ProgrammingStep(step));
        EXPECT_EQ(trace.entered, rest);
        rig.ToFinishPage();
        EXPECT_EQ(rig.Text(rig.sheet->finishPage, ids::finish::kVerdictLabel),
                  "Congratulations!\nThe upgrade was successful.");
        EXPECT_TRUE(rig.FlashHolds(rig.sheet->link.FirmwareImage()));
    }
}

// After a reconnection the identification runs on the link first; the erase waits for it, so
// that it is chosen for the image that runs now and neither displaces the other.
struct IdentificationCase {
    const char* name;
    std::function<void(SimDevice&)> fault;  // from the jump to the agent on
    bool succeeds;
};

void PrintTo(const IdentificationCase& c, std::ostream* os) {
    *os << c.name;
}

const IdentificationCase kIdentifications[] = {
    {"AtOnce", [](SimDevice&) {}, true},
    {"SlowerThanTheNextErase",
     [](SimDevice& device) {
         device.AddFault({FaultKind::DelayReply, CmdReadBootInfo, 0, 2500});
     },
     true},
    {"SlowInfoText",
     [](SimDevice& device) {
         device.AddFault({FaultKind::DelayReply, CmdReadFirmwareInfo, 0, 1800});
     },
     true},
    {"Never",
     [](SimDevice& device) {
         device.AddFault({FaultKind::DropReply, CmdReadBootInfo, 0});
     },
     false},
};

class IdentificationScenario : public ::testing::TestWithParam<IdentificationCase> {};

TEST_P(IdentificationScenario, EraseFollowsTheIdentificationOfTheImageThatRuns) {
    const IdentificationCase& identification = GetParam();
    Rig rig;
    rig.OldBootloader();
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    rig.shell->PressNext();
    bool faulted = false;
    ASSERT_TRUE(rig.RunUntil(
        [&] {
            if (!faulted && rig.sheet->session.phase() == ImageSlot::Bootloader) {
                identification.fault(rig.device);
                faulted = true;
            }
            return rig.shell->Buttons().nextEnabled;
        },
        200000));
    // The agent was never sent the bootloader 1.1's ranged erase, which covers its own image.
    std::vector<CommandRecord> commands = rig.device.Commands();
    for (const CommandRecord& command : commands) {
        if (command.mode == SimMode::Agent) {
            EXPECT_NE(command.code, CmdEraseRange);
        }
    }
    EXPECT_TRUE(rig.device.Conduct().empty());
    EXPECT_EQ((rig.sheet->session.verdict().kind != VerdictKind::Failed), identification.succeeds);
    EXPECT_EQ(rig.Upgraded(), identification.succeeds);
    if (identification.succeeds) {
        EXPECT_EQ(rig.Count(CmdEraseFlash), 1);  // the agent's
        EXPECT_EQ(rig.Count(CmdEraseRange), 2);  // the old and the new bootloader's
    }
}

INSTANTIATE_TEST_SUITE_P(Reconnection, IdentificationScenario,
                         ::testing::ValuesIn(kIdentifications),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hexlift::scenario
