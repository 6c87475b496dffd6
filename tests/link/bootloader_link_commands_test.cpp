// Messages per command code, attempts and time-outs, replies and their events.
#include <algorithm>
#include <random>

#include "device/crc16.h"
#include "tests/link/link_fixture.h"

namespace hexlift::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct CommandCase {
    uint8_t code;
    Bytes message;  // expected on the wire, CRC excluded
    Bytes reply;    // payload the device answers with
};

TEST_F(LinkTest, EachCommandSendsItsMessageOnceAndReportsItsReply) {
    // Addresses, length and CRC travel low byte first: the image's start 0x9D007180 is expected as
    // 80 71 00 9D, its length 0x72D8 as D8 72 00 00 and its CRC 0xBEEF as EF BE. The two range
    // erases take their bounds from eraseStart and eraseEnd, not from the image.
    link.eraseStart = 0x9D007000;
    link.eraseEnd = 0x9D01FFFF;
    link.CurrentImage()->startAddress = 0x9D007180;
    link.CurrentImage()->length = 0x72D8;
    link.CurrentImage()->crc = 0xBEEF;
    const std::vector<CommandCase> cases = {
        {CmdReadBootInfo, {1}, {1, 2}},
        {CmdEraseFlash, {2}, {}},
        {CmdReadCrc, {4, 0x80, 0x71, 0x00, 0x9D, 0xD8, 0x72, 0, 0, 0xEF, 0xBE}, {0xEF, 0xBE}},
        {CmdReadFirmwareInfo, {6}, {'V', '=', 0, 'x'}},
        {CmdEraseRangeAlt, {10, 0x00, 0x70, 0x00, 0x9D, 0xFF, 0xFF, 0x01, 0x9D}, {}},
        {CmdEraseRange, {11, 0x00, 0x70, 0x00, 0x9D, 0xFF, 0xFF, 0x01, 0x9D}, {}},
    };
    Connect();
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(int(c.code));
        Bytes reply = c.reply;
        device.respond = [&](const uint8_t* message, size_t) { QueueReply(message[0], reply); };
        size_t before = device.SentCount();
        size_t eventsBefore = sink->Events().size();
        ASSERT_TRUE(link.SendCommand(c.code, 3, 200));
        // Three attempts of 200 ms would fit in this window, so a single new frame proves that the
        // reply stopped the repeats.
        scheduler.RunFor(1000);
        auto sent = device.SentFrames();
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().message, c.message);
        auto events = sink->Events();
        ASSERT_EQ(events.size(), eventsBefore + 1);
        EXPECT_EQ(events.back(), Reply(c.code, c.reply));
        int32_t done = -1, total = -1;
        link.GetProgress(done, total);
        EXPECT_EQ(done, 3);  // a reply ends the attempts: done is the limit
        EXPECT_EQ(total, 3);
    }
}

TEST_F(LinkTest, UnknownCodesAreRefusedAndLeaveTheCommandInFlightAlone) {
    Connect();
    ASSERT_TRUE(link.SendCommand(CmdReadBootInfo, 3, 200));
    scheduler.RunFor(150);  // the first pass's read, then the first transmission
    // 7, 8 and 9 lie in the gap between the accepted codes 6 and 10; the others lie below or above
    // the accepted ones.
    for (int code : {0, 7, 8, 9, 12, 13, 100, 255})
        EXPECT_FALSE(link.SendCommand(uint8_t(code), 3, 200)) << code;
    int32_t done = -1, total = -1;
    link.GetProgress(done, total);
    // Still one attempt of three: the eight refused calls neither restarted the count nor used up
    // an attempt.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(total, 3);
    scheduler.RunFor(2000);
    EXPECT_EQ(SentCodes(), Bytes({1, 1, 1}));
    // The time-out keeps the code of the command that ran out, not a refused one.
    EXPECT_EQ(sink->Events(), std::vector<BootEvent>{Timeout(CmdReadBootInfo)});
}

TEST_F(LinkTest, NothingIsSentForARefusedCodeOnAnIdleLink) {
    Connect();
    for (int code : {0, 7, 8, 9, 12, 255}) EXPECT_FALSE(link.SendCommand(uint8_t(code), 30, 200));
    // Arbitrary values that no command here would produce, so that a write by GetProgress would
    // show.
    int32_t done = 7, total = 9;
    link.GetProgress(done, total);  // no command yet: left as they were
    EXPECT_EQ(done, 7);
    EXPECT_EQ(total, 9);
    scheduler.RunFor(1000);
    EXPECT_EQ(device.SentCount(), 0u);
    EXPECT_TRUE(sink->Events().empty());
}

