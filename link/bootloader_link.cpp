// The command side of the link: building a command's message and frame, and the progress query.
// The worker that transmits and receives is in bootloader_worker.cpp.
#include "link/bootloader_link.h"

#include <cstring>

namespace hexlift {

namespace {

// A frame is SOH, the escaped message, the escaped CRC (at worst four bytes) and EOT; a program
// batch stops growing before its escaped message would pass this, so the frame always fits.
constexpr size_t kMaxEscapedMessage = kFrameBufferSize - 2 - 4;

size_t EscapedSize(const uint8_t* bytes, size_t count) {
    size_t size = count;
    for (size_t i = 0; i < count; ++i)
        if (IsFrameControl(bytes[i])) ++size;
    return size;
}

size_t PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
    return 4;
}

size_t PutU16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    return 2;
}

}  // namespace

BootloaderLink::BootloaderLink(std::shared_ptr<HidBackend> backend, Clock& clock,
                               WorkerRunner& runner)
    : firmwareImage(kFirmwareImageId),
      bootloaderImage(kBootloaderImageId),
      agentImage(kAgentImageId),
      hid(std::move(backend)),
      clock(clock),
      runner(runner),
      currentImage(&agentImage) {}

BootloaderLink::~BootloaderLink() {
    StopWorker();
}

void BootloaderLink::SetCurrentImage(HexImage& image) {
    std::lock_guard lock(commandMutex);
    currentImage = &image;
}

bool BootloaderLink::SendCommand(uint8_t command, uint16_t attempts, uint16_t timeout) {
    std::lock_guard lock(commandMutex);
    return SendCommandLocked(command, attempts, timeout);
}

// A refused command (unknown code, or no record left) leaves the link exactly as it was: the
// command in flight keeps its frame, and a time-out still to be reported keeps its code.
bool BootloaderLink::SendCommandLocked(uint8_t command, uint16_t attempts, uint16_t timeout) {
    size_t n = 1;
    txMessage[0] = command;
    switch (command) {
        case CmdReadBootInfo:
        case CmdEraseFlash:
        case CmdReadFirmwareInfo:
            break;
        case CmdJumpToApp:
            attempts = kJumpAttempts;
            timeout = kJumpTimeoutMs;
            break;
        case CmdReadCrc:
            n += PutU32(txMessage + n, currentImage->startAddress);
            n += PutU32(txMessage + n, currentImage->length);
            n += PutU16(txMessage + n, currentImage->crc);
            break;
        case CmdEraseRangeAlt:
        case CmdEraseRange:
            n += PutU32(txMessage + n, eraseStart);
            n += PutU32(txMessage + n, eraseEnd);
            break;
        case CmdProgramFlash:
            n = BuildProgramBatch();
            if (n == 0) return false;
            break;
        default:
            return false;
    }
    EncodeFrame(txMessage, n, txFrame, txLength);
    txMessageLength = uint16_t(n);
    // Pending only now that the frame is complete.
    currentCommand = command;
    attemptLimit = attempts;
    attemptsLeft = attempts;
    timeoutMs = timeout;
    return true;
}

// Up to eleven records of currentImage after the code byte; returns the message length, or 0 when
// no record is left. A record that is held back opens the next batch:
// - one that would make the escaped frame too long for the frame buffer (records longer than the
//   embedded images' 16 data bytes can do that);
// - an address record (types 02 and 04) after other records. The device applies each record
//   with the address of the last address record it received, so a batch that is sent again after
//   a lost reply would otherwise put the records before its address record at the next segment's
//   addresses.
// A read that yields nothing ends the image there, also when the text goes on.
size_t BootloaderLink::BuildProgramBatch() {
    HexImage& image = *currentImage;
    if (firstRecord) {
        if (!image.Rewind()) return 0;
        heldLength = 0;
        imageEnded = false;
        transferReported = false;
    }
    size_t n = 1;
    size_t escaped = EscapedSize(txMessage, 1);
    for (int records = 0; records < kRecordsPerBatch; ++records) {
        if (heldLength == 0) {
            if (imageEnded) break;
            heldLength = image.ReadRecord(heldRecord);
            if (heldLength == 0) {
                imageEnded = true;
                break;
            }
        }
        bool setsAddress =
            heldLength >= kRecordHeaderBytes &&
            (heldRecord[3] == kRecordSegmentAddress || heldRecord[3] == kRecordLinearAddress);
        if (setsAddress && n > 1) break;
        size_t cost = EscapedSize(heldRecord, heldLength);
        if (escaped + cost > kMaxEscapedMessage) break;
        std::memcpy(txMessage + n, heldRecord, heldLength);
        n += heldLength;
        escaped += cost;
        heldLength = 0;
    }
    return n > 1 ? n : 0;
}

void BootloaderLink::GetProgress(int32_t& done, int32_t& total) {
    switch (currentCommand.load()) {
        case CmdProgramFlash:
            done = static_cast<int32_t>(currentImage->recordsRead.load());
            total = static_cast<int32_t>(currentImage->lineCount);
            return;
        case CmdReadBootInfo:
        case CmdEraseFlash:
        case CmdReadCrc:
        case CmdJumpToApp:
        case CmdReadFirmwareInfo:
        case CmdEraseRangeAlt:
        case CmdEraseRange: {
            int32_t limit = attemptLimit.load();
            done = limit - attemptsLeft.load();
            total = limit;
            return;
        }
        default:
            return;
    }
}

std::string BootloaderLink::FirmwareImageVersion() const {
    return firmwareImage.version;
}

std::string BootloaderLink::BootloaderImageVersion() const {
    return bootloaderImage.version;
}

}  // namespace hexlift
