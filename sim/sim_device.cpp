// The simulated device's time line, its presence on USB and the reports that cross the cable.
#include "sim/sim_device.h"

#include <algorithm>
#include <cstring>

#include "images/hex_image.h"
#include "link/frame_codec.h"
#include "link/message_frame.h"

namespace hexlift {

// Runs the device on demand: pending events sit in a time line of stamped actions, and methods
// that depend on the current state take the mutex and call Advance before they look or change
// anything. HostWrite passes a report to ReceiveReport, which decodes it and schedules the
// finished message for ReceiveCommand at its arrival time. Replies come back through EmitReply,
// which cuts them into stamped input reports for HostRead to hand out. SyncPresence must follow
// each change to the cable, the USB state or the mode, because it renews the instance number that
// host handles are checked against.
const char* SimModeName(SimMode mode) {
    switch (mode) {
        case SimMode::Off:
            return "off";
        case SimMode::Bootloader:
            return "bootloader";
        case SimMode::Agent:
            return "agent";
        case SimMode::Application:
            return "application";
        case SimMode::Dead:
            break;
    }
    return "dead";
}

namespace {

constexpr uint64_t kUsPerMs = 1000;

}  // namespace

const char* ConductIssueName(ConductIssue issue) {
    switch (issue) {
        case ConductIssue::BadReportId:
            return "bad report ID";
        case ConductIssue::BadPadding:
            return "bad padding";
        case ConductIssue::BadFrameCrc:
            return "bad frame CRC";
        case ConductIssue::BadMessage:
            return "bad message";
        case ConductIssue::UnknownCommand:
            return "unknown command";
        case ConductIssue::EmptyBatch:
            return "empty batch";
        case ConductIssue::TooManyRecords:
            return "too many records";
        case ConductIssue::SplitRecord:
            return "split record";
        case ConductIssue::BadRecordChecksum:
            return "bad record checksum";
        case ConductIssue::WriteOutsideArea:
            return "write outside area";
        case ConductIssue::ProgramOverUnerased:
            return "program over unerased flash";
        case ConductIssue::EraseOutsideArea:
            return "erase outside area";
        case ConductIssue::CrcOutsideFlash:
            return "CRC outside flash";
        case ConductIssue::CrcNotOfProgrammedData:
            return "CRC not of programmed data";
    }
    // Reached only by a value outside the enumeration. With no default case, a compiler can warn
    // when a new issue lacks a name.
    return "?";
}

SimDevice::SimDevice(Clock& clock, std::string name)
    : clock(clock), name(std::move(name)), wake(clock.MakeSignal()) {
    firmwareCheck = [](std::string_view infoText) {
        std::string version, system, manufacturer;
        ApplyInfoTokens(infoText, version, system, manufacturer);
        return system == "R482";
    };
    // The member defaults describe an attached, running bootloader, but wasPresent starts false,
    // so this call makes the first enumeration: instance becomes 1 and appearedUs the current
    // time.
    SyncPresence(NowUs());
}

// ---- settings, faults and physical acts

void SimDevice::SetTiming(const SimTiming& value) {
    std::lock_guard lock(mutex);
    // Stamps already on the time line or in the input queue keep the values they were given under
    // the old timing.
    timing = value;
}

void SimDevice::SetBootloaderVersion(uint8_t major, uint8_t minor) {
    std::lock_guard lock(mutex);
    bootVersion[0] = major;
    bootVersion[1] = minor;
}

void SimDevice::SetRewrittenBootloaderVersion(uint8_t major, uint8_t minor) {
    std::lock_guard lock(mutex);
    rewrittenBootVersion[0] = major;
    rewrittenBootVersion[1] = minor;
}

void SimDevice::SetAgentVersion(uint8_t major, uint8_t minor) {
    std::lock_guard lock(mutex);
    agentVersion[0] = major;
    agentVersion[1] = minor;
}

void SimDevice::SetFirmwareCheck(std::function<bool(std::string_view infoText)> check) {
    std::lock_guard lock(mutex);
    firmwareCheck = std::move(check);
}

void SimDevice::SetBootloaderIntact(std::optional<bool> intact) {
    std::lock_guard lock(mutex);
    bootloaderIntactOverride = intact;
}

void SimDevice::SetAccessDenied(bool denied) {
    std::lock_guard lock(mutex);
    accessDenied = denied;
}

void SimDevice::SetSameNodeName(bool same) {
    std::lock_guard lock(mutex);
    sameNodeName = same;
}

void SimDevice::SetAccessAfterMs(uint32_t ms) {
    std::lock_guard lock(mutex);
    accessAfterMs = ms;
}

void SimDevice::SetSilent(bool value) {
    std::lock_guard lock(mutex);
    // EmitReply tests this flag when it runs, so reports it has already queued are still
    // delivered.
    silent = value;
}

void SimDevice::AddFault(const SimFault& fault) {
    std::lock_guard lock(mutex);
    faults.push_back(fault);
}

void SimDevice::SetRandomFaults(uint64_t seed, uint32_t perMille) {
    std::lock_guard lock(mutex);
    // EmitReply draws from the same generator to choose the byte it corrupts, so a scripted
    // CorruptReply also moves the random sequence on.
    random.seed(seed);
    randomPerMille = perMille;
}

void SimDevice::ClearFaults() {
    std::lock_guard lock(mutex);
    faults.clear();
    // The per-command counts in received and the state of the generator are kept.
    randomPerMille = 0;
}

void SimDevice::Unplug() {
    {
        std::lock_guard lock(mutex);
        // What fell due before the cable was pulled must run while attached is still true. The
        // time line itself is kept, so the device goes on working without the host.
        Advance(NowUs());
        attached = false;
        SyncPresence(NowUs());
    }
    // Sent after the mutex is released, so that a woken HostRead can lock it at once, find its
    // instance gone and return -1.
    wake->Notify();
}

void SimDevice::Plug() {
    {
        std::lock_guard lock(mutex);
        Advance(NowUs());
        attached = true;
        // Plugging in does not restart the device: if usbUp is set and the bootloader or agent
        // runs, it enumerates at once, without the reenumerateMs delay.
        SyncPresence(NowUs());
    }
    wake->Notify();
}

void SimDevice::PowerOff() {
    {
        std::lock_guard lock(mutex);
        uint64_t now = NowUs();
        Advance(now);
        PowerOffLocked(now);
    }
    wake->Notify();
}

void SimDevice::PowerOn(bool shiftHeld) {
    {
        std::lock_guard lock(mutex);
        uint64_t now = NowUs();
        Advance(now);
        // On a running device this is a power cycle. It empties the time line, so that no action
        // of the previous run can fire in the new one.
        if (mode != SimMode::Off) PowerOffLocked(now);
        BootLocked(now, ModeAtPowerOn(shiftHeld), 0);
    }
    wake->Notify();
}

void SimDevice::FactoryProgram(std::string_view hexText) {
    // HexImage turns the text's lines into raw records; its own parse goes to a scratch image. As
    // the bootloader's id, so that the parse does not read an info text: in a text that has none,
    // that would be megabytes of erased flash.
    HexImage image(kBootloaderImageId, hexText);
    image.Rewind();
    // Taken only after the text has been parsed, so a large image does not keep other threads off
    // the device.
    std::lock_guard lock(mutex);
    uint64_t now = NowUs();
    Advance(now);
    uint8_t record[kMaxRecordBytes];
    // A separate upper address keeps this stream from disturbing upperAddress, which belongs to
    // the records the host sends.
    uint32_t upper = 0;
    while (uint16_t count = image.ReadRecord(record)) {
        // A raw record is a length byte, two address bytes, a type, the data and a checksum: 16
        // data bytes need 21 bytes. A record shorter than its own length byte claims is skipped,
        // so ApplyRecord does not read past what was filled in.
        if (count >= 5u + record[0]) ApplyRecord(record, upper, true, now);
    }
    SealAreas(true);
}

// ---- observation

SimMode SimDevice::Mode() {
    std::lock_guard lock(mutex);
    Advance(NowUs());
    return mode;
}

bool SimDevice::Enumerated() {
    std::lock_guard lock(mutex);
    // An enumeration that fell due since the last look is still waiting on the time line; without
    // this step the answer would be out of date.
    Advance(NowUs());
    return PresentLocked();
}

uint8_t SimDevice::BootloaderMajor() {
    std::lock_guard lock(mutex);
    Advance(NowUs());
    return bootVersion[0];
}

uint8_t SimDevice::BootloaderMinor() {
    std::lock_guard lock(mutex);
    Advance(NowUs());
    return bootVersion[1];
}

uint16_t SimDevice::FlashCrc(uint32_t start, uint32_t length) {
    std::lock_guard lock(mutex);
    Advance(NowUs());
    return flash.Crc(start, length);
}

std::vector<uint8_t> SimDevice::ReadFlash(uint32_t start, uint32_t length) {
    std::lock_guard lock(mutex);
    Advance(NowUs());
    return flash.Read(start, length);
}

std::string SimDevice::InfoText() {
    std::lock_guard lock(mutex);
    Advance(NowUs());
    return flash.InfoText();
}

std::vector<CommandRecord> SimDevice::Commands() {
    std::lock_guard lock(mutex);
    Advance(NowUs());
    return commands;
}

std::vector<ConductRecord> SimDevice::Conduct() {
    std::lock_guard lock(mutex);
    Advance(NowUs());
    return conduct;
}

std::vector<std::array<uint8_t, 65>> SimDevice::OutputReports() {
    // No Advance is needed, because ReceiveReport stores each report during the write itself and
    // not through the time line.
    std::lock_guard lock(mutex);
    return reports;
}

SimBusyTime SimDevice::BusyTime() {
    std::lock_guard lock(mutex);
    Advance(NowUs());
    return busy;
}

uint32_t SimDevice::WorkLeftMs() {
    std::lock_guard lock(mutex);
    const uint64_t now = NowUs();
    Advance(now);
    // Rounds up, so that 0 means the work is really over: 2500 us left gives 3 ms, and 1 us gives
    // 1 ms.
    return busyUntilUs > now ? static_cast<uint32_t>((busyUntilUs - now + kUsPerMs - 1) / kUsPerMs)
                             : 0;
}

// ---- the host side

std::optional<SimPresence> SimDevice::Presence() {
    std::lock_guard lock(mutex);
    const uint64_t now = NowUs();
    Advance(now);
    if (!PresentLocked()) return std::nullopt;
    // With accessAfterMs 300, a device that appeared at 2,000,000 us is refused until 2,300,000 us
    // and open from that moment on.
    const bool beforeUdev = now < appearedUs + uint64_t{accessAfterMs} * kUsPerMs;
    // The USB identity is the simulated device's own, not the program's (device/device_facts.h).
    return SimPresence{"/sim/" + name + "/hidraw" + std::to_string(sameNodeName ? 0 : instance),
                       0x04D8, 0x003C, instance, accessDenied || beforeUdev};
}

bool SimDevice::HostWrite(uint64_t handle, const uint8_t (&report)[65]) {
    uint64_t busUs = 0;
    {
        std::lock_guard lock(mutex);
        uint64_t now = NowUs();
        Advance(now);
        if (!PresentLocked() || handle != instance) return false;
        // Output reports queue behind one another. With usbReportMs 1, a write at 10,000 us while
        // the bus is taken until 12,000 us arrives at 13,000 us, and the caller sleeps 3 ms.
        uint64_t arrival = std::max(now, outBusFreeUs) + timing.usbReportMs * kUsPerMs;
        outBusFreeUs = arrival;
        busy.busUs += timing.usbReportMs * kUsPerMs;
        // Decoding happens now, under the lock, but the command is stamped with the arrival time
        // and takes effect only when Advance gets there.
        ReceiveReport(report, arrival);
        busUs = arrival - now;
    }
    // The write is synchronous: it returns when the report has crossed the bus.
    if (busUs > 0) clock.Sleep(static_cast<uint32_t>((busUs + kUsPerMs - 1) / kUsPerMs));
    // Presence is tested once, before the report is sent, so the result stays true if the device
    // vanishes during the sleep.
    return true;
}

int SimDevice::HostRead(uint64_t handle, uint8_t (&data)[64], uint32_t timeoutMs) {
    const uint64_t deadline = NowUs() + timeoutMs * kUsPerMs;
    for (;;) {
        uint64_t waitUs;
        {
            std::lock_guard lock(mutex);
            uint64_t now = NowUs();
            Advance(now);
            if (!PresentLocked() || handle != instance) return -1;
            // Tested before the deadline, so a timeout of 0 still fetches a report that is ready.
            // Looking at the front is enough, since EmitReply queues reports in rising order of
            // readyUs.
            if (!input.empty() && input.front().readyUs <= now) {
                std::memcpy(data, input.front().data, sizeof data);
                input.pop_front();
                return 64;
            }
            if (now >= deadline) return 0;
            uint64_t wakeUs = deadline;
            if (!input.empty()) wakeUs = std::min(wakeUs, input.front().readyUs);
            // Actions run only inside Advance, so the reader itself must wake for the next one: it
            // may queue a reply or end the enumeration.
            if (!timeline.empty()) wakeUs = std::min(wakeUs, timeline.begin()->first);
            waitUs = wakeUs - now;
        }
        // Rounds up, because a wait of 0 ms for a remainder below 1 ms would make the loop spin.
        // An early wake does no harm, as everything is tested again.
        wake->Wait(static_cast<uint32_t>((waitUs + kUsPerMs - 1) / kUsPerMs));
    }
}

// ---- time line and presence

uint64_t SimDevice::NowUs() {
    // Time moves in whole milliseconds, so an action stamped 2300 us runs once the clock shows 3
    // ms.
    return uint64_t{clock.TickCount()} * kUsPerMs;
}

void SimDevice::Advance(uint64_t nowUs) {
    while (!timeline.empty() && timeline.begin()->first <= nowUs) {
        // The entry is taken out before it runs, because an action may schedule others or, through
        // PowerOffLocked, clear the whole time line, which would destroy the function being
        // executed.
        auto due = timeline.extract(timeline.begin());
        // The action receives its own stamp, not nowUs, so follow-up times do not depend on how
        // late the host looked. Anything it schedules up to nowUs runs in this same loop.
        due.mapped()(due.key());
    }
}

void SimDevice::Schedule(uint64_t atUs, Action action) {
    timeline.emplace(atUs, std::move(action));
}

bool SimDevice::PresentLocked() const {
    // After a boot usbUp turns true in every mode, so the mode test is what keeps a running
    // application off the simulated bus.
    return attached && usbUp && (mode == SimMode::Bootloader || mode == SimMode::Agent);
}

void SimDevice::SyncPresence(uint64_t atUs) {
    bool present = PresentLocked();
    // Without a change, queued input and a half-received frame must survive, so repeated calls
    // have no effect.
    if (present == wasPresent) return;
    // Every appearance is a new interface: a handle on the old one fails from now on.
    wasPresent = present;
    // Counts disappearances too, so successive enumerations get 1, 3, 5 and so on.
    ++instance;
    if (present) appearedUs = atUs;
    // Replies not yet read, and below any partly decoded frame, belong to the old connection and
    // must not leak into the next one.
    input.clear();
    decoder = FrameDecoder{};
}

void SimDevice::PowerOffLocked(uint64_t atUs) {
    mode = SimMode::Off;
    usbUp = false;
    // Drops unfinished steps, pending replies and a re-enumeration still to come.
    timeline.clear();
    busyUntilUs = 0;
    upperAddress = 0;
    SyncPresence(atUs);
}

void SimDevice::BootLocked(uint64_t atUs, SimMode next, uint32_t extraDelayMs) {
    mode = next;
    verifying = false;
    // Must be cleared before SyncPresence, so that even a jump from bootloader to agent is seen as
    // a disconnect and gets a new instance.
    usbUp = false;
    upperAddress = 0;
    SyncPresence(atUs);
    // Widened to 64 bits before adding, so the sum cannot wrap. A boot at 1,000,000 us with
    // reenumerateMs 400 and 300 ms extra enumerates at 1,700,000 us.
    Schedule(atUs + (uint64_t{timing.reenumerateMs} + extraDelayMs) * kUsPerMs,
             [this](uint64_t upUs) {
                 usbUp = true;
                 SyncPresence(upUs);
             });
}

void SimDevice::Note(ConductIssue issue, uint64_t atUs, std::string detail) {
    conduct.push_back(
        ConductRecord{issue, static_cast<uint32_t>(atUs / kUsPerMs), std::move(detail)});
}

// ---- reports

void SimDevice::ReceiveReport(const uint8_t (&report)[65], uint64_t arrivalUs) {
    // Stored before any check, so malformed reports are recorded as well. The decoder keeps its
    // state between calls, so a frame may span several reports and is stamped with the arrival of
    // its last one.
    std::array<uint8_t, 65>& copy = reports.emplace_back();
    std::copy(report, report + sizeof report, copy.begin());
    if (report[0] != 0x00) Note(ConductIssue::BadReportId, arrivalUs, std::to_string(report[0]));
    for (size_t i = 1; i < sizeof report; ++i) {
        const uint8_t b = report[i];
        // Worked out before decoding, which changes the decoder's state. An unescaped EOT after at
        // least two bytes ends a frame, so if the decoder then reports none complete, the frame
        // was rejected.
        const bool closes = b == kEot && !decoder.rxEscape && decoder.rxLength >= 2;
        // Fed one byte at a time so that i marks where the frame ends and the padding begins.
        decoder.DecodeBytes(&b, 1);
        if (!decoder.rxComplete) {
            if (closes) Note(ConductIssue::BadFrameCrc, arrivalUs, {});
            continue;
        }
        decoder.rxComplete = false;
        // Leaves out the two CRC bytes at the end: an rxLength of 7 gives a 5-byte message.
        std::vector<uint8_t> message(decoder.rxFrame, decoder.rxFrame + decoder.rxLength - 2);
        if (std::any_of(report + i + 1, report + sizeof report,
                        [](uint8_t p) { return p != 0xFF; }))
            Note(ConductIssue::BadPadding, arrivalUs, {});
        Schedule(arrivalUs, [this, message = std::move(message)](uint64_t atUs) {
            ReceiveCommand(atUs, message);
        });
        return;  // the rest of the report is padding
    }
}

void SimDevice::EmitReply(uint64_t atUs, uint8_t code, const std::vector<uint8_t>& payload,
                          ReplyFaults replyFaults) {
    if (silent || replyFaults.drop || !PresentLocked()) return;
    std::vector<uint8_t> frame = MessageFrame(code, payload);
    const size_t length = frame.size();
    if (replyFaults.corrupt) {
        // Flip one bit of a byte that stays clear of the framing bytes, so that the frame keeps
        // its shape and only its CRC test fails.
        std::vector<size_t> candidates;
        // Skips the first and last bytes, which frame the message. A byte qualifies only if it is
        // no control byte before or after the flip, so no delimiter or escape is lost or created.
        for (size_t i = 1; i + 1 < length; ++i)
            if (!IsFrameControl(frame[i]) && !IsFrameControl(frame[i] ^ 0x20))
                candidates.push_back(i);
        // With no byte fit to flip, the reply is not sent at all.
        if (candidates.empty()) return;
        frame[candidates[random() % candidates.size()]] ^= 0x20;
    }
    const uint64_t readyUs = atUs + uint64_t{replyFaults.delayMs} * kUsPerMs;
    for (int copy = 0; copy < (replyFaults.duplicate ? 2 : 1); ++copy) {
        // A 130-byte frame becomes three reports of 64, 64 and 2 bytes, the last filled up with
        // zeros.
        for (size_t offset = 0; offset < length; offset += 64) {
            InputReport report;
            // Each report starts when the reply is ready and the one before it has crossed. Ready
            // at 5000 us with usbReportMs 1, three reports arrive at 6000, 7000 and 8000 us. A
            // later reply therefore cannot overtake a delayed one.
            report.readyUs = std::max(readyUs, inBusFreeUs) + timing.usbReportMs * kUsPerMs;
            inBusFreeUs = report.readyUs;
            busy.busUs += timing.usbReportMs * kUsPerMs;
            std::memset(report.data, 0x00, sizeof report.data);
            std::memcpy(report.data, frame.data() + offset, std::min<size_t>(64, length - offset));
            input.push_back(report);
        }
    }
}

}  // namespace hexlift
