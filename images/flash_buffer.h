#pragma once
// A large byte buffer that starts out as erased flash, every byte 0xFF. Its memory is kept for the
// next buffer of the same size when it is destroyed, together with the span it was written in: a
// process that builds many links and simulated devices one after the other (the tests, the
// campaign, the fuzzers) allocates the megabytes, and has the system fault them in, once, and
// erases only what was written instead of all of it every time.
#include <cstddef>
#include <cstdint>

namespace hexlift {

class FlashBuffer {
  public:
    explicit FlashBuffer(size_t size);
    ~FlashBuffer();
    FlashBuffer(const FlashBuffer&) = delete;
    FlashBuffer& operator=(const FlashBuffer&) = delete;

    // Every write must be noted: the next owner of the memory has only these bytes erased.
    void NoteWritten(size_t offset, size_t count);
    // Sets the bytes written since the last erase back to 0xFF.
    void Erase();

    uint8_t* data() { return bytes; }
    const uint8_t* data() const { return bytes; }
    size_t size() const { return length; }
    uint8_t* begin() { return bytes; }
    uint8_t* end() { return bytes + length; }
    const uint8_t* begin() const { return bytes; }
    const uint8_t* end() const { return bytes + length; }
    uint8_t& operator[](size_t i) { return bytes[i]; }
    const uint8_t& operator[](size_t i) const { return bytes[i]; }

  private:
    size_t length;
    uint8_t* bytes;
    size_t writtenBegin = 0;  // [writtenBegin, writtenEnd): written since the last erase
    size_t writtenEnd = 0;
};

}  // namespace hexlift