TEST_F(LinkTest, SilentDeviceGetsThirtyTransmissionsThenOneTimeOut) {
    Connect();
    ASSERT_TRUE(link.SendCommand(CmdReadBootInfo, 30, 200));
    // Even at the widest gap allowed below, 29 gaps of 310 ms take 8990 ms. The rest of the window
    // leaves room for the time-out event and would expose a thirty-first transmission.
    scheduler.RunFor(15000);
    auto sent = device.SentFrames();
    ASSERT_EQ(sent.size(), 30u);
    for (size_t i = 1; i < sent.size(); ++i) {
        // The 200 ms are checked once per pass, and a pass on a silent device takes about 100 ms.
        // A repeat is therefore never early but can be late by about one pass, hence 200 to 310.
        uint32_t gap = sent[i].at - sent[i - 1].at;
        EXPECT_GE(gap, 200u) << i;
        EXPECT_LE(gap, 310u) << i;
    }
    auto events = sink->Events();
    ASSERT_EQ(events, std::vector<BootEvent>{Timeout(CmdReadBootInfo)});
    // Declared one pass after the last transmission, reported on the pass after that.
    EXPECT_GT(events[0].at, sent.back().at + 100);
    // The last attempt is not given its full 200 ms: with T as its transmission, the time-out is
    // declared at about T + 101 and reported at about T + 202, just inside this bound.
    EXPECT_LE(events[0].at, sent.back().at + 210);
    int32_t done = 0, total = 0;
    link.GetProgress(done, total);
    EXPECT_EQ(done, 30);
    EXPECT_EQ(total, 30);
}

TEST_F(LinkTest, JumpIsSentOnceWhateverTheArgumentsAndNeverReported) {
    Connect();
    device.respond = [&](const uint8_t* message, size_t) {
        if (message[0] == CmdJumpToApp) QueueReply(CmdJumpToApp, {});
    };
    // Asks for 30 attempts, but the jump's limit becomes 1, as the total below shows. The device
    // does answer, so the empty event list also proves that a reply with this code is not passed
    // on.
    ASSERT_TRUE(link.SendCommand(CmdJumpToApp, 30, 200));
    scheduler.RunFor(3000);
    EXPECT_EQ(SentCodes(), Bytes{5});
    int32_t done = 0, total = 0;
    link.GetProgress(done, total);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(total, 1);
    EXPECT_TRUE(sink->Events().empty());
}

TEST_F(LinkTest, UnreportedCodeEndsTheAttemptsSilently) {
    Connect();
    device.respond = [&](const uint8_t*, size_t) { QueueReply(CmdJumpToApp, {0x12}); };
    ASSERT_TRUE(link.SendCommand(CmdReadCrc, 2, 5000));
    // Two attempts of 5000 ms would be over after about 10000 ms, so this window would show a
    // second transmission or a time-out. Neither comes: a valid frame with code 5 ends the
    // attempts of command 4, although it does not answer it.
    scheduler.RunFor(12000);
    EXPECT_EQ(SentCodes(), Bytes{4});
    EXPECT_TRUE(sink->Events().empty());
}

TEST_F(LinkTest, ReplyReachesTheSinkWithItsTrueCount) {
    const std::vector<Bytes> payloads = {
        {}, {0x01}, {0x01, 0x02}, Bytes(200, 0x10), Bytes(994, 0x55)};
    Connect();
    for (const Bytes& payload : payloads) {
        SCOPED_TRACE(payload.size());
        // Built by hand: the longest content the decoder accepts (997 bytes) may not fit the host's
        // frame buffer once escaped.
        Bytes content(1 + payload.size(), CmdReadBootInfo);
        // Index 0 keeps the command code that filled the vector; the payload overwrites the rest.
        // The longest case gives 1 + 994 + 2 CRC bytes = 997.
        std::copy(payload.begin(), payload.end(), content.begin() + 1);
        // Computed over code and payload before any escaping, and appended low byte first. As part
        // of the content, the CRC bytes are escaped too when they equal a control byte.
        uint16_t crc = Crc16(content.data(), content.size());
        content.push_back(uint8_t(crc));
        content.push_back(uint8_t(crc >> 8));
        Bytes frame = {kSoh};
        for (uint8_t b : content) {
            if (b == kSoh || b == kEot || b == kDle) frame.push_back(kDle);
            frame.push_back(b);
        }
        frame.push_back(kEot);
        device.respond = [&](const uint8_t*, size_t) {
            device.QueueBytes(frame.data(), frame.size());
        };
        size_t before = sink->Events().size();
        ASSERT_TRUE(link.SendCommand(CmdReadBootInfo, 30, 200));
        scheduler.RunFor(3000);
        auto events = sink->Events();
        ASSERT_EQ(events.size(), before + 1);
        // Escapes must not be counted: 200 payload bytes of 0x10 take 400 on the wire and still
        // arrive as 200.
        EXPECT_EQ(events.back(), Reply(CmdReadBootInfo, payload));
    }
}

