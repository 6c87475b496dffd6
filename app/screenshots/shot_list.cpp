#include "app/screenshots/shot_list.h"

#include "pages/control_ids.h"
#include "pages/welcome_page.h"

namespace hexlift {

namespace {

// Bounds, not pauses: a loaded machine draws and answers late.
constexpr uint32_t kPageMs = 10000;

bool Next(ShellUser& me) {
    return me.WaitUntil([&] { return me.Buttons().nextEnabled; }, kPageMs) && me.PressNext();
}

// Welcome, information (box ticked, saved when asked), connect page.
bool ToConnectPage(ShotRig& s, bool save) {
    ShellUser& me = s.user;
    if (!Next(me) ||
        !me.WaitUntil([&] { return me.Text(ids::information::kConfirmCheck) != ""; }, kPageMs))
        return false;
    if (!me.ClickControl(ids::information::kConfirmCheck)) return false;
    if (save) s.save("information");
    return Next(me);
}

bool Connected(ShellUser& me) {
    return me.WaitUntil(
        [&] {
            return me.Text(ids::connect::kStatusLabel) ==
                       "Perfect! Your R-482-6 is now successfully connected." &&
                   me.Buttons().nextEnabled;
        },
        kPageMs);
}

bool WaitForStatus(ShellUser& me, const std::string& prefix, uint32_t ms) {
    return me.WaitUntil([&] { return me.Text(ids::programming::kStatus).rfind(prefix, 0) == 0; },
                        ms);
}

int ProgramBatches(SimDevice& device) {
    int batches = 0;
    for (const CommandRecord& command : device.Commands())
        batches += command.code == CmdProgramFlash;
    return batches;
}

// A full upgrade from the welcome page to the finish page, the device plugged in late and
// held back halfway through the bootloader's records so that the bar shows where the run stands.
bool FullUpgrade(ShotRig& s) {
    ShellUser& me = s.user;
    if (!me.WaitUntil([&] { return me.Buttons().nextEnabled; }, kPageMs)) return false;
    s.save("welcome");
    me.ClickAt(kExpertSpot.CentreX(), kExpertSpot.CentreY(), true);
    if (!me.WaitUntil(
            [&] { return me.Text(ids::welcome::kVersionLine).find("EXPERT") != std::string::npos; },
            kPageMs))
        return false;
    s.save("welcome-expert");
    me.ClickAt(kExpertSpot.CentreX(), kExpertSpot.CentreY(), true);
    if (!ToConnectPage(s, true)) return false;
    me.Wait(1200);  // the waiting animation moves on
    s.save("connect-waiting");
    s.device.Plug();
    if (!Connected(me)) return false;
    s.save("connect");
    if (!me.PressNext() || !WaitForStatus(me, "2 of 3 (Bootloader): Programming", 60000))
        return false;
    const int half = int(s.sheet.link.BootloaderImage().lineCount / 22);
    s.device.AddFault(
        {FaultKind::DelayReply, CmdProgramFlash, ProgramBatches(s.device) + half, 2000});
    if (!me.WaitUntil([&] { return ProgramBatches(s.device) >= half; }, 30000)) return false;
    me.Wait(700);  // two progress ticks
    s.save("programming");
    if (!WaitForStatus(me, "3 of 3 (Firmware): Done", 90000) || !Next(me)) return false;
    s.save("finish");
    return true;
}

// A firmware-only run whose device stops answering a third of the way through the records: the
// batch and its second attempt go unanswered, and the program step fails.
bool FailedUpgrade(ShotRig& s) {
    ShellUser& me = s.user;
    const int third = int(s.sheet.link.FirmwareImage().lineCount / 33);
    for (int attempt = 0; attempt < 2; ++attempt)
        s.device.AddFault({FaultKind::DropReply, CmdProgramFlash, third + attempt});
    if (!ToConnectPage(s, false) || !Connected(me) || !me.PressNext() ||
        !WaitForStatus(me, "(Firmware): Error", 40000))
        return false;
    s.save("programming-failed");
    if (!Next(me)) return false;
    s.save("finish-failed");
    return true;
}

// A build from the stand-ins, not allowed to write: the sequencer is plugged in, and the connect
// page waits for it all the same.
bool StandinBuild(ShotRig& s) {
    if (!ToConnectPage(s, false)) return false;
    s.user.Wait(1200);
    s.save("standin");
    return true;
}

}  // namespace

const std::vector<ShotRun>& ShotRuns() {
    static const std::vector<ShotRun> runs = {
        {StartingState::OldBootloader,
         false,
         false,
         {"welcome", "welcome-expert", "information", "connect-waiting", "connect", "programming",
          "finish"},
         FullUpgrade},
        {StartingState::OlderFirmware,
         true,
         false,
         {"programming-failed", "finish-failed"},
         FailedUpgrade},
        {StartingState::OldBootloader, true, true, {"standin"}, StandinBuild},
    };
    return runs;
}

}  // namespace hexlift
