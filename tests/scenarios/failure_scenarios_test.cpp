// Every way a programming run can fail, with the rows, colours, hint and verdict it must show, and
// never a success or a start command from the finish page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pages/control_ids.h"
#include "sim/hex_writer.h"
#include "tests/scenarios/scenario_rig.h"

namespace hexlift::scenario {
namespace {

constexpr Colour kGreen = Rgb(59, 187, 8);
constexpr Colour kRed = Rgb(255, 0, 0);
constexpr const char* kEraseHint =
    "The was an error during the erase operation.\nMaybe the R-482-6 was disconnected?\nPlease "
    "try it again.";
constexpr const char* kProgramHint =
    "The was an error during the program operation.\nMaybe the R-482-6 was disconnected?\nPlease "
    "try it again.";
constexpr const char* kVerifyHint =
    "The was an error during the verification operation.\nMaybe the R-482-6 was "
    "disconnected?\nPlease try it again.";

enum class Row { Hidden, Ok, Failed };

struct Failure {
    const char* name;
    std::function<void(Rig&)> arrange;  // before the wizard starts
    std::function<void(Rig&)> during;   // called after every event of the programming run
    Row erase, program, verify;
    const char* hint;
    const char* status;
    // When the run must have ended, from Next on the connect page: the reconnection (its worker's
    // 1 s grace) and the identification (about 2 s), then the last attempt's one pass or the 30 s
    // watchdog.
    uint32_t minMs, maxMs;
};

void PrintTo(const Failure& c, std::ostream* os) {
    *os << c.name;
}

void Drop(Rig& rig, uint8_t command) {
    rig.device.AddFault({FaultKind::DropReply, command, 0});
}

// Acts once, the first time the condition holds after an event.
std::function<void(Rig&)> Once(std::function<bool(Rig&)> condition, std::function<void(Rig&)> act) {
    auto done = std::make_shared<bool>(false);
    return [=](Rig& rig) {
        if (*done || !condition(rig)) return;
        *done = true;
        act(rig);
    };
}

const Failure kFailures[] = {
    {"EraseTimeout", [](Rig& rig) { Drop(rig, CmdEraseRange); }, nullptr, Row::Failed, Row::Failed,
     Row::Failed, kEraseHint, "(Firmware): Error", 11000, 12500},
    {"ProgramTimeout", [](Rig& rig) { Drop(rig, CmdProgramFlash); }, nullptr, Row::Ok, Row::Failed,
     Row::Failed, kProgramHint, "(Firmware): Error", 7000, 9000},
    {"VerifyTimeout", [](Rig& rig) { Drop(rig, CmdReadCrc); }, nullptr, Row::Ok, Row::Ok,
     Row::Failed, kVerifyHint, "(Firmware): Error", 10000, 20000},
    // The flash changes under the device's feet once programming has ended.
    {"CrcMismatch", nullptr,
     Once([](Rig& rig) { return rig.sheet->session.state() == ProgrammingStep::Verifying; },
          [](Rig& rig) {
              rig.device.FactoryProgram(HexText({{0x1D007180, {0, 0, 0, 0}}}));
          }),
     Row::Ok, Row::Ok, Row::Failed, kVerifyHint, "(Firmware): Error", 3000, 15000},
    {"ProgramStillRunningAtWatchdog",
     [](Rig& rig) {
         SimTiming slow = TypicalTiming();
         slow.programRecordUs = 100000;  // 1.1 s a batch: progress, but 3931 records take minutes
         rig.device.SetTiming(slow);
     },
     nullptr, Row::Ok, Row::Failed, Row::Failed, kProgramHint, "(Firmware): Error", 30000, 34000},
};

class FailureScenario : public ::testing::TestWithParam<Failure> {};

TEST_P(FailureScenario, ShowsRowsHintAndVerdictAndStartsNothing) {
    const Failure& failure = GetParam();
    Rig rig;
    rig.OlderFirmware();
    if (failure.arrange) failure.arrange(rig);
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    uint32_t start = rig.loop.TickCount();
    ASSERT_TRUE(rig.shell->PressNext());
    ASSERT_TRUE(rig.RunUntil(
        [&] {
            if (failure.during) failure.during(rig);
            return rig.shell->Buttons().nextEnabled;
        },
        60000));
    uint32_t took = rig.loop.TickCount() - start;
    EXPECT_GE(took, failure.minMs);
    EXPECT_LE(took, failure.maxMs);

    CProgramming& page = rig.sheet->programmingPage;
    EXPECT_EQ(rig.sheet->session.state(), ProgrammingStep::Failed);
    EXPECT_EQ(rig.Text(page, ids::programming::kStatus), failure.status);
    EXPECT_EQ(rig.Text(page, ids::programming::kClosingMessage),
              "Upgrade was not successful. Please press 'Next' to finish and get some hints.");
    const std::pair<int, Row> rows[] = {{ids::programming::kEraseResult, failure.erase},
                                        {ids::programming::kProgramResult, failure.program},
                                        {ids::programming::kVerifyResult, failure.verify}};
    for (auto [id, row] : rows) {
        SCOPED_TRACE(id);
        EXPECT_EQ(rig.shell->Visible(page, id), row != Row::Hidden);
        if (row == Row::Hidden) continue;
        EXPECT_EQ(rig.Text(page, id), row == Row::Ok ? "OK" : "FAILED");
        EXPECT_EQ(rig.shell->TextColour(page, id), row == Row::Ok ? kGreen : kRed);
    }
    EXPECT_FALSE(rig.shell->Enabled(page, ids::programming::kProgressBar));

    int jumps = rig.Count(CmdJumpToApp);
    rig.ToFinishPage();
    rig.loop.RunFor(5000);
    EXPECT_EQ(rig.Text(rig.sheet->finishPage, ids::finish::kVerdictLabel),
              "Sorry!\nThe upgrade was not successful.");
    EXPECT_EQ(rig.Text(rig.sheet->finishPage, ids::finish::kHintLabel), failure.hint);
    EXPECT_EQ(rig.Count(CmdJumpToApp), jumps);
    EXPECT_TRUE(rig.shell->Buttons().finishEnabled);
}

INSTANTIATE_TEST_SUITE_P(Firmware, FailureScenario, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// Failures between phases of a full upgrade: the device does not come back, or comes back and
// never answers its identification.
struct PhaseChangeFailure {
    const char* name;
    std::function<void(Rig&)> fault;
    uint32_t minMs, maxMs;  // from the jump to the end of the run
};

void PrintTo(const PhaseChangeFailure& c, std::ostream* os) {
    *os << c.name;
}

const PhaseChangeFailure kPhaseChangeFailures[] = {
    {"DeviceNotBackAfterJump",
     [](Rig& rig) {
         rig.device.AddFault({FaultKind::NoReturnAfterJump, CmdJumpToApp, 1});
     },
     31000, 33000},
    {"IdentificationTimesOut", [](Rig& rig) { Drop(rig, CmdReadBootInfo); }, 6000, 12000},
};

class PhaseChangeScenario : public ::testing::TestWithParam<PhaseChangeFailure> {};

TEST_P(PhaseChangeScenario, EndsAsAnEraseFailureOfTheNextPhase) {
    Rig rig;
    rig.OldBootloader();
    const PhaseChangeFailure& failure = GetParam();
    if (std::string(failure.name) == "DeviceNotBackAfterJump") failure.fault(rig);
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    ASSERT_TRUE(rig.shell->PressNext());
    uint32_t jumpedAt = 0;
    auto later = Once([](Rig& r) { return r.sheet->session.phase() == ImageSlot::Bootloader; },
                      [&](Rig& r) {
                          jumpedAt = r.loop.TickCount();
                          if (std::string(failure.name) != "DeviceNotBackAfterJump")
                              failure.fault(r);
                      });
    ASSERT_TRUE(rig.RunUntil(
        [&] {
            later(rig);
            return rig.shell->Buttons().nextEnabled;
        },
        120000));
    uint32_t took = rig.loop.TickCount() - jumpedAt;
    EXPECT_GE(took, failure.minMs);
    EXPECT_LE(took, failure.maxMs);
    CProgramming& page = rig.sheet->programmingPage;
    EXPECT_EQ(rig.Text(page, ids::programming::kStatus), "(Bootloader): Error");
    for (int id : ids::programming::kResults) EXPECT_EQ(rig.Text(page, id), "FAILED");
    EXPECT_EQ(rig.sheet->session.verdict().infoText, kEraseHint);
    // The erase was never sent to a device that had not identified itself.
    EXPECT_EQ(rig.Count(CmdEraseFlash), 0);
    rig.ToFinishPage();
    rig.loop.RunFor(1000);
    EXPECT_EQ(rig.Count(CmdJumpToApp), 1);
    EXPECT_EQ(rig.Text(rig.sheet->finishPage, ids::finish::kVerdictLabel),
              "Sorry!\nThe upgrade was not successful.");
}

INSTANTIATE_TEST_SUITE_P(FullUpgrade, PhaseChangeScenario,
                         ::testing::ValuesIn(kPhaseChangeFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hexlift::scenario
