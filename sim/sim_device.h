#pragma once
// A model of the R-482-6 on the far side of the USB cable, written from its protocol alone: the
// bootloader, the bootloader agent and the application, program and boot flash, commands 1 to 6,
// 10 and 11, re-enumeration after a jump, USB and flash timing, scripted and random faults, and a
// record of what the host did wrong.
//
// Time stamps are lazy: a command's effects and its reply are given time stamps when the command
// arrives, and they take effect when the host or a test next looks at the device at or after that
// time. A read that waits wakes at the next time stamp, so with a reader they happen on time. The
// model needs only the Clock seam: it runs on the deterministic scheduler and in real time alike.
// Every member may be called from any thread; the state is guarded by one mutex that is never
// held while sleeping or waiting.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "link/frame_codec.h"
#include "platform/clock.h"
#include "sim/sim_flash.h"

namespace hexlift {

// Off: no power. Dead: powered, but nothing in flash can run. Bootloader and Agent enumerate as
// the bootloader (04D8:003C); Application and the other two do not.
enum class SimMode { Off, Bootloader, Agent, Application, Dead };
// "off", "bootloader", "agent", "application", "dead".
const char* SimModeName(SimMode mode);

// All zero by default, for unit tests. Full speed USB is usbReportMs 1.
struct SimTiming {
    uint32_t usbReportMs = 0;      // one 64-byte report per this many ms, each way
    uint32_t commandUs = 0;        // handling of every command, before its flash work
    uint32_t erasePageUs = 0;      // per 4 KiB page erased
    uint32_t programRecordUs = 0;  // per record of a program batch
    uint32_t reenumerateMs = 0;    // from a jump or power-on until the device enumerates
};

enum class FaultKind {
    DropReply,
    CorruptReply,  // one bit of the frame flipped: the host's CRC test fails
    DuplicateReply,
    DelayReply,           // the reply leaves delayMs late
    CutPowerBefore,       // power fails just before the command reaches the device
    CutPowerAfter,        // power fails after `steps` records or pages (-1: all, before the reply)
    NoReturnAfterJump,    // command 5: the image started hangs; the device never enumerates
    SlowReturnAfterJump,  // command 5: the device enumerates delayMs later than usual
};

struct SimFault {
    FaultKind kind = FaultKind::DropReply;
    uint8_t command = 0;  // the command code watched
    int occurrence = 1;   // the Nth command of that code the device receives; 0: every one
    uint32_t delayMs = 0;
    int steps = -1;
};

// What the host did wrong, as the device sees it.
enum class ConductIssue {
    BadReportId,             // an output report whose byte 0 is not 0x00
    BadPadding,              // bytes after a frame's EOT in its last report that are not 0xFF
    BadFrameCrc,             // a frame whose CRC does not match (or that holds only the CRC)
    BadMessage,              // a message too short for its command, or extra bytes
    UnknownCommand,          // a code the device does not know
    EmptyBatch,              // a program command without records
    TooManyRecords,          // more than 11 records in one batch
    SplitRecord,             // a batch that ends inside a record
    BadRecordChecksum,       // an Intel HEX record whose checksum is wrong (it is not written)
    WriteOutsideArea,        // data for the running image's own area or outside flash (skipped)
    ProgramOverUnerased,     // data over bytes that were not erased
    EraseOutsideArea,        // an erase that reaches beyond the area the running image may erase
    CrcOutsideFlash,         // a CRC range that is not inside one flash (not answered)
    CrcNotOfProgrammedData,  // after an erase, a CRC range that does not match what was
                             // programmed since
};

const char* ConductIssueName(ConductIssue issue);

struct ConductRecord {
    ConductIssue issue;
    uint32_t time;  // ms
    std::string detail;
};

struct CommandRecord {
    uint8_t code;
    uint32_t time;  // ms, when the frame reached the device
    SimMode mode;   // what ran when it arrived
    std::vector<uint8_t> payload;
};

// The interface as the HID backend lists it; a new instance (and path) at every enumeration.
struct SimPresence {
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint64_t instance = 0;
    bool accessDenied = false;
};

struct SimBusyTime {
    uint64_t busUs = 0;
    uint64_t workUs = 0;
};

class SimDevice {
  public:
    // A device as delivered: plugged in and powered in its bootloader (version 1.2), whose area
    // counts as intact although its bytes are not modelled; the rest of flash is erased.
    explicit SimDevice(Clock& clock, std::string name = "r482");
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    // Settings.
    void SetTiming(const SimTiming& timing);
    void SetBootloaderVersion(uint8_t major, uint8_t minor);  // the bootloader running from now
    // What a bootloader that the agent has written reports once it runs (1.2 by default).
    void SetRewrittenBootloaderVersion(uint8_t major, uint8_t minor);
    void SetAgentVersion(uint8_t major, uint8_t minor);  // 100.1 by default
    // Whether the info text of a completely written application names a firmware the bootloader
    // starts (by default: the token System=R482).
    void SetFirmwareCheck(std::function<bool(std::string_view infoText)> check);
    // Overrides (true, false) or restores (nullopt) the tracked integrity of the bootloader area.
    void SetBootloaderIntact(std::optional<bool> intact);
    void SetAccessDenied(bool denied);  // the node exists, this user may not open it
    // How a Linux kernel and udev present each new enumeration (seen through a real kernel in
    // the kernel test): its node may carry the name of the one before it (hidraw0 again, when the
    // host had closed the old node before the disconnect), and only root may open it until udev
    // has applied the rules, for about ms after it appeared (135 to 930 ms there).
    void SetSameNodeName(bool same);
    void SetAccessAfterMs(uint32_t ms);
    void SetSilent(bool silent);  // commands are carried out, nothing is answered

