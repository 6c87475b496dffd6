#include "images/flash_buffer.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace hexlift {

namespace {

struct Kept {
    size_t size;
    uint8_t* bytes;
    size_t writtenBegin;
    size_t writtenEnd;
};

// Buffers handed back, for the next one of their size. Links and devices may be built on several
// threads at once (the real-thread tests), hence the lock.
std::mutex keptMutex;
std::vector<Kept>& KeptBuffers() {
    static std::vector<Kept>* kept = new std::vector<Kept>;  // outlives every static buffer
    return *kept;
}

// The kept buffer of this size handed back last (its memory is the likeliest still in the
// caches), or new memory written all over.
Kept Take(size_t size) {
    {
        std::lock_guard lock(keptMutex);
        std::vector<Kept>& kept = KeptBuffers();
        for (size_t i = kept.size(); i-- > 0;) {
            if (kept[i].size != size) continue;
            const Kept found = kept[i];
            kept.erase(kept.begin() + i);
            return found;
        }
    }
    return {size, new uint8_t[size], 0, size};
}

}  // namespace

FlashBuffer::FlashBuffer(size_t size) : length(size) {
    const Kept taken = Take(size);
    bytes = taken.bytes;
    writtenBegin = taken.writtenBegin;
    writtenEnd = taken.writtenEnd;
    Erase();
}

FlashBuffer::~FlashBuffer() {
    std::lock_guard lock(keptMutex);
    KeptBuffers().push_back({length, bytes, writtenBegin, writtenEnd});
}

void FlashBuffer::NoteWritten(size_t offset, size_t count) {
    if (writtenBegin == writtenEnd) {
        writtenBegin = offset;
        writtenEnd = offset + count;
        return;
    }
    writtenBegin = std::min(writtenBegin, offset);
    writtenEnd = std::max(writtenEnd, offset + count);
}

void FlashBuffer::Erase() {
    std::memset(bytes + writtenBegin, 0xFF, writtenEnd - writtenBegin);
    writtenBegin = writtenEnd = 0;
}

}  // namespace hexlift
