// Crc16's nibble table against the plain bit-by-bit loop it replaces, over an image-sized range.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "device/crc16.h"
#include "tests/device/crc16_reference.h"

namespace {

std::vector<uint8_t> Range(size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = 0x12345678;
    for (uint8_t& b : bytes) {
        state = state * 1664525 + 1013904223;
        b = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

template <uint16_t (*crc)(const uint8_t*, size_t)>
void BM_Crc(benchmark::State& state) {
    const std::vector<uint8_t> bytes = Range(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc(bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// 0xFA00 is the firmware image's CRC range.
BENCHMARK(BM_Crc<hexlift::Crc16>)->Name("BM_Crc16")->Arg(0xFA00);
BENCHMARK(BM_Crc<hexlift::Crc16Bitwise>)->Name("BM_Crc16Bitwise")->Arg(0xFA00);

}  // namespace