    // Faults.
    void AddFault(const SimFault& fault);
    // Each reply is dropped, corrupted, duplicated or delayed (by up to 500 ms) with probability
    // perMille / 1000, drawn from one generator seeded here.
    void SetRandomFaults(uint64_t seed, uint32_t perMille);
    // Forgets the scripted faults still to come and stops the random ones.
    void ClearFaults();

    // Physical acts.
    void Unplug();  // the cable: the device runs on, the open handle fails
    void Plug();
    void PowerOff();  // flash keeps what was written; work in progress stops where it stands
    void PowerOn(bool shiftHeld);
    // Writes an Intel HEX text as an external programmer would (no conduct checks, no area
    // protection) and marks every area it wrote as completely written.
    void FactoryProgram(std::string_view hexText);

    // Observation.
    SimMode Mode();
    bool Enumerated();
    uint8_t BootloaderMajor();
    uint8_t BootloaderMinor();
    uint16_t FlashCrc(uint32_t start, uint32_t length);
    std::vector<uint8_t> ReadFlash(uint32_t start, uint32_t length);
    std::string InfoText();
    std::vector<CommandRecord> Commands();
    std::vector<ConductRecord> Conduct();
    // Every output report that reached the device, as the host wrote it.
    std::vector<std::array<uint8_t, 65>> OutputReports();
    // The model's time summed: on the bus, every report each way; at work, the handling and flash
    // work of every command received. No host can finish the same exchanges sooner.
    SimBusyTime BusyTime();
    // How long the device still works on the commands it has received, 0 when it rests: what
    // comes at the end of that work (the reply, or a scripted power cut) has not happened yet.
    uint32_t WorkLeftMs();

    // The host side (the simulated HID backend). Write and Read fail (false, -1) once the
    // instance they name has gone; Read returns 0 when timeoutMs pass without a report.
    std::optional<SimPresence> Presence();
    bool HostWrite(uint64_t instance, const uint8_t (&report)[65]);
    int HostRead(uint64_t instance, uint8_t (&data)[64], uint32_t timeoutMs);

  private:
    using Action = std::function<void(uint64_t atUs)>;
    struct InputReport {
        uint64_t readyUs;
        uint8_t data[64];
    };
    struct ReplyFaults {
        bool drop = false, corrupt = false, duplicate = false;
        uint32_t delayMs = 0;
    };
    struct Step {
        uint32_t us;
        std::function<void(uint64_t atUs)> work;
    };
    struct Command {
        std::vector<Step> steps;
        std::function<std::optional<std::vector<uint8_t>>()> reply;  // run when the steps are done
    };

