// The decoder fed arbitrary sequences of 0 to 64 byte chunks, as HID reads deliver them, with the
// link taking a completed frame now and then. A completed frame must have passed its CRC, and
// the content must never reach past the overflow limit.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <vector>

#include "device/crc16.h"
#include "link/frame_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    hexlift::FrameDecoder decoder;
    while (input.remaining_bytes() > 0) {
        const std::vector<uint8_t> chunk =
            input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 64));
        decoder.DecodeBytes(chunk.data(), chunk.size());
        if (decoder.rxLength > 998) std::abort();
        if (decoder.rxComplete) {
            const uint16_t n = decoder.rxLength;
            if (n <= 2) std::abort();
            const uint16_t crc =
                static_cast<uint16_t>(decoder.rxFrame[n - 2] | decoder.rxFrame[n - 1] << 8);
            if (hexlift::Crc16(decoder.rxFrame, n - 2) != crc) std::abort();
            if (input.ConsumeBool()) decoder.rxComplete = false;
        }
    }
    return 0;
}
