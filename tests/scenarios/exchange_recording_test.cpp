// The exchange with the device, frame by frame with its virtual time, and what the pages showed,
// for whole runs of each plan and two failures, held against recordings kept in the tree: a change
// of structure must not change one byte, one millisecond or one text of a run. After a deliberate
// change of behaviour, HEXLIFT_WRITE_RECORDINGS=<folder> writes the new recordings there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "device/crc16.h"
#include "pages/control_ids.h"
#include "tests/scenarios/scenario_rig.h"

namespace hexlift::scenario {
namespace {

struct Recorded {
    const char* name;
    std::function<void(Rig&)> arrange;
};

const Recorded kRuns[] = {
    {"full", [](Rig& rig) { rig.OldBootloader(); }},
    {"firmware-only", [](Rig& rig) { rig.OlderFirmware(); }},
    {"resume", [](Rig& rig) { rig.AgentRunning(); }},
    {"nothing-to-do", [](Rig& rig) { rig.EverythingCurrent(); }},
    // Every verification reply lost: the firmware phase's verify step times out.
    {"failed-verify",
     [](Rig& rig) {
         rig.OlderFirmware();
         rig.device.AddFault({FaultKind::DropReply, CmdReadCrc, 0});
     }},
    // The power lost in the middle of the agent's programming.
    {"failed-power-cut",
     [](Rig& rig) {
         rig.OldBootloader();
         rig.device.AddFault({FaultKind::CutPowerAfter, CmdProgramFlash, 40, 0, 5});
     }},
};

// A text on one line.
std::string Escaped(const std::string& text) {
    std::string line;
    for (char c : text) {
        if (c == '\n')
            line += "\\n";
        else if (c == '\t')
            line += "\\t";
        else
            line += c;
    }
    return line;
}

std::string Hex(const std::vector<uint8_t>& bytes, size_t max) {
    std::string text;
    char digits[4];
    for (size_t i = 0; i < bytes.size() && i < max; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

// One line a frame: time, direction, command, length and CRC of the whole message, its first
// bytes. A change anywhere in a message changes its CRC.
std::string Describe(uint32_t time, const char* direction, const std::vector<uint8_t>& message) {
    std::ostringstream line;
    line << time << ' ' << direction << " len=" << message.size()
         << " crc=" << Crc16(message.data(), uint16_t(message.size())) << ' ' << Hex(message, 12);
    return line.str();
}

std::string Record(const Recorded& run) {
    Rig rig;
    run.arrange(rig);
    rig.NewWizard();
    std::ostringstream out;
    std::string lastTexts;
    auto watchTexts = [&] {
        std::string texts;
        for (WizardPage* page : {static_cast<WizardPage*>(&rig.sheet->connectPage),
                                 static_cast<WizardPage*>(&rig.sheet->programmingPage),
                                 static_cast<WizardPage*>(&rig.sheet->finishPage)}) {
            if (!rig.shell->HasWindow(*page)) continue;
            for (const ControlTemplate& control : page->Template().controls) {
                if (control.kind != ControlKind::Text) continue;
                if (!rig.shell->Visible(*page, control.id)) {
                    texts += "(hidden)|";
                    continue;
                }
                std::ostringstream colour;
                colour << std::hex << rig.shell->TextColour(*page, control.id);
                texts += Escaped(rig.shell->Text(*page, control.id)) + " #" + colour.str() + '|';
            }
        }
        if (texts != lastTexts) out << rig.loop.TickCount() << " texts " << texts << '\n';
        lastTexts = texts;
        return false;
    };
    rig.ToConnectPage();
    rig.loop.RunUntil([&] { return watchTexts() || rig.shell->Buttons().nextEnabled; }, 30000);
    if (rig.shell->PressNext() && rig.shell->CurrentPage() == &rig.sheet->programmingPage)
        rig.loop.RunUntil([&] { return watchTexts() || rig.shell->Buttons().nextEnabled; }, 200000);
    rig.shell->PressNext();
    rig.loop.RunUntil(watchTexts, 2000);
    for (const HostFrame& frame : rig.tap->Frames())
        out << Describe(frame.time, "host", frame.message) << '\n';
    for (const CommandRecord& command : rig.device.Commands())
        out << command.time << " device-got " << int(command.code) << " mode " << int(command.mode)
            << '\n';
    return out.str();
}

std::string RecordingPath(const std::string& folder, const char* name) {
    return folder + "/" + name + ".txt";
}

TEST(ExchangeRecording, EachRunMatchesItsRecording) {
    const char* writeTo = std::getenv("HEXLIFT_WRITE_RECORDINGS");
    for (const Recorded& run : kRuns) {
        SCOPED_TRACE(run.name);
        const std::string now = Record(run);
        if (writeTo) {
            std::ofstream(RecordingPath(writeTo, run.name)) << now;
            continue;
        }
        std::ifstream file(RecordingPath(HEXLIFT_RECORDINGS_DIR, run.name));
        ASSERT_TRUE(file) << "no recording for " << run.name;
        std::stringstream kept;
        kept << file.rdbuf();
        // Line by line, so that a difference names its time.
        std::istringstream a(kept.str()), b(now);
        std::string keptLine, nowLine;
        int lineNumber = 0;
        while (true) {
            const bool moreKept = bool(std::getline(a, keptLine));
            const bool moreNow = bool(std::getline(b, nowLine));
            ++lineNumber;
            if (!moreKept && !moreNow) break;
            ASSERT_EQ(keptLine, nowLine) << "line " << lineNumber;
        }
    }
}

}  // namespace
}  // namespace hexlift::scenario
