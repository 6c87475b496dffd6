#pragma once
// The link on the deterministic scheduler with the scripted device, and small Intel HEX texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/bootloader_link.h"
#include "link/message_frame.h"
#include "platform/sim/sim_scheduler.h"
#include "sim/hex_writer.h"
#include "tests/link/fake_hid.h"
#include "tests/link/recording_sink.h"

namespace hexlift::test {

// Remembers how each worker was released: exited (joined) or abandoned.
class RecordingRunner final : public WorkerRunner {
  public:
    explicit RecordingRunner(WorkerRunner& inner) : inner(inner) {}
    void Start(std::function<void()> body) override {
        ++starts;
        inner.Start(std::move(body));
    }
    void Release(bool exited) override {
        releases.push_back(exited);
        inner.Release(exited);
    }
    int starts = 0;
    std::vector<bool> releases;

  private:
    WorkerRunner& inner;
};

// An Intel HEX text of `lines` records: the extended linear address of program flash, data
// records of dataBytes bytes each (all `fill`, or counting up when fill is negative) at
// consecutive addresses, and the end-of-file record. One line is the end-of-file record alone.
inline std::string HexTextOfLines(int lines, int dataBytes = 16, int fill = -1) {
    std::string text = lines <= 1 ? "" : LinearAddressLine(0x1D00) + "\r\n";
    for (int r = 0; r < lines - 2; ++r) {
        std::vector<uint8_t> data;
        for (int i = 0; i < dataBytes; ++i) data.push_back(uint8_t(fill < 0 ? r + i : fill));
        text += HexRecordLine(0x00, uint16_t(0x1000 + r * dataBytes), data) + "\r\n";
    }
    return text + kEndOfFileLine + "\r\n";
}

// The records that a program message carries after its code byte.
inline std::vector<std::vector<uint8_t>> RecordsOf(const std::vector<uint8_t>& message) {
    std::vector<std::vector<uint8_t>> records;
    for (size_t at = 1; at < message.size();) {
        size_t size = size_t(message[at]) + 5;
        records.emplace_back(message.begin() + long(at),
                             message.begin() + long(std::min(at + size, message.size())));
        at += size;
    }
    return records;
}

class LinkTest : public ::testing::Test {
  protected:
    // The test body's locals are gone by now: nothing may answer through them while the worker
    // stops.
    void TearDown() override {
        device.respond = nullptr;
        link.StopWorker();
    }
    void Connect() {
        ASSERT_TRUE(link.hid.OpenDevice({}));
        link.eventSink = sink;
        link.StartWorker();
    }
    // Answers every frame of the given code at once with code + payload.
    void AnswerAtOnce(uint8_t code, std::initializer_list<uint8_t> payload = {}) {
        std::vector<uint8_t> bytes(payload);
        device.respond = [this, code, bytes](const uint8_t* message, size_t) {
            if (message[0] == code) QueueReply(code, bytes);
        };
    }
    void QueueReply(uint8_t code, const std::vector<uint8_t>& payload) {
        const std::vector<uint8_t> frame = MessageFrame(code, payload);
        device.QueueBytes(frame.data(), frame.size());
    }
    std::vector<uint8_t> SentCodes() {
        std::vector<uint8_t> codes;
        for (const auto& frame : device.SentFrames()) codes.push_back(frame.message[0]);
        return codes;
    }

    SimScheduler scheduler;
    RecordingRunner runner{scheduler};
    std::shared_ptr<FakeHid> fake = std::make_shared<FakeHid>(scheduler);
    FakeHid& device = *fake;
    BootloaderLink link{fake, scheduler, runner};
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>(scheduler);
};

}  // namespace hexlift::test
