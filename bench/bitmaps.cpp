// Inflating the pixel block of a 2048x2048 lossless RGBA bitmap: the loader's byte-at-a-time
// inflate_wrapper (which never reads past the zlib stream) against zlib's bulk uncompress on the
// same bytes into the same buffer.
//   ninja -C build/bench bench_bitmaps && build/bench/bench/bench_bitmaps
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/fplayer/bitmap_tags.h"
#include "authoring/SwfWriter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

const int kSide = 2048;

// Premultiplied alpha-first pixels with gradients and a little noise.
const std::vector<uint8_t>& Compressed()
{
    static const std::vector<uint8_t> z = [] {
        std::vector<uint8_t> px((size_t)kSide * kSide * 4);
        uint32_t seed = 1;
        for (size_t i = 0; i < px.size(); i += 4) {
            seed = seed * 1103515245u + 12345u;
            const size_t x = (i / 4) % kSide, y = (i / 4) / kSide;
            px[i] = 255;
            px[i + 1] = (uint8_t)(x / 8 + ((seed >> 16) & 3));
            px[i + 2] = (uint8_t)(y / 8);
            px[i + 3] = (uint8_t)((x ^ y) & 255);
        }
        return authoring::SwfWriter::zlib(px);
    }();
    return z;
}

void InflateWrapper(benchmark::State& state)
{
    const std::vector<uint8_t>& z = Compressed();
    std::vector<uint8_t> out((size_t)kSide * kSide * 4);
    for (auto _ : state) {
        fplayer::ut_file in(fplayer::ut_file::memory_buffer, (int)z.size(), z.data());
        benchmark::DoNotOptimize(fplayer::inflate_wrapper(&in, out.data(), (int)out.size()));
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)out.size());
}

void BulkInflate(benchmark::State& state)
{
    const std::vector<uint8_t>& z = Compressed();
    std::vector<uint8_t> out((size_t)kSide * kSide * 4);
    for (auto _ : state) {
        uLongf n = (uLongf)out.size();
        benchmark::DoNotOptimize(uncompress(out.data(), &n, z.data(), (uLong)z.size()));
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)out.size());
}

} // namespace

BENCHMARK(InflateWrapper)->Unit(benchmark::kMillisecond);
BENCHMARK(BulkInflate)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
