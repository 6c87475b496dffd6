#pragma once
// A frame of the exchange as a person reads it in a report: the command's name, then what its
// payload means. A program batch is summed up by its record count and the flash range it covers
// (in the device's addresses),
// so that a whole upgrade stays a few hundred kilobytes; everything else is shown whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/batch_span.h"

namespace hexlift {

// A text the device sent, between quotes, with what is not printable ASCII as \xNN; it ends at
// the first NUL.
std::string QuotedDeviceText(const uint8_t* bytes, size_t count);

// The name of a command code ("ReadBootInfo"); "command 0x2A" for one the device does not know.
std::string CommandName(uint8_t command);

class FrameDescriber {
  public:
    // message: the command code and its payload, as the link reports a frame.
    std::string Describe(bool sent, const std::vector<uint8_t>& message);

  private:
    std::string DescribeBatch(const std::vector<uint8_t>& message);
    BatchReader batches;
};

}  // namespace hexlift
