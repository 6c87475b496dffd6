// The simulated device's protocol: what each command does to flash, what it answers, and which
// image runs after a jump or at power-on.
#include <algorithm>
#include <cstdio>
#include <numeric>

#include "images/hex_image.h"
#include "sim/sim_device.h"

namespace hexlift {

namespace {

// The command codes and the batch limit are the simulated device's own, not the program's
// (device/device_facts.h), so that a program that gets one wrong is caught.
enum SimCommandCode : uint8_t {
    kReadBootInfo = 1,
    kEraseFlash = 2,
    kProgramFlash = 3,
    kReadCrc = 4,
    kJumpToApp = 5,
    kReadFirmwareInfo = 6,
    kEraseRangeAlt = 10,
    kEraseRange = 11,
};
constexpr size_t kMaxRecordsPerBatch = 11;
constexpr uint32_t kAddressBit31 = 0x80000000;

// Lowest byte first: 78 56 34 12 gives 0x12345678. The caller has to make sure that four bytes are
// there.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string SystemOf(const std::string& infoText) {
    std::string version, system, manufacturer;
    ApplyInfoTokens(infoText, version, system, manufacturer);
    return system;
}

// The answer of the commands whose reply carries nothing but their code.
std::function<std::optional<std::vector<uint8_t>>()> EmptyReply() {
    // An empty vector is a reply without payload; nullopt would mean that no reply is sent.
    return []() -> std::optional<std::vector<uint8_t>> { return std::vector<uint8_t>{}; };
}

bool Touches(const AddressRange& range, const AddressRange& area) {
    return !Intersect(range, area).Empty();
}

}  // namespace

// The message must hold at least its code byte. Most checks are made on receipt, while changes to
// flash and the reply are scheduled, so a reply is made from what the steps before it have left.
void SimDevice::ReceiveCommand(uint64_t atUs, std::vector<uint8_t> message) {
    const uint8_t code = message[0];
    const std::vector<uint8_t> payload(message.begin() + 1, message.end());
    const std::vector<SimFault> hit = TakeFaults(code);
    // Power that goes before the command leaves no trace of it in commands, though TakeFaults has
    // counted it.
    for (const SimFault& fault : hit) {
        if (fault.kind != FaultKind::CutPowerBefore) continue;
        PowerOffLocked(atUs);
        return;
    }
    commands.push_back(CommandRecord{code, static_cast<uint32_t>(atUs / 1000), mode, payload});

    // Commands are worked off one after another: one that arrives at 3000 while the device is busy
    // until 5000 begins at 5000.
    const uint64_t begin = std::max(atUs, busyUntilUs);
    uint64_t t = begin + timing.commandUs;
    if (code == kJumpToApp) {
        if (!payload.empty()) Note(ConductIssue::BadMessage, atUs, "jump with a payload");
        // No reply is scheduled for a jump. The faults go along because Jump applies those that
        // concern the restart.
        Schedule(t, [this, hit](uint64_t at) { Jump(at, hit); });
        busyUntilUs = t;
        busy.workUs += t - begin;
        return;
    }
    std::optional<Command> command = BuildCommand(atUs, code, payload);
    // A refused message gets no reply and takes no time, as busyUntilUs is still unchanged.
    if (!command) return;

    auto cut = std::find_if(hit.begin(), hit.end(),
                            [](const SimFault& f) { return f.kind == FaultKind::CutPowerAfter; });
    // A cut after 2 steps of a 5-page erase lets two pages be erased and puts the power cut at the
    // time the second is due. A negative count lets every step run. The reply is left out either
    // way.
    size_t stepsDone = command->steps.size();
    if (cut != hit.end() && cut->steps >= 0)
        stepsDone = std::min(stepsDone, static_cast<size_t>(cut->steps));
    for (size_t i = 0; i < stepsDone; ++i) {
        t += command->steps[i].us;
        Schedule(t, std::move(command->steps[i].work));
    }
    busyUntilUs = t;
    busy.workUs += t - begin;
    if (cut != hit.end()) {
        Schedule(t, [this](uint64_t at) { PowerOffLocked(at); });
        return;
    }
    // Chosen on receipt rather than when the reply is due, so the random draws follow the order in
    // which commands come in.
    ReplyFaults replyFaults = ReplyFaultsFor(hit);
    Schedule(t, [this, code, reply = std::move(command->reply), replyFaults](uint64_t at) {
        if (std::optional<std::vector<uint8_t>> payload = reply())
            EmitReply(at, code, *payload, replyFaults);
    });
}

