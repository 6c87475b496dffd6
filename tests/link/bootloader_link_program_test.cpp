// Streaming an image with CmdProgramFlash: batches, progress, the end of the image, late replies.
#include <algorithm>

#include "tests/link/link_fixture.h"

namespace hexlift::test {
namespace {

using Bytes = std::vector<uint8_t>;

class ProgramTest : public LinkTest {
  protected:
    // Loads text as the current image and keeps the records it holds, in order.
    void UseImage(const std::string& text) {
        image = std::make_unique<HexImage>(155, text);
        link.SetCurrentImage(*image);
        HexImage reader(155, text);
        reader.Rewind();
        records.clear();
        uint8_t record[kMaxRecordBytes];
        while (uint16_t n = reader.ReadRecord(record)) records.emplace_back(record, record + n);
    }
    // Answers every program batch at once and notes the progress the page would see then.
    void AnswerBatches() {
        device.respond = [this](const uint8_t* message, size_t) {
            if (message[0] != CmdProgramFlash) return;
            QueueReply(CmdProgramFlash, {});
            scheduler.After(0, [this] {
                int32_t done = 0, total = 0;
                link.GetProgress(done, total);
                progress.push_back(done);
                totals.push_back(total);
            });
        };
    }
    std::vector<Bytes> SentRecords() {
        std::vector<Bytes> sent;
        for (const auto& frame : device.SentFrames())
            if (frame.message[0] == CmdProgramFlash)
                for (auto& record : RecordsOf(frame.message)) sent.push_back(record);
        return sent;
    }

    std::unique_ptr<HexImage> image;
    std::vector<Bytes> records;
    std::vector<int32_t> progress;
    std::vector<int32_t> totals;
};

struct BatchCase {
    int lines;
    std::vector<size_t> batchSizes;
};

TEST_F(ProgramTest, WholeImageGoesOutInBatchesOfElevenThenOneReply) {
    const std::vector<BatchCase> cases = {
        {1, {1}},           // one record: one batch, then the final event
        {11, {11}},         // exactly eleven: the reply to it finds nothing left
        {22, {11, 11}},     // a multiple of eleven
        {23, {11, 11, 1}},  // one over
        {41, {11, 11, 11, 8}},
    };
    Connect();
    AnswerBatches();
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.lines);
        UseImage(HexTextOfLines(c.lines));
        size_t framesBefore = device.SentCount();
        size_t eventsBefore = sink->Events().size();
        progress.clear();
        totals.clear();
        ASSERT_TRUE(link.SendCommand(CmdProgramFlash, 2, 5000));
        scheduler.RunFor(3000);
        auto frames = device.SentFrames();
        std::vector<size_t> batchSizes;
        for (size_t i = framesBefore; i < frames.size(); ++i)
            batchSizes.push_back(RecordsOf(frames[i].message).size());
        EXPECT_EQ(batchSizes, c.batchSizes);
        auto events = sink->Events();
        EXPECT_EQ(std::vector<BootEvent>(events.begin() + long(eventsBefore), events.end()),
                  std::vector<BootEvent>{Reply(CmdProgramFlash)});
        // Progress rises by at most eleven per reply and ends at the image's line count.
        ASSERT_FALSE(progress.empty());
        for (size_t i = 1; i < progress.size(); ++i) {
            EXPECT_GE(progress[i], progress[i - 1]);
            EXPECT_LE(progress[i] - progress[i - 1], 11);
        }
        EXPECT_LE(progress.front(), 11);
        EXPECT_EQ(progress.back(), c.lines);
        EXPECT_EQ(totals.back(), c.lines);
    }
    // Every record went out once, in file order, across all the images above.
    EXPECT_EQ(SentRecords().size(), size_t(1 + 11 + 22 + 23 + 41));
}

TEST_F(ProgramTest, RecordsGoOutUnchangedAndInOrder) {
    UseImage(HexTextOfLines(30, 16, 0x10));  // every data byte needs escaping
    Connect();
    AnswerBatches();
    ASSERT_TRUE(link.SendCommand(CmdProgramFlash, 2, 5000));
    scheduler.RunFor(3000);
    EXPECT_EQ(SentRecords(), records);
}

TEST_F(ProgramTest, AddressRecordsOpenTheirBatch) {
    // Sent again after a lost reply, a batch must mean what it meant the first time: the device
    // applies each record with the address of the last address record it received.
    std::vector<std::string> lines;
    std::string all = HexTextOfLines(18);  // address record, 16 data records, end of file
    for (size_t at = 0; at < all.size(); at = all.find('\n', at) + 1)
        lines.push_back(all.substr(at, all.find('\n', at) + 1 - at));
    auto data = [&](int from, int to) {
        std::string text;
        for (int i = from; i < to; ++i) text += lines[size_t(1 + i)];
        return text;
    };
    UseImage(lines[0] + data(0, 15) + ":020000041D01DC\r\n" + data(0, 3) + ":020000021000EC\r\n" +
             data(0, 16) + lines.back());
    Connect();
    AnswerBatches();
    ASSERT_TRUE(link.SendCommand(CmdProgramFlash, 2, 5000));
    scheduler.RunFor(3000);
    std::vector<size_t> sizes;
    std::vector<Bytes> sent;
    for (const auto& frame : device.SentFrames()) {
        auto batch = RecordsOf(frame.message);
        sizes.push_back(batch.size());
        for (size_t i = 1; i < batch.size(); ++i)
            EXPECT_TRUE(batch[i][3] != 0x02 && batch[i][3] != 0x04) << "record " << i;
        sent.insert(sent.end(), batch.begin(), batch.end());
    }
    EXPECT_EQ(sent, records);
    EXPECT_EQ(sizes, (std::vector<size_t>{11, 5, 4, 11, 7}));
}

