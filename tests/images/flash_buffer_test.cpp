// Memory handed from one flash buffer to the next: the next one starts erased all over, however
// the first was written.
#include "images/flash_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace hexlift {
namespace {

TEST(FlashBufferTest, MemoryHandedOnStartsErased) {
    constexpr size_t kSize = 4096 + 7;  // a size no other buffer of this program has
    const uint8_t* first = nullptr;
    {
        FlashBuffer used(kSize);
        first = used.data();
        for (size_t at : {size_t{0}, size_t{100}, kSize - 1}) {
            used[at] = 0x00;
            used.NoteWritten(at, 1);
        }
        used.Erase();  // and written again after an erase
        used[50] = 0x12;
        used.NoteWritten(50, 1);
    }
    FlashBuffer next(kSize);
    ASSERT_EQ(next.data(), first);  // the same memory, or this test shows nothing
    EXPECT_TRUE(std::all_of(next.begin(), next.end(), [](uint8_t b) { return b == 0xFF; }));
}

}  // namespace
}  // namespace hexlift