// Checks the payload and gives the command's timed steps and its reply; nullopt leaves the host
// without an answer.
std::optional<SimDevice::Command> SimDevice::BuildCommand(uint64_t atUs, uint8_t code,
                                                          const std::vector<uint8_t>& payload) {
    // Any length but the exact one is noted, yet a longer payload still passes and its surplus is
    // ignored. Only a shorter one gives false, which cannot happen where 0 bytes are expected, so
    // those cases drop the result.
    auto expect = [&](size_t bytes) {
        if (payload.size() == bytes) return true;
        Note(ConductIssue::BadMessage, atUs,
             "command " + std::to_string(code) + " with " + std::to_string(payload.size()) +
                 " payload bytes");
        return payload.size() > bytes;
    };
    switch (code) {
        case kReadBootInfo:
            expect(0);
            // Ends the verification that an erase began: until the next erase, checksum ranges are
            // not compared with what was programmed.
            verifying = false;
            return Command{{}, [this]() -> std::optional<std::vector<uint8_t>> {
                               const uint8_t* v =
                                   mode == SimMode::Agent ? agentVersion : bootVersion;
                               return std::vector<uint8_t>{v[0], v[1]};
                           }};
        case kEraseFlash:
            expect(0);
            return BuildErase(atUs, {}, true);
        case kProgramFlash:
            return BuildProgram(atUs, payload);
        case kReadCrc:
            if (!expect(10)) return std::nullopt;
            return BuildCrc(atUs, payload);
        case kReadFirmwareInfo:
            expect(0);
            return Command{{}, [this]() -> std::optional<std::vector<uint8_t>> {
                               std::string info = flash.InfoText();
                               std::vector<uint8_t> bytes(info.begin(), info.end());
                               // The text goes out with a closing zero byte, so even an empty text
                               // gives a payload of one byte.
                               bytes.push_back(0);
                               return bytes;
                           }};
        case kEraseRangeAlt:
        case kEraseRange: {
            if (!expect(8)) return std::nullopt;
            uint32_t start = Le32(payload, 0), end = Le32(payload, 4);
            // A reversed range is answered like a finished erase, but it erases nothing and leaves
            // the programmed bounds alone. Equal ends are valid and name one byte.
            if (end < start) {
                Note(ConductIssue::BadMessage, atUs, "erase range ends before it starts");
                return Command{{}, EmptyReply()};
            }
            // The host names the last byte, AddressRange the one after it. The sum is made in 64
            // bits, so an end of 0xFFFFFFFF becomes 0x100000000 and not 0.
            return BuildErase(atUs, AddressRange{start, uint64_t{end} + 1}, false);
        }
        default:
            Note(ConductIssue::UnknownCommand, atUs, std::to_string(code));
            return std::nullopt;
    }
}

// Clips the request to what the running image may erase and makes one step per flash page. With
// whole set, requested is ignored and the allowed areas are erased entirely.
SimDevice::Command SimDevice::BuildErase(uint64_t atUs, AddressRange requested, bool whole) {
    // Neither image ever erases itself: the bootloader erases the application area, the agent
    // the bootloader's area, which it is about to rewrite.
    std::vector<AddressRange> allowed;
    if (mode == SimMode::Agent)
        allowed = {kBootloaderProgramRange, kBootFlashRange};
    else
        allowed = {kApplicationRange};
    std::vector<AddressRange> parts;
    if (whole) {
        parts = allowed;
    } else {
        // Counts the requested bytes that lie in an allowed area. If 0x2000 of 0x3000 do, the
        // request is noted and those 0x2000 are still erased.
        uint64_t covered = 0;
        for (const AddressRange& area : allowed) {
            AddressRange part = Intersect(requested, area);
            if (part.Empty()) continue;
            parts.push_back(part);
            covered += part.end - part.begin;
        }
        if (covered < requested.end - requested.begin)
            Note(ConductIssue::EraseOutsideArea, atUs,
                 Hex(requested.begin) + ".." + Hex(requested.end - 1));
    }
    // Low above high stands for nothing programmed yet; the first data record then sets both ends
    // through min and max in ApplyRecord.
    programmedLow = UINT64_MAX;
    programmedHigh = 0;
    verifying = true;
    Command command;
    for (const AddressRange& part : parts) {
        // Starts at the page boundary at or below the part and clips each page to it. If pages
        // were 0x1000 bytes, a part 0x1800..0x3000 would give 0x1800..0x2000 and 0x2000..0x3000,
        // each taking the time of a full page.
        for (uint64_t page = part.begin - part.begin % kFlashPageSize; page < part.end;
             page += kFlashPageSize) {
            AddressRange chunk = Intersect(part, AddressRange{page, page + kFlashPageSize});
            command.steps.push_back(
                Step{timing.erasePageUs, [this, chunk](uint64_t) { EraseChunk(chunk); }});
        }
    }
    command.reply = EmptyReply();
    return command;
}