    // sim_device.cpp: time, presence, the reports.
    uint64_t NowUs();
    void Advance(uint64_t nowUs);
    void Schedule(uint64_t atUs, Action action);
    bool PresentLocked() const;
    void SyncPresence(uint64_t atUs);
    void PowerOffLocked(uint64_t atUs);
    void BootLocked(uint64_t atUs, SimMode next, uint32_t extraDelayMs);
    void ReceiveReport(const uint8_t (&report)[65], uint64_t arrivalUs);
    void EmitReply(uint64_t atUs, uint8_t code, const std::vector<uint8_t>& payload,
                   ReplyFaults faults);
    void Note(ConductIssue issue, uint64_t atUs, std::string detail);

    // sim_commands.cpp: the protocol, flash work and what runs.
    void ReceiveCommand(uint64_t atUs, std::vector<uint8_t> message);
    std::optional<Command> BuildCommand(uint64_t atUs, uint8_t code,
                                        const std::vector<uint8_t>& payload);
    Command BuildErase(uint64_t atUs, AddressRange requested, bool whole);
    Command BuildProgram(uint64_t atUs, const std::vector<uint8_t>& payload);
    std::optional<Command> BuildCrc(uint64_t atUs, const std::vector<uint8_t>& payload);
    void ApplyRecord(const uint8_t* record, uint32_t& upper, bool factory, uint64_t atUs);
    void EraseChunk(const AddressRange& chunk);
    void SealAreas(bool factory);
    void Jump(uint64_t atUs, const std::vector<SimFault>& faults);
    SimMode ModeAfterBootloader();
    SimMode ModeAtPowerOn(bool shiftHeld);
    bool BootloaderIntactLocked() const;
    std::vector<SimFault> TakeFaults(uint8_t code);
    ReplyFaults ReplyFaultsFor(const std::vector<SimFault>& faults);

    Clock& clock;
    const std::string name;
    std::unique_ptr<Signal> wake;  // wakes a waiting HostRead when something changed
    std::mutex mutex;

    SimTiming timing;
    SimMode mode = SimMode::Bootloader;
    bool attached = true;
    bool usbUp = true;
    bool wasPresent = false;
    uint64_t instance = 0;
    bool accessDenied = false;
    bool sameNodeName = false;
    uint32_t accessAfterMs = 0;
    uint64_t appearedUs = 0;  // when the present enumeration appeared
    bool silent = false;
    uint8_t bootVersion[2] = {1, 2};
    uint8_t rewrittenBootVersion[2] = {1, 2};
    uint8_t agentVersion[2] = {100, 1};
    std::function<bool(std::string_view)> firmwareCheck;
    std::optional<bool> bootloaderIntactOverride;

    SimFlash flash;
    uint32_t upperAddress = 0;  // of the records the host streams
    // Each area counts as intact when the last record stream into it ended with an EOF record.
    bool bootComplete = true;
    bool appComplete = false;
    uint32_t bootWrites = 0;
    uint32_t appWrites = 0;
    // Program flash written since the last erase command: the range a CRC request should name.
    uint64_t programmedLow = UINT64_MAX;
    uint64_t programmedHigh = 0;
    // An erase came since the device started or was last asked for its version: a CRC request
    // now verifies what the host wrote. Otherwise it asks what flash holds, which any range may.
    bool verifying = false;

    FrameDecoder decoder;
    uint64_t outBusFreeUs = 0;
    uint64_t inBusFreeUs = 0;
    uint64_t busyUntilUs = 0;
    std::multimap<uint64_t, Action> timeline;  // equal stamps run in the order scheduled
    std::deque<InputReport> input;

    std::vector<SimFault> faults;
    std::map<uint8_t, int> received;  // commands received, per code
    std::mt19937_64 random{1};
    uint32_t randomPerMille = 0;

    std::vector<CommandRecord> commands;
    std::vector<ConductRecord> conduct;
    std::vector<std::array<uint8_t, 65>> reports;
    SimBusyTime busy;
};

}  // namespace hexlift
