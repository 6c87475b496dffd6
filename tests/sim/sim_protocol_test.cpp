// The simulator's flash and protocol: erase, program and CRC as the device carries them out, and
// the host misbehaviour it records. Every later test trusts these semantics.
#include <gtest/gtest.h>

#include <functional>

#include "device/crc16.h"
#include "sim/sim_flash.h"
#include "tests/sim/sim_host.h"

namespace hexlift::test {
namespace {

// The firmware image's program flash records, at 0x9D007180 and 0x9D008000, fall inside this
// range; the bootloader's, at 0x9D000180, lie below it.
constexpr uint32_t kRangeStart = 0x9D007000;
constexpr uint32_t kRangeEnd = 0x9D01FFFF;

// Erased flash reads as 0xFF, so this is the expected content wherever nothing was programmed.
Bytes Erased(size_t count) {
    return Bytes(count, 0xFF);
}

TEST(SimProtocol, ProgramPutsRecordsAtTheirDeviceAddressesAndCrcCountsErasedBytes) {
    SimHost host;
    ASSERT_TRUE(host.Open());
    EXPECT_EQ(host.Exchange(EraseRange(kRangeStart, kRangeEnd)), Bytes{11});
    ASSERT_TRUE(host.Program(FirmwareHex()));

    // Upper address 0x1D00 from the type 04 record, bit 31 set: 0x1D007180 lands at 0x9D007180.
    EXPECT_EQ(host.device.ReadFlash(0x9D007180, 200), Pattern(200, 0x30));
    // These are the 16 bytes up to 0x9D00717F, right below the first record; a record placed too
    // low would show here.
    EXPECT_EQ(host.device.ReadFlash(0x9D007170, 16), Erased(16));
    EXPECT_EQ(host.device.InfoText(), "System=R482 Version=1.4_161207 Manufacturer=Quenzel");
    // The bootloader keeps its boot flash: the firmware's boot-flash words are passed over.
    EXPECT_EQ(host.device.ReadFlash(0x9FC00BE4, 12), Erased(12));

    // The window runs from 0x9D007100 to 0x9D0071FF: 0x80 erased bytes up to 0x9D00717F, then the
    // first 0x80 of the 200 programmed bytes. The CRC matches only if the gap counts as 0xFF
    // instead of being skipped.
    Bytes window = Erased(0x80);
    Bytes data = Pattern(200, 0x30);
    window.insert(window.end(), data.begin(), data.begin() + 0x80);
    EXPECT_EQ(host.device.FlashCrc(0x9D007100, 0x100), Crc16(window.data(), window.size()));

    // The host's parser works out start, length and CRC from the same hex text, so the device's
    // answer is checked against a value it did not supply. The reply carries the CRC low byte
    // first: 0x1234 would arrive as 4, 0x34, 0x12.
    HexImage image(155, FirmwareHex());
    std::optional<Bytes> crc = host.Exchange(ReadCrc(image.startAddress, image.length));
    ASSERT_TRUE(crc);
    EXPECT_EQ(*crc,
              (Bytes{4, static_cast<uint8_t>(image.crc), static_cast<uint8_t>(image.crc >> 8)}));
    EXPECT_TRUE(host.Issues().empty());
}

TEST(SimProtocol, ANewDeviceStartsErasedWhereTheOneBeforeWasProgrammed) {
    const uint32_t programmed[] = {kFlashBase, kFlashBase + kFlashSize - 4};
    {
        // The inner block ends this flash's life before the next one is constructed, so anything
        // carried over between devices would show in the reads below.
        SimFlash used;
        const uint8_t word[] = {1, 2, 3, 4};
        for (uint32_t address : programmed) used.Program(address, word, sizeof word);
        used.Program(kBootFlashBase, word, sizeof word);
    }
    SimFlash next;
    for (uint32_t address : programmed) EXPECT_EQ(next.Read(address, 4), Erased(4));
    EXPECT_EQ(next.Read(kBootFlashBase, 4), Erased(4));
}

TEST(SimProtocol, TheBootloaderNeverErasesOrOverwritesItself) {
    SimHost host;
    host.device.FactoryProgram(BootloaderHex());
    host.device.FactoryProgram(FirmwareHex());
    ASSERT_TRUE(host.Open());

    EXPECT_EQ(host.Exchange(Message(2)), Bytes{2});
    EXPECT_EQ(host.device.ReadFlash(kApplicationAreaStart, 0x2000), Erased(0x2000));
    // BootloaderHex adds one to its seed for the program flash block, hence 0x11 here and 0x10 in
    // boot flash.
    EXPECT_EQ(host.device.ReadFlash(0x9D000180, 100), Pattern(100, 0x11));
    EXPECT_EQ(host.device.ReadFlash(0x9FC00000, 40), Pattern(40, 0x10));

    // The range begins in the bootloader's own flash. The reply is the same as for a proper erase,
    // so only the conduct record tells the host's mistake.
    EXPECT_EQ(host.Exchange(EraseRange(0x9D000000, 0x9D00FFFF)), Bytes{11});
    EXPECT_EQ(host.device.ReadFlash(0x9D000180, 100), Pattern(100, 0x11));
    // Records for the bootloader's program flash are refused; a type 02 record sets the upper
    // address to segment × 16, which with bit 31 lies outside flash.
    EXPECT_EQ(host.Exchange(Message(
                  3, {HexRecordBytes(0x04, 0, {0x1D, 0x00}), HexRecordBytes(0x00, 0x0180, {0xAA}),
                      HexRecordBytes(0x02, 0, {0x10, 0x00}), HexRecordBytes(0x00, 0, {0xBB})})),
              Bytes{3});
    EXPECT_EQ(host.device.ReadFlash(0x9D000180, 1), Pattern(1, 0x11));

    std::vector<ConductRecord> conduct = host.device.Conduct();
    // The size is asserted before indexing. It also shows that the plain erase, command 2,
    // recorded nothing, as the first entry belongs to the ranged one.
    ASSERT_EQ(conduct.size(), 3u);
    EXPECT_EQ(conduct[0].issue, ConductIssue::EraseOutsideArea);
    EXPECT_EQ(conduct[1].issue, ConductIssue::WriteOutsideArea);
    EXPECT_EQ(conduct[1].detail, "0x9D000180");
    EXPECT_EQ(conduct[2].issue, ConductIssue::WriteOutsideArea);
    // Segment 0x1000 × 16 is 0x10000, and bit 31 makes it 0x80010000.
    EXPECT_EQ(conduct[2].detail, "0x80010000");
}

// A frame of command 1 in one report whose bytes the row may spoil.
std::array<uint8_t, 65> CommandOneReport(uint8_t reportId, uint8_t padding, uint8_t crcHigh) {
    // The order matters: the padding fills all 65 bytes, the frame then covers the first eight,
    // and the report ID goes in last because the frame's own first byte would overwrite it.
    std::array<uint8_t, 65> report;
    report.fill(padding);
    const uint8_t frame[] = {0x00, 0x01, 0x10, 0x01, 0x21, 0x10, crcHigh, 0x04};
    std::copy(std::begin(frame), std::end(frame), report.begin());
    report[0] = reportId;
    return report;
}

// The host must be open, since the path comes from its HidDevice. A failed ASSERT here leaves only
// this helper, not the calling test.
void WriteRaw(SimHost& host, std::array<uint8_t, 65> bytes) {
    uint8_t report[65];
    std::copy(bytes.begin(), bytes.end(), report);
    // A handle of its own, beside the device's: HidDevice writes only well-formed reports.
    std::unique_ptr<HidHandle> raw;
    ASSERT_EQ(host.backend->Open(host.hid.DevicePath(), raw), HidOpenResult::Opened);
    host.backend->Write(*raw, report);
    host.backend->Close(std::move(raw));
}

struct ConductCase {
    const char* name;
    std::function<void(SimHost&)> act;
    ConductIssue expected;
};

TEST(SimProtocol, ConductChecksRecordWhatTheHostDidWrong) {
    const Bytes record = HexRecordBytes(0x00, 0x7180, {1, 2, 3, 4});
    const Bytes upper = HexRecordBytes(0x04, 0, {0x1D, 0x00});
    // The rows capture the two records above by reference, so both must outlive the loop that runs
    // them.
    const std::vector<ConductCase> cases = {
        {"report ID", [](SimHost& h) { WriteRaw(h, CommandOneReport(0x01, 0xFF, 0x10)); },
         ConductIssue::BadReportId},
        {"padding", [](SimHost& h) { WriteRaw(h, CommandOneReport(0x00, 0x00, 0x10)); },
         ConductIssue::BadPadding},
        {"frame CRC", [](SimHost& h) { WriteRaw(h, CommandOneReport(0x00, 0xFF, 0x11)); },
         ConductIssue::BadFrameCrc},
        {"split record",
         [&](SimHost& h) {
             // Without its last two bytes the record is shorter than its length byte promises when
             // the message ends.
             h.Exchange(Message(3, {upper, Bytes(record.begin(), record.end() - 2)}));
         },
         ConductIssue::SplitRecord},
        {"twelve records",
         [&](SimHost& h) { h.Exchange(Message(3, std::vector<Bytes>(12, upper))); },
         ConductIssue::TooManyRecords},
        {"record checksum",
         [&](SimHost& h) {
             // The copy keeps the shared record intact for the later rows; only the last byte, its
             // checksum, is spoiled.
             Bytes bad = record;
             bad.back() ^= 1;
             h.Exchange(Message(3, {upper, bad}));
         },
         ConductIssue::BadRecordChecksum},
        {"unerased flash",
         [&](SimHost& h) {
             // The firmware already holds data at 0x9D007180, where the record is aimed.
             h.device.FactoryProgram(FirmwareHex());
             h.Exchange(Message(3, {upper, record}));
         },
         ConductIssue::ProgramOverUnerased},
        {"CRC of nothing programmed",
         [](SimHost& h) {
             h.Exchange(EraseRange(kRangeStart, kRangeEnd));
             h.Exchange(ReadCrc(0x9D007180, 16));
         },
         ConductIssue::CrcNotOfProgrammedData},
        {"CRC of another range",
         [&](SimHost& h) {
             // Four bytes are programmed at 0x9D007180, but the CRC is asked for 0x1000 bytes from
             // 0x9D007000: the range contains the data without matching it.
             h.Exchange(EraseRange(kRangeStart, kRangeEnd));
             h.Exchange(Message(3, {upper, record}));
             h.Exchange(ReadCrc(0x9D007000, 0x1000));
         },
         ConductIssue::CrcNotOfProgrammedData},
        {"CRC outside flash", [](SimHost& h) { h.Exchange(ReadCrc(0x9D4FFFF0, 0x20)); },
         ConductIssue::CrcOutsideFlash},
        {"unknown command", [](SimHost& h) { h.Exchange(Message(7)); },
         ConductIssue::UnknownCommand},
        {"short message", [](SimHost& h) { h.Exchange(Message(11, {Le32(kRangeStart)})); },
         ConductIssue::BadMessage},
    };
    for (const ConductCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new host, so neither flash nor conduct records carry over.
        SimHost host;
        ASSERT_TRUE(host.Open());
        c.act(host);
        // Comparing the whole list also fails a row that records a second issue beside the
        // expected one.
        EXPECT_EQ(host.Issues(), std::vector<ConductIssue>{c.expected});
    }
}

TEST(SimProtocol, BadFramesAreNotCarriedOutButWellFormedOnesAreLogged) {
    SimHost host;
    ASSERT_TRUE(host.Open());
    WriteRaw(host, CommandOneReport(0x00, 0xFF, 0x11));
    EXPECT_FALSE(host.Receive());
    host.scheduler.RunFor(40);
    EXPECT_EQ(host.Exchange(Message(1)), (Bytes{1, 1, 2}));
    EXPECT_EQ(host.Exchange(Message(6)), (Bytes{6, 0}));  // erased info area: the empty text
    std::vector<CommandRecord> log = host.device.Commands();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].code, 1);
    // Three empty reads of 100 ms each plus 40 ms make 340. The spoiled frame has no entry, so the
    // first one is the later, well-formed command.
    EXPECT_EQ(log[0].time, 340u);  // after three empty reads and the 40 ms
    EXPECT_EQ(log[1].code, 6);
    EXPECT_EQ(log[1].mode, SimMode::Bootloader);
}

}  // namespace
}  // namespace hexlift::test