// Erasing even a piece of an image makes it incomplete. The write count starts again too, so an
// end-of-file record completes the image only if data was written after the erase.
void SimDevice::EraseChunk(const AddressRange& chunk) {
    flash.Erase(chunk);
    if (Touches(chunk, kBootloaderProgramRange) || Touches(chunk, kBootFlashRange)) {
        bootComplete = false;
        bootWrites = 0;
    }
    if (Touches(chunk, kApplicationRange)) {
        appComplete = false;
        appWrites = 0;
    }
}

// Cuts the payload into binary records and gives each its own step. Addresses are worked out only
// when a step runs, from the upperAddress member, so an address record also governs data in later
// batches.
SimDevice::Command SimDevice::BuildProgram(uint64_t atUs, const std::vector<uint8_t>& payload) {
    Command command;
    if (payload.empty()) Note(ConductIssue::EmptyBatch, atUs, {});
    size_t records = 0;
    for (size_t offset = 0; offset < payload.size();) {
        // Count, two offset bytes, type and checksum surround the data: a count of 0x10 means a
        // record of 21 bytes.
        size_t size = payload[offset] + 5u;
        if (offset + size > payload.size()) {
            Note(
                ConductIssue::SplitRecord, atUs,
                std::to_string(payload.size() - offset) + " of " + std::to_string(size) + " bytes");
            // Without its end the record cannot be used, and no later one can be found; the
            // records before it are still programmed.
            break;
        }
        ++records;
        std::vector<uint8_t> record(payload.begin() + offset, payload.begin() + offset + size);
        offset += size;
        // The uint8_t start value keeps the sum in eight bits: 02 00 00 04 08 00 F2 adds up to
        // 0x100, which is 0 here. A record that fails gets no step but counts towards the batch
        // limit.
        if (std::accumulate(record.begin(), record.end(), uint8_t{0}) != 0) {
            Note(ConductIssue::BadRecordChecksum, atUs, "record " + std::to_string(records));
            continue;
        }
        // The record is captured by value, since the payload is gone by the time the step runs.
        command.steps.push_back(Step{timing.programRecordUs, [this, record](uint64_t at) {
                                         ApplyRecord(record.data(), upperAddress, false, at);
                                     }});
    }
    // Exceeding the limit is only noted: the steps remain and the reply is sent.
    if (records > kMaxRecordsPerBatch)
        Note(ConductIssue::TooManyRecords, atUs, std::to_string(records));
    command.reply = EmptyReply();
    return command;
}

