// HexImage built from arbitrary text, then streamed to its end into a buffer of exactly the
// record size, so that any write past it is caught; and the info-token rule over the same text.
// The image loads as 161: as 155 or 157, a text without an info text at 0x1D008000 makes the
// 5 MiB of erased flash its info text, and each run a hundred times slower.
#include <memory>
#include <string>
#include <string_view>

#include "images/hex_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One scratch image for every run, as the link holds one for its three images.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    hexlift::HexImage image(161, text);

    if (image.length != 0 &&
        (image.startAddress < hexlift::kFlashBase ||
         image.startAddress + image.length > hexlift::kFlashBase + hexlift::kFlashSize)) {
        std::abort();
    }
    const auto record = std::make_unique<uint8_t[]>(hexlift::kMaxRecordBytes);
    image.Rewind();
    while (image.ReadRecord(record.get()) != 0) {
    }
    if (image.recordsRead > image.lineCount) std::abort();

    std::string version, system, manufacturer;
    hexlift::ApplyInfoTokens(text, version, system, manufacturer);
    if (version.size() + system.size() + manufacturer.size() > size) std::abort();
    return 0;
}
