// What the link's construction costs at start-up: three fills of the scratch image, three parses
// and three CRCs, in the link's order, into one scratch image as the link holds it.
#include <benchmark/benchmark.h>

#include "device/device_facts.h"
#include "images/hex_image.h"

namespace {

void BM_ConstructImages(benchmark::State& state) {
    for (auto _ : state) {
        hexlift::HexImage firmware(hexlift::kFirmwareImageId);
        hexlift::HexImage bootloader(hexlift::kBootloaderImageId);
        hexlift::HexImage agent(hexlift::kAgentImageId);
        benchmark::DoNotOptimize(firmware.crc + bootloader.crc + agent.crc);
    }
}
BENCHMARK(BM_ConstructImages)->Unit(benchmark::kMillisecond);

}  // namespace
