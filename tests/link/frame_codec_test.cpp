// The encoder's vectors, and the decoder fed the way HID reports arrive: split anywhere,
// with noise, bad frames and overlong streams.
#include "link/frame_codec.h"

#include <gtest/gtest.h>

#include <vector>

namespace hexlift {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encode(Bytes message) {
    message.resize(message.size() + 2);
    uint8_t txFrame[kFrameBufferSize];
    uint16_t txLength = 0xFFFF;
    EncodeFrame(message.data(), message.size() - 2, txFrame, txLength);
    return Bytes(txFrame, txFrame + txLength);
}

struct EncodeCase {
    Bytes message;
    Bytes frame;
};

class EncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, WritesTheFrameAndItDecodesBack) {
    const Bytes frame = Encode(GetParam().message);
    EXPECT_EQ(frame, GetParam().frame);

    FrameDecoder decoder;
    decoder.DecodeBytes(frame.data(), frame.size());
    ASSERT_TRUE(decoder.rxComplete);
    const Bytes content(decoder.rxFrame, decoder.rxFrame + decoder.rxLength);
    EXPECT_EQ(Bytes(content.begin(), content.end() - 2), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, EncodeTest,
    testing::Values(EncodeCase{{0x01}, {0x01, 0x10, 0x01, 0x21, 0x10, 0x10, 0x04}},
                    EncodeCase{{0x02}, {0x01, 0x02, 0x42, 0x20, 0x04}},
                    EncodeCase{{0x05}, {0x01, 0x05, 0xA5, 0x50, 0x04}},
                    EncodeCase{{0x06}, {0x01, 0x06, 0xC6, 0x60, 0x04}},
                    EncodeCase{{0x0B, 0x00, 0x70, 0x00, 0x9D, 0xFF, 0xFF, 0x01, 0x9D},
                               {0x01, 0x0B, 0x00, 0x70, 0x00, 0x9D, 0xFF, 0xFF, 0x10, 0x01, 0x9D,
                                0xCF, 0x62, 0x04}}));

TEST(EncodeFrame, AppendsTheCrcToTheMessage) {
    uint8_t message[3] = {0x01, 0xAA, 0xAA};
    uint8_t txFrame[kFrameBufferSize];
    uint16_t txLength = 0;
    EncodeFrame(message, 1, txFrame, txLength);
    EXPECT_EQ(message[1], 0x21);
    EXPECT_EQ(message[2], 0x10);
}

TEST(EncodeFrame, AMessageTooLongForTheFrameBufferIsNotSent) {
    // The longest message the link builds (a command byte and 11 records of up to 21 bytes), every
    // byte escaped, fits; a far longer one does not.
    constexpr size_t kLongestMessage = 1 + 11 * 21;
    for (const auto& [n, fits] :
         {std::pair{kLongestMessage, true}, std::pair{size_t{600}, false}}) {
        Bytes message(n + 2, kDle);
        struct {
            uint8_t frame[kFrameBufferSize];
            uint8_t guard[8];
        } tx{};
        std::fill(std::begin(tx.guard), std::end(tx.guard), 0x5A);
        uint16_t txLength = 0xFFFF;
        EncodeFrame(message.data(), n, tx.frame, txLength);
        if (fits) {
            EXPECT_GE(txLength, 2 * n + 4);
            EXPECT_EQ(tx.frame[txLength - 1], kEot);
        } else {
            EXPECT_EQ(txLength, 0u);
        }
        for (uint8_t g : tx.guard) EXPECT_EQ(g, 0x5A);
    }
}

Bytes Content(const FrameDecoder& decoder) {
    return Bytes(decoder.rxFrame, decoder.rxFrame + decoder.rxLength);
}

const Bytes kEscapedFrame = {0x01, 0x10, 0x01, 0x10, 0x01, 0x02, 0x43, 0x24, 0x04};
const Bytes kEscapedContent = {0x01, 0x01, 0x02, 0x43, 0x24};

TEST(DecodeBytes, UnescapesAndChecksTheFrame) {
    FrameDecoder decoder;
    decoder.DecodeBytes(nullptr, 0);
    EXPECT_EQ(decoder.rxLength, 0u);
    decoder.DecodeBytes(kEscapedFrame.data(), kEscapedFrame.size());
    EXPECT_TRUE(decoder.rxComplete);
    EXPECT_EQ(Content(decoder), kEscapedContent);
    EXPECT_FALSE(decoder.rxEscape);
}

TEST(DecodeBytes, ASplitAnywhereDecodesAsOneChunk) {
    // Every split point, among them each one between a DLE and the byte it escapes.
    const Bytes frame = Encode({0x10, 0x04, 0x01, 0x10, 0x33, 0x10});
    for (size_t split = 0; split <= frame.size(); ++split) {
        FrameDecoder decoder;
        decoder.DecodeBytes(frame.data(), split);
        decoder.DecodeBytes(frame.data() + split, frame.size() - split);
        EXPECT_TRUE(decoder.rxComplete) << split;
        EXPECT_EQ(Content(decoder).size(), 8u) << split;
        EXPECT_EQ(Content(decoder)[1], 0x04) << split;
    }
}

TEST(DecodeBytes, AChunkYieldsOneFrameAndIgnoresWhatFollowsIt) {
    Bytes chunk = kEscapedFrame;
    const Bytes next = Encode({0x05});
    chunk.insert(chunk.end(), next.begin(), next.end());
    FrameDecoder decoder;
    decoder.DecodeBytes(chunk.data(), chunk.size());
    ASSERT_TRUE(decoder.rxComplete);
    EXPECT_EQ(Content(decoder), kEscapedContent);

    // Until the link takes the frame, further chunks are not looked at either.
    decoder.DecodeBytes(next.data(), next.size());
    EXPECT_EQ(Content(decoder), kEscapedContent);
    decoder.rxComplete = false;
    decoder.DecodeBytes(next.data(), next.size());
    ASSERT_TRUE(decoder.rxComplete);
    EXPECT_EQ(Content(decoder), (Bytes{0x05, 0xA5, 0x50}));
}

TEST(DecodeBytes, FramesWithoutContentOrWithAWrongCrcCompleteNothing) {
    const Bytes streams[] = {
        {0x01, 0x04},                          // EOT right after SOH
        {0x01, 0x05, 0x04},                    // one byte
        {0x01, 0x00, 0x00, 0x04},              // the CRC of nothing, alone
        {0x01, 0x05, 0xA5, 0x51, 0x04},        // wrong CRC
        {0x05, 0xA5, 0x50, 0x01, 0x00, 0x04},  // a good frame's bytes before the SOH of another
    };
    for (const Bytes& stream : streams) {
        FrameDecoder decoder;
        decoder.DecodeBytes(stream.data(), stream.size());
        EXPECT_FALSE(decoder.rxComplete) << stream.size() << " bytes";
    }
}

TEST(DecodeBytes, ABadFrameIsFollowedByAGoodOne) {
    const Bytes bad = {0x01, 0x05, 0xA5, 0x51, 0x04, 0x77};  // noise after it is appended to it
    FrameDecoder decoder;
    decoder.DecodeBytes(bad.data(), bad.size());
    EXPECT_FALSE(decoder.rxComplete);
    decoder.DecodeBytes(kEscapedFrame.data(), kEscapedFrame.size());
    ASSERT_TRUE(decoder.rxComplete);
    EXPECT_EQ(Content(decoder), kEscapedContent);
}

TEST(DecodeBytes, AnEndlessStreamNeverOverrunsTheBuffer) {
    FrameDecoder decoder;
    Bytes chunk(64);
    for (int i = 0; i < 1200 / 64 + 1; ++i) {
        for (size_t j = 0; j < chunk.size(); ++j)
            chunk[j] = static_cast<uint8_t>(0x20 + (i * 64 + j) % 200);
        decoder.DecodeBytes(chunk.data(), chunk.size());
        EXPECT_LE(decoder.rxLength, 998u);
        EXPECT_FALSE(decoder.rxComplete);
    }
    // After the overflow, a frame with its SOH still comes through.
    decoder.DecodeBytes(kEscapedFrame.data(), kEscapedFrame.size());
    ASSERT_TRUE(decoder.rxComplete);
    EXPECT_EQ(Content(decoder), kEscapedContent);
}

TEST(DecodeBytes, ContentRestartsAfter998Bytes) {
    // With no SOH, what follows the overflow reset forms a frame if its CRC fits.
    Bytes stream(998, 0x55);
    const Bytes frame = Encode({0x06});
    stream.insert(stream.end(), frame.begin() + 1, frame.end());
    FrameDecoder decoder;
    for (size_t at = 0; at < stream.size(); at += 64) {
        decoder.DecodeBytes(stream.data() + at, std::min<size_t>(64, stream.size() - at));
    }
    ASSERT_TRUE(decoder.rxComplete);
    EXPECT_EQ(Content(decoder), (Bytes{0x06, 0xC6, 0x60}));
}

}  // namespace
}  // namespace hexlift
