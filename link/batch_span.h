#pragma once
// What a program batch (CmdProgramFlash and its Intel HEX records, as they travel) covers of the
// flash: its records and the range of its data, in the device's addresses. A batch without an
// address record goes on from the one before, so the reader keeps the upper address between them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hexlift {

struct BatchSpan {
    int records = 0;
    bool any = false;  // holds data: low and high are set
    uint32_t low = 0;
    uint32_t high = 0;
    size_t parsed = 0;  // bytes of the message that were whole records, the command code included
};

class BatchReader {
  public:
    // message: the command code and its records.
    BatchSpan Read(const std::vector<uint8_t>& message);

  private:
    uint32_t upperAddress = 0;
};

}  // namespace hexlift
