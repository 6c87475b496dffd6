#pragma once
// A bare host for simulator tests: the product's HidDevice, its port and the frame codec over the
// simulated backend, driven by hand on the scheduler's user-interface timeline (no worker, no
// link).
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "images/hex_image.h"
#include "link/frame_codec.h"
#include "link/hid_device.h"
#include "link/message_frame.h"
#include "platform/sim/sim_scheduler.h"
#include "sim/hex_writer.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_backend.h"

namespace hexlift::test {

using Bytes = std::vector<uint8_t>;

inline Bytes Pattern(size_t count, uint8_t seed) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

inline Bytes Text(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

inline Bytes Le32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

// A message (its code, then its payload) as it crosses the cable.
inline Bytes Framed(const Bytes& message) {
    return MessageFrame(message.front(), Bytes(message.begin() + 1, message.end()));
}

inline Bytes Message(uint8_t code, const std::vector<Bytes>& parts = {}) {
    Bytes message{code};
    for (const Bytes& part : parts) message.insert(message.end(), part.begin(), part.end());
    return message;
}

inline Bytes EraseRange(uint32_t start, uint32_t end) {
    return Message(11, {Le32(start), Le32(end)});
}

inline Bytes ReadCrc(uint32_t start, uint32_t length) {
    return Message(4, {Le32(start), Le32(length), {0, 0}});
}

// Small stand-ins with the shape of the three images: the bootloader below 0x9D007000 and in
// boot flash, the agent and the firmware above it with their info texts.
inline const Bytes kConfigWords = Pattern(16, 0xC0);
inline std::string BootloaderHex(uint8_t seed = 0x10) {
    return HexText({{0x1FC00000, Pattern(40, seed)},
                    {0x1D000180, Pattern(100, seed + 1)},
                    {0x1FC00BF0, kConfigWords}});
}
inline std::string AgentHex() {
    return HexText(
        {{0x1D007180, Pattern(60, 0x20)},
         {0x1D008000, Text("System=Bootloader_Agent Version=100.1 Manufacturer=Quenzel")},
         {0x1FC00BF0, kConfigWords}});
}
inline std::string FirmwareHex() {
    return HexText({{0x1D007180, Pattern(200, 0x30)},
                    {0x1D008000, Text("System=R482 Version=1.4_161207 Manufacturer=Quenzel")},
                    {0x1FC00BE4, Pattern(12, 0x40)},
                    {0x1FC00BF0, kConfigWords}});
}

struct SimHost {
    SimScheduler scheduler;
    SimDevice device{scheduler};
    std::shared_ptr<SimHidBackend> backend = std::make_shared<SimHidBackend>();
    HidDevice hid{backend};
    std::vector<std::string> removals;

    SimHost() { backend->Attach(device); }

    bool Open() {
        hid.CloseDevice();
        return hid.OpenDevice([this](const std::string& path) { removals.push_back(path); });
    }

    void Send(const Bytes& message) {
        const Bytes frame = Framed(message);
        WriteReports(frame.data(), static_cast<int>(frame.size()));
    }

    // The open interface's reports, as the worker makes them; nothing, at once, when none is open.
    void WriteReports(const uint8_t* bytes, int count) {
        if (auto port = hid.Port()) port->WriteReports(bytes, count);
    }
    uint16_t ReadReport(uint8_t* dest) {
        auto port = hid.Port();
        return port ? port->ReadReport(dest) : 0;
    }

    // The content (code and payload) of the next reply frame whose CRC is right, or nothing after
    // emptyReads reads came back empty.
    std::optional<Bytes> Receive(int emptyReads = 3) {
        FrameDecoder decoder;
        uint8_t chunk[64];
        while (emptyReads > 0) {
            uint16_t count = ReadReport(chunk);
            if (count == 0) {
                --emptyReads;
                continue;
            }
            decoder.DecodeBytes(chunk, count);
            if (decoder.rxComplete)
                return Bytes(decoder.rxFrame, decoder.rxFrame + decoder.rxLength - 2);
        }
        return std::nullopt;
    }

    std::optional<Bytes> Exchange(const Bytes& message) {
        Send(message);
        return Receive();
    }

    // Streams an image's records as the link does, eleven to a batch, each batch answered.
    bool Program(const std::string& hexText) {
        HexImage image(0, hexText);
        image.Rewind();
        for (;;) {
            Bytes batch{3};
            uint8_t record[kMaxRecordBytes];
            for (int i = 0; i < 11; ++i) {
                uint16_t count = image.ReadRecord(record);
                batch.insert(batch.end(), record, record + count);
            }
            if (batch.size() == 1) return true;
            std::optional<Bytes> reply = Exchange(batch);
            if (!reply || reply->at(0) != 3) return false;
        }
    }

    // Erase, program and verify one image as one phase of an upgrade does.
    bool WritePhase(const std::string& hexText, const Bytes& erase) {
        HexImage image(0, hexText);
        std::optional<Bytes> erased = Exchange(erase);
        if (!erased || !Program(hexText)) return false;
        std::optional<Bytes> crc = Exchange(ReadCrc(image.startAddress, image.length));
        return crc && crc->size() == 3 && (crc->at(1) | crc->at(2) << 8) == image.crc;
    }

    std::vector<ConductIssue> Issues() {
        std::vector<ConductIssue> issues;
        for (const ConductRecord& record : device.Conduct()) issues.push_back(record.issue);
        return issues;
    }
};

}  // namespace hexlift::test

namespace hexlift {
inline void PrintTo(ConductIssue issue, std::ostream* os) {
    *os << ConductIssueName(issue);
}
}  // namespace hexlift