// Applies one complete record, whose checksum is not looked at here. The caller's upper carries
// the address base from one record to the next. With factory set, data may go to either image's
// area and nothing is noted.
void SimDevice::ApplyRecord(const uint8_t* record, uint32_t& upper, bool factory, uint64_t atUs) {
    const uint8_t count = record[0];
    const uint32_t offset = record[1] << 8 | record[2];
    const uint8_t* data = record + kRecordHeaderBytes;
    switch (record[3]) {
        case kRecordData:
            break;
        case kRecordEndOfFile:
            // The next stream starts without an address base left over from this one.
            upper = 0;
            SealAreas(factory);
            return;
        case kRecordSegmentAddress:
            // A segment counts in units of 16 bytes: 0x1000 gives the base 0x10000.
            if (count >= 2) upper = (data[0] << 8 | data[1]) << 4;
            return;
        case kRecordLinearAddress:
            if (count >= 2) upper = uint32_t(data[0] << 8 | data[1]) << 16;
            return;
        default:
            return;
    }
    if (count == 0) return;
    // Addresses with and without bit 31 name the same place: base 0x1D000000 with offset 0x10
    // gives 0x9D000010, as does base 0x9D000000.
    const uint32_t address = (upper + offset) | kAddressBit31;
    const AddressRange range{address, uint64_t{address} + count};
    const FlashArea area = AreaOf(range);
    if (!factory) {
        // The running image must not be overwritten; the agent runs from the application area, so
        // that area is its own.
        const bool own = (mode == SimMode::Bootloader && area == FlashArea::Bootloader) ||
                         (mode == SimMode::Agent && area == FlashArea::Application);
        // Every image carries a few boot-flash words (the configuration words among them); the
        // bootloader keeps its own and passes over them without complaint.
        if (own && mode == SimMode::Bootloader && address >= kSimBootFlashBase) return;
        if (own || area == FlashArea::None) {
            Note(ConductIssue::WriteOutsideArea, atUs, Hex(address));
            return;
        }
    } else if (area == FlashArea::None) {
        return;
    }
    // A false result is only noted; the record still counts as a write and widens the programmed
    // bounds.
    if (!flash.Program(address, data, count) && !factory)
        Note(ConductIssue::ProgramOverUnerased, atUs, Hex(address));
    // New data makes its image incomplete until the next end-of-file record, so a power cut in
    // between leaves it marked as unfinished.
    if (area == FlashArea::Bootloader) {
        bootComplete = false;
        ++bootWrites;
    } else {
        appComplete = false;
        ++appWrites;
    }
    // Boot-flash writes stay out of the bounds that BuildCrc compares with the host's range.
    if (!factory && address < kSimBootFlashBase) {
        programmedLow = std::min(programmedLow, range.begin);
        programmedHigh = std::max(programmedHigh, range.end);
    }
}

// Completes only the areas written since their last erase or seal, so an end-of-file record
// without data before it changes nothing.
void SimDevice::SealAreas(bool factory) {
    // A record stream that reaches its EOF record has written its image completely.
    if (bootWrites > 0) {
        bootComplete = true;
        bootWrites = 0;
        // From here on the bootloader reports the version the agent has written; factory loading
        // leaves the version alone.
        if (!factory && mode == SimMode::Agent) {
            bootVersion[0] = rewrittenBootVersion[0];
            bootVersion[1] = rewrittenBootVersion[1];
        }
    }
    if (appWrites > 0) {
        appComplete = true;
        appWrites = 0;
    }
}

// Checks the range on receipt but computes the checksum when the reply is due. Of the ten payload
// bytes only the first eight, start and length, are read. After programming
// 0x9D000002..0x9D00000D, a range of 0x9D000000..0x9D000010 is accepted: 2 bytes early and 3 late.
std::optional<SimDevice::Command> SimDevice::BuildCrc(uint64_t atUs,
                                                      const std::vector<uint8_t>& payload) {
    const uint32_t start = Le32(payload, 0), length = Le32(payload, 4);
    const AddressRange range{start, uint64_t{start} + length};
    const std::string named = Hex(range.begin) + ".." + Hex(range.end);
    if (AreaOf(range) == FlashArea::None) {
        Note(ConductIssue::CrcOutsideFlash, atUs, named);
        // A range outside flash is left unanswered, so the host sees silence and no error code.
        return std::nullopt;
    }
    // A verification names what was programmed since the erase: the range the host computed from
    // its image starts at most 3 bytes below the first byte written (word alignment) and ends at
    // most 3 bytes above the last.
    if (verifying && programmedLow >= programmedHigh)
        Note(ConductIssue::CrcNotOfProgrammedData, atUs, named + ": nothing programmed");
    else if (verifying && (range.begin > programmedLow || range.end < programmedHigh ||
                           programmedLow - range.begin > 3 || range.end - programmedHigh > 3))
        Note(ConductIssue::CrcNotOfProgrammedData, atUs,
             named + " against " + Hex(programmedLow) + ".." + Hex(programmedHigh));
    return Command{{}, [this, start, length]() -> std::optional<std::vector<uint8_t>> {
                       uint16_t crc = flash.Crc(start, length);
                       // Low byte first: 0x1234 goes out as 34 12.
                       return std::vector<uint8_t>{static_cast<uint8_t>(crc & 0xFF),
                                                   static_cast<uint8_t>(crc >> 8)};
                   }};
}