TEST_F(ProgramTest, NewTransferStartsFromTheFirstRecord) {
    UseImage(HexTextOfLines(30));
    Connect();
    int batches = 0;
    device.respond = [&](const uint8_t* message, size_t) {
        if (message[0] == CmdProgramFlash && ++batches < 2) QueueReply(CmdProgramFlash, {});
    };
    ASSERT_TRUE(link.SendCommand(CmdProgramFlash, 2, 5000));
    scheduler.RunFor(12000);  // the second batch goes unanswered twice
    EXPECT_EQ(sink->Events(), std::vector<BootEvent>{Timeout(CmdProgramFlash)});
    AnswerBatches();
    ASSERT_TRUE(link.SendCommand(CmdProgramFlash, 2, 5000));
    scheduler.RunFor(3000);
    auto frames = device.SentFrames();
    ASSERT_EQ(frames.size(), 3u + 3u);
    EXPECT_EQ(frames[3].message, frames[0].message);
    EXPECT_EQ(sink->Events().back(), Reply(CmdProgramFlash));
}

TEST_F(ProgramTest, LateReplyAfterTheTimeOutGoesOnWithTheTransfer) {
    UseImage(HexTextOfLines(30));
    Connect();
    int batches = 0;
    device.respond = [&](const uint8_t* message, size_t) {
        if (message[0] != CmdProgramFlash) return;
        ++batches;
        if (batches == 2)  // the first batch's second attempt: answered long after its time-out
            scheduler.After(1000, [this] { QueueReply(CmdProgramFlash, {}); });
        else if (batches > 2)
            QueueReply(CmdProgramFlash, {});
    };
    ASSERT_TRUE(link.SendCommand(CmdProgramFlash, 2, 5000));
    scheduler.RunFor(8000);
    EXPECT_EQ(sink->Events(),
              (std::vector<BootEvent>{Timeout(CmdProgramFlash), Reply(CmdProgramFlash)}));
    EXPECT_EQ(SentRecords().size(), records.size() + 11);  // the first batch went out twice
    int32_t done = 0, total = 0;
    link.GetProgress(done, total);
    EXPECT_EQ(done, total);
}

TEST_F(ProgramTest, EmptyImageIsRefused) {
    UseImage("");
    Connect();
    EXPECT_FALSE(link.SendCommand(CmdProgramFlash, 2, 5000));
    scheduler.RunFor(1000);
    EXPECT_EQ(device.SentCount(), 0u);
}

TEST_F(ProgramTest, BlankLineEndsTheTransfer) {
    std::string text = HexTextOfLines(5);
    text.insert(text.find('\n') + 1, "\r\n");  // after the first record
    UseImage(text);
    Connect();
    AnswerBatches();
    ASSERT_TRUE(link.SendCommand(CmdProgramFlash, 2, 5000));
    scheduler.RunFor(3000);
    EXPECT_EQ(SentRecords(), records);
    EXPECT_EQ(SentRecords().size(), 1u);
    EXPECT_EQ(sink->Events(), std::vector<BootEvent>{Reply(CmdProgramFlash)});
}

struct LongRecordCase {
    int dataBytes;
    int fill;             // -1: counting bytes
    size_t dataPerBatch;  // data records in a full batch
};

TEST_F(ProgramTest, LongRecordsAreCutIntoBatchesThatFitTheFrameBuffer) {
    const std::vector<LongRecordCase> cases = {
        {16, 0x10, 11},  // the embedded images' largest records, all escaped: 11 fit easily
        {32, 0x01, 11},  // 37 bytes, 69 escaped: eleven still fit
        {64, 0x04, 7},   // 133 escaped bytes per record
        {255, 0x10, 1},  // a record of the largest size, all escaped: one per batch
        {255, 0x20, 3},  // the largest size, nothing escaped
        {200, -1, 4},
    };
    Connect();
    AnswerBatches();
    for (const LongRecordCase& c : cases) {
        SCOPED_TRACE(c.dataBytes);
        UseImage(HexTextOfLines(25, c.dataBytes, c.fill));
        size_t framesBefore = device.SentCount();
        ASSERT_TRUE(link.SendCommand(CmdProgramFlash, 2, 5000));
        scheduler.RunFor(5000);
        auto frames = device.SentFrames();
        std::vector<Bytes> sent;
        size_t mostData = 0;
        for (size_t i = framesBefore; i < frames.size(); ++i) {
            Bytes message = frames[i].message;
            auto batch = RecordsOf(message);
            EXPECT_LE(batch.size(), 11u);
            mostData =
                std::max<size_t>(mostData, std::count_if(batch.begin(), batch.end(),
                                                         [](const Bytes& r) { return r[3] == 0; }));
            sent.insert(sent.end(), batch.begin(), batch.end());
            // The escaped frame fits the 1000-byte buffer (the encoder refuses one that does not).
            EXPECT_FALSE(
                MessageFrame(message.front(), Bytes(message.begin() + 1, message.end())).empty());
        }
        EXPECT_EQ(mostData, c.dataPerBatch);
        EXPECT_EQ(sent, records);
        EXPECT_EQ(sink->Events().back(), Reply(CmdProgramFlash));
    }
}

}  // namespace
}  // namespace hexlift::test
