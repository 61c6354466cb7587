// Inflating the pixel block of a 2048x2048 lossless RGBA bitmap: the loader's inflate_wrapper
// (which leaves the input just after the zlib stream) against zlib's bulk uncompress on the same
// bytes into the same buffer, CPU time, best of 9.
//   ninja -C build/bench bench_bitmaps && build/bench/bench/bench_bitmaps
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/fplayer/bitmap_tags.h"
#include "authoring/SwfWriter.h"

#include "Ratio.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

const int kSide = 2048;

// Premultiplied alpha-first pixels with gradients and a little noise.
std::vector<uint8_t> Compressed()
{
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
}

// The loader as it was: one input byte per inflate call, so that no byte past the stream is read.
int ByteAtATime(fplayer::ut_file* in, uint8_t* out, int size)
{
    z_stream z{};
    z.next_out = out;
    z.avail_out = (uInt)size;
    if (inflateInit(&z) != Z_OK)
        return 0;
    for (;;) {
        unsigned char byte = 0;
        if (in->read_bytes(&byte, 1) != 1)
            break;
        z.next_in = &byte;
        z.avail_in = 1;
        if (inflate(&z, Z_SYNC_FLUSH) != Z_OK)
            break;
    }
    const int produced = size - (int)z.avail_out;
    inflateEnd(&z);
    return produced;
}

} // namespace

int main()
{
    const std::vector<uint8_t> z = Compressed();
    std::vector<uint8_t> out((size_t)kSide * kSide * 4);
    int sink = 0;
    const double ours = bench::BestSeconds(
        [&] {
            fplayer::ut_file in(fplayer::ut_file::memory_buffer, (int)z.size(), z.data());
            sink += fplayer::inflate_wrapper(&in, out.data(), (int)out.size());
        },
        9);
    const double peer = bench::BestSeconds(
        [&] {
            uLongf n = (uLongf)out.size();
            sink += uncompress(out.data(), &n, z.data(), (uLong)z.size());
        },
        9);
    const double before = bench::BestSeconds(
        [&] {
            fplayer::ut_file in(fplayer::ut_file::memory_buffer, (int)z.size(), z.data());
            sink += ByteAtATime(&in, out.data(), (int)out.size());
        },
        3);
    std::printf("2048x2048 RGBA, %zu compressed bytes%s\n", z.size(), sink == 0 ? " (nothing inflated)" : "");
    bench::Report("lossless bitmap inflate", ours, "zlib uncompress", peer, 1.2);
    bench::Report("  a byte at a time (before)", before, "zlib uncompress", peer);
    return 0;
}
