#include "tests/scenarios/scenario_rig.h"

#include <cstdio>

namespace hexlift::scenario {

namespace {

void AppendRecord(std::string& out, uint8_t type, uint16_t offset, const uint8_t* data, size_t n) {
    uint8_t sum = uint8_t(n) + uint8_t(offset >> 8) + uint8_t(offset) + type;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, ":%02X%04X%02X", unsigned(n), offset, type);
    out += buffer;
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buffer, sizeof buffer, "%02X", data[i]);
        out += buffer;
        sum += data[i];
    }
    std::snprintf(buffer, sizeof buffer, "%02X\r\n", uint8_t(-sum));
    out += buffer;
}

void AppendUnique(std::vector<std::string>& list, const std::string& text) {
    if (list.empty() || list.back() != text) list.push_back(text);
}

}  // namespace

std::string HexText(uint32_t address, const std::vector<uint8_t>& bytes) {
    std::string text;
    uint32_t upper = ~0u;
    for (size_t i = 0; i < bytes.size(); i += 16) {
        uint32_t at = address + uint32_t(i);
        if (at >> 16 != upper) {
            upper = at >> 16;
            uint8_t data[2] = {uint8_t(upper >> 8), uint8_t(upper)};
            AppendRecord(text, 4, 0, data, 2);
        }
        AppendRecord(text, 0, uint16_t(at), bytes.data() + i,
                     std::min<size_t>(16, bytes.size() - i));
    }
    AppendRecord(text, 1, 0, nullptr, 0);
    return text;
}

std::string ApplicationWithInfo(const std::string& infoText) {
    std::vector<uint8_t> bytes(infoText.begin(), infoText.end());
    bytes.resize((bytes.size() / 16 + 1) * 16, 0);
    return HexText(0x1D008000, bytes);
}

std::string EmbeddedText(uint32_t resourceId) {
    return std::string(FindResource("Textfile", resourceId));
}

SimTiming TypicalTiming() {
    SimTiming timing;
    timing.usbReportMs = 1;
    timing.commandUs = 200;
    timing.erasePageUs = 20000;
    timing.programRecordUs = 60;
    timing.reenumerateMs = 600;
    return timing;
}

Rig::Rig(uint64_t seed) : loop(seed), device(loop) {
    device.SetTiming(TypicalTiming());
    hid.Attach(device);
    NewWizard();
}

Rig::~Rig() {
    sheet.reset();
    frame.reset();
}

void Rig::OldBootloader() {
    device.SetBootloaderVersion(1, 1);
    device.FactoryProgram(
        ApplicationWithInfo("System=R482 Version=1.3_150320 Manufacturer=Quenzel"));
}

void Rig::OlderFirmware() {
    device.SetBootloaderVersion(1, 2);
    device.FactoryProgram(
        ApplicationWithInfo("System=R482 Version=1.3_150320 Manufacturer=Quenzel"));
}

void Rig::AgentRunning() {
    device.SetBootloaderVersion(1, 1);
    device.FactoryProgram(EmbeddedText(157));
    // The bootloader area was being rewritten when the upgrade stopped.
    device.SetBootloaderIntact(false);
    device.PowerOff();
    device.PowerOn(true);
    // From here on the device keeps track of its bootloader area itself again.
    device.SetBootloaderIntact(std::nullopt);
    loop.RunFor(1000);
}

void Rig::EverythingCurrent() {
    device.SetBootloaderVersion(1, 2);
    device.FactoryProgram(EmbeddedText(155));
}

void Rig::NewWizard() {
    sheet.reset();
    frame.reset();
    frame = std::make_unique<HeadlessFrame>(loop);
    sheet = std::make_unique<CHexliftSheet>(Platform{hid, loop, loop, *frame});
    transcript = {};
}

void Rig::Record() {
    if (frame->HasWindow(sheet->connectPage)) {
        AppendUnique(transcript.connectStatus, frame->Text(sheet->connectPage, 1007));
        AppendUnique(transcript.connectInfo, frame->Text(sheet->connectPage, 1009));
    }
    if (frame->HasWindow(sheet->programmingPage))
        AppendUnique(transcript.programmingStatus, frame->Text(sheet->programmingPage, 1014));
}

bool Rig::RunUntil(const std::function<bool()>& done, uint32_t maxMs) {
    return loop.RunUntil(
        [&] {
            Record();
            return done();
        },
        maxMs);
}

void Rig::ToConnectPage() {
    frame->Start();
    frame->PressNext();
    frame->Click(1004);
    frame->PressNext();
    Record();
}

bool Rig::WaitConnected(uint32_t maxMs) {
    return RunUntil([&] { return frame->Buttons().nextEnabled; }, maxMs);
}

bool Rig::RunProgramming(uint32_t maxMs) {
    if (!frame->PressNext()) return false;
    if (frame->CurrentPage() != &sheet->programmingPage) return false;
    return RunUntil([&] { return frame->Buttons().nextEnabled; }, maxMs);
}

void Rig::ToFinishPage() {
    frame->PressNext();
    Record();
}

bool Rig::RunWholeWizard() {
    ToConnectPage();
    if (!WaitConnected()) return false;
    if (frame->PressNext() && frame->CurrentPage() == &sheet->programmingPage) {
        if (!RunUntil([&] { return frame->Buttons().nextEnabled; }, 200000)) return false;
        frame->PressNext();
    }
    Record();
    return frame->CurrentPage() == &sheet->finishPage;
}

std::vector<uint8_t> Rig::CommandCodes() {
    std::vector<uint8_t> codes;
    for (const CommandRecord& command : device.Commands()) codes.push_back(command.code);
    return codes;
}

int Rig::Count(uint8_t command) {
    int n = 0;
    for (uint8_t code : CommandCodes()) n += code == command;
    return n;
}

bool Rig::FlashHolds(const HexImage& image) {
    return device.FlashCrc(image.startAddress, image.length) == image.crc;
}

bool Rig::Upgraded() {
    return FlashHolds(sheet->link.bootloaderImage) && FlashHolds(sheet->link.firmwareImage);
}

std::string Rig::Text(WizardPage& page, int id) {
    return frame->Text(page, id);
}

}  // namespace hexlift::scenario