TEST_F(LinkTest, RepliesOfAnyCodeAndShapeKeepTheLinkInStep) {
    Connect();
    // A fixed seed, so that a failing round comes back with the same sequence on the next run.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        // Noise, broken and valid frames of any code, between and during commands.
        switch (random() % 4) {
            case 0: {
                Bytes noise(random() % 300);
                for (auto& b : noise) b = uint8_t(random());
                device.QueueBytes(noise.data(), noise.size());
                break;
            }
            case 1: {
                uint8_t code = uint8_t(random());
                Bytes payload(random() % 40);
                for (auto& b : payload) b = uint8_t(random());
                QueueReply(code, payload);
                break;
            }
            default:
                // Two rounds in four land here. Codes 0 to 12 include refused ones and the limit
                // may be 0, so the result is deliberately not checked; a new command may also
                // replace one still in flight.
                link.SendCommand(uint8_t(random() % 13), uint16_t(random() % 3), 50);
        }
        scheduler.RunFor(random() % 300);
        // After whatever came before, a plain command still gets its reply (a lone SOH first takes
        // up an escape that the noise may have left pending).
        if (round % 50 == 49) {
            // Lets the last random command, at most two attempts of 50 ms, run out first, so that
            // its events do not mix with those of the check.
            scheduler.RunFor(1000);
            const Bytes sync = {kSoh};
            device.QueueBytes(sync.data(), sync.size());
            scheduler.RunFor(200);
            AnswerAtOnce(CmdReadBootInfo, {4, 2});
            size_t before = sink->Events().size();
            ASSERT_TRUE(link.SendCommand(CmdReadBootInfo, 30, 200));
            scheduler.RunFor(1000);
            auto events = sink->Events();
            // Not an exact count: leftovers of the noise may still add events, so only the last
            // one has to be the plain command's reply.
            ASSERT_GT(events.size(), before);
            EXPECT_EQ(events.back(), Reply(CmdReadBootInfo, {4, 2}));
            // The device goes back to answering nothing by itself for the next rounds.
            device.respond = nullptr;
        }
    }
}

TEST_F(LinkTest, ReplyToAnEarlierCommandLeavesAPendingOneToGoOut) {
    Connect();
    device.respond = [&](const uint8_t* message, size_t) {
        if (message[0] == CmdEraseFlash)
            scheduler.After(300, [this] { QueueReply(CmdEraseFlash, {}); });
        if (message[0] == CmdReadBootInfo) QueueReply(CmdReadBootInfo, {1, 2});
    };
    ASSERT_TRUE(link.SendCommand(CmdEraseFlash, 2, 10000));
    scheduler.RunFor(250);  // the erase is on the wire and awaited
    ASSERT_TRUE(link.SendCommand(CmdReadBootInfo, 30, 200));
    scheduler.RunFor(1000);
    EXPECT_EQ(SentCodes(), Bytes({2, 1}));
    EXPECT_EQ(sink->Events(),
              (std::vector<BootEvent>{Reply(CmdEraseFlash), Reply(CmdReadBootInfo, {1, 2})}));
}

// The delay counts from the last transmission T. A reply at T + 50 beats the declaration; one at T
// + 150 completes in the very pass that would report the time-out, so it goes first and the
// time-out follows a pass later; one at T + 400 finds the time-out already reported.
struct LateCase {
    const char* name;
    uint32_t replyAfterLastSend;
    std::vector<BootEvent> events;
};

TEST_F(LinkTest, LateReplyIsDispatchedAroundTheTimeOut) {
    // Last transmission at T; the next pass declares the time-out (about T + 101) and the pass
    // after reports it unless a frame completes in it.
    const std::vector<LateCase> cases = {
        {"in time", 50, {Reply(1, {7})}},
        {"on the pass after the declaration", 150, {Reply(1, {7}), Timeout(1)}},
        {"after the time-out event", 400, {Timeout(1), Reply(1, {7})}},
    };
    Connect();
    for (const LateCase& c : cases) {
        SCOPED_TRACE(c.name);
        size_t eventsBefore = sink->Events().size();
        int transmissions = 0;
        device.respond = [&](const uint8_t*, size_t) {
            // With a limit of 2 the second transmission is the last one; the first stays
            // unanswered.
            if (++transmissions == 2)
                scheduler.After(c.replyAfterLastSend, [&] { QueueReply(CmdReadBootInfo, {7}); });
        };
        ASSERT_TRUE(link.SendCommand(CmdReadBootInfo, 2, 200));
        // Must outlast the latest reply, 400 ms after the second transmission, because the
        // scheduled lambda refers to this round's case.
        scheduler.RunFor(2000);
        auto events = sink->Events();
        // The sink keeps the events of the earlier cases, so only those added in this round are
        // compared.
        EXPECT_EQ(std::vector<BootEvent>(events.begin() + long(eventsBefore), events.end()),
                  c.events);
    }
}

}  // namespace
}  // namespace hexlift::test
