// The fingerprint of this machine end to end, and the descriptor text decoder on its two
// forms of a serial.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "hardware/diskprobe/disk_probe.h"
#include "hardware/fingerprint.h"

namespace {

void BM_FingerprintLive(benchmark::State& state) {
    char buffer[780];
    for (auto _ : state)
        benchmark::DoNotOptimize(
            velmora::GetXUserHardInfo(buffer, sizeof buffer, velmora::platform::DefaultServices()));
}
BENCHMARK(BM_FingerprintLive)->Unit(benchmark::kMicrosecond);

void DecodeSerial(benchmark::State& state, const char* text) {
    std::vector<char> reply(velmora::kDescriptorReplySize, 0);
    std::memcpy(reply.data() + 40, text, std::strlen(text));
    char out[velmora::kDescriptorTextSize];
    for (auto _ : state)
        benchmark::DoNotOptimize(velmora::DecodeDescriptorText(reply.data(), 40, 1, out));
}
void BM_DecodeHexSerial(benchmark::State& state) {
    DecodeSerial(state, "2020202057442d574343344e3132333435363738");
}
void BM_DecodePlainSerial(benchmark::State& state) { DecodeSerial(state, "    DWW-CCN421436587"); }
BENCHMARK(BM_DecodeHexSerial);
BENCHMARK(BM_DecodePlainSerial);

}  // namespace

BENCHMARK_MAIN();