// Picks the image that runs next, lets faults override or delay it, and restarts the device.
void SimDevice::Jump(uint64_t atUs, const std::vector<SimFault>& hit) {
    SimMode next;
    if (mode == SimMode::Agent) {
        // The agent restarts the device into the bootloader it has written, which then waits for
        // the host instead of starting the application.
        next = BootloaderIntactLocked() ? SimMode::Bootloader : SimMode::Dead;
    } else {
        next = ModeAfterBootloader();
        // This return comes before the faults and the clearing of the timeline, so nothing
        // restarts and queued work still runs.
        if (next == SimMode::Bootloader) return;  // nothing to start: the bootloader stays
    }
    uint32_t extraDelayMs = 0;
    for (const SimFault& fault : hit) {
        // Overrides whichever image was chosen, while the delays of several slow returns add up.
        if (fault.kind == FaultKind::NoReturnAfterJump) next = SimMode::Dead;
        if (fault.kind == FaultKind::SlowReturnAfterJump) extraDelayMs += fault.delayMs;
    }
    // The processor restarts: whatever was queued behind the jump is lost.
    timeline.clear();
    // Goes with the cleared timeline: otherwise the next command could wait for work that no
    // longer exists.
    busyUntilUs = 0;
    BootLocked(atUs, next, extraDelayMs);
}

// The agent is recognised by its system name before firmwareCheck is asked, so it starts without
// passing that check. Any other image needs a check that is set and accepts its text.
SimMode SimDevice::ModeAfterBootloader() {
    if (!appComplete) return SimMode::Bootloader;
    const std::string info = flash.InfoText();
    if (SystemOf(info) == "Bootloader_Agent") return SimMode::Agent;
    if (firmwareCheck && firmwareCheck(info)) return SimMode::Application;
    return SimMode::Bootloader;
}

// Shift matters only while the bootloader is intact. Without one, a complete agent can still
// start, but an ordinary application cannot.
SimMode SimDevice::ModeAtPowerOn(bool shiftHeld) {
    const bool agent = appComplete && SystemOf(flash.InfoText()) == "Bootloader_Agent";
    if (!BootloaderIntactLocked()) return agent ? SimMode::Agent : SimMode::Dead;
    return shiftHeld ? SimMode::Bootloader : ModeAfterBootloader();
}

bool SimDevice::BootloaderIntactLocked() const {
    // A set override wins in both directions, even over a bootloader that was completely written.
    return bootloaderIntactOverride.value_or(bootComplete);
}

// Counts messages per command code, from 1. A fault with occurrence 2 hits the second message of
// its code and is then removed; one with occurrence 0 hits each message and stays.
std::vector<SimFault> SimDevice::TakeFaults(uint8_t code) {
    const int n = ++received[code];
    std::vector<SimFault> hit;
    for (auto it = faults.begin(); it != faults.end();) {
        if (it->command != code || (it->occurrence != 0 && it->occurrence != n)) {
            ++it;
            continue;
        }
        hit.push_back(*it);
        // erase already gives the element after the removed one; a further step would pass over a
        // fault.
        it = it->occurrence == 0 ? it + 1 : faults.erase(it);
    }
    return hit;
}

// Faults of different kinds combine in one reply, and their delays add up.
SimDevice::ReplyFaults SimDevice::ReplyFaultsFor(const std::vector<SimFault>& hit) {
    ReplyFaults result;
    for (const SimFault& fault : hit) {
        if (fault.kind == FaultKind::DropReply) result.drop = true;
        if (fault.kind == FaultKind::CorruptReply) result.corrupt = true;
        if (fault.kind == FaultKind::DuplicateReply) result.duplicate = true;
        if (fault.kind == FaultKind::DelayReply) result.delayMs += fault.delayMs;
    }
    // At 0 nothing is drawn, so the random sequence does not move. At 50, remainders 0 to 49 bring
    // a fault, about one reply in twenty.
    if (randomPerMille > 0 && random() % 1000 < randomPerMille) {
        switch (random() % 4) {
            case 0:
                result.drop = true;
                break;
            case 1:
                result.corrupt = true;
                break;
            case 2:
                result.duplicate = true;
                break;
            default:
                // Adds 1 to 500 ms to any delay already asked for.
                result.delayMs += 1 + static_cast<uint32_t>(random() % 500);
                break;
        }
    }
    return result;
}

}  // namespace hexlift
