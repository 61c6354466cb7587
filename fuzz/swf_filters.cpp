// A SWF filter list over arbitrary bytes, inside one tag; the kept filters then run over a small
// raster (both pixel sizes) made from the bytes that follow.
#include "driver/MovieInput.h"
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/effect.h"
#include "fplayer/src/fplayer/filter_engine.h"
#include "fplayer/src/fplayer/stream.h"
#include "driver/Seeds.h"
#include "authoring/SwfFilters.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Parses a filter list from a tag built in memory, then uses the unread rest of the input as image
// data. The position where the list reader stops decides where that image data begins.
// run_filters() takes the raster's size from the first two bytes and applies each parsed filter at
// one and at four bytes per pixel.
void run_filters(const fplayer::effect& e, const uint8_t* data, size_t size)
{
    // Each side is 1 to 24 pixels: a byte of 50 gives 1 + 50 % 24 = 3. The size bytes are used
    // again as pixels below.
    const int width = size > 0 ? 1 + data[0] % 24 : 1;
    const int height = size > 1 ? 1 + data[1] % 24 : 1;
    for (int bpp : {1, 4}) {
        std::vector<uint8_t> a((size_t)width * height * bpp), b(a.size());
        for (size_t i = 0; i < a.size(); i++)
            a[i] = size ? data[i % size] : 0;
        for (int i = 0; i < e.m_filters.size(); i++) {
            fplayer::filter_engine::params p;
            // Every filter is given a as its source and b as its target, so filters are not
            // chained. Rows are packed, with a pitch of width * bpp.
            p.m_filter = &e.m_filters[i];
            p.src = {a.data(), 0, 0, width, height, width * bpp, bpp};
            p.dst = {b.data(), 0, 0, width, height, width * bpp, bpp};
            fplayer::filter_engine::apply(p);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fplayer::register_log_callback(fuzzmovie::quiet);
    // A long tag header of type 70 around the input.
    std::vector<uint8_t> bytes = {(uint8_t)(70 << 6 | 0x3F), (uint8_t)(70 >> 2), 0, 0, 0, 0};
    // The header word is 70 << 6 | 0x3F = 0x11BF, stored as BF 11; the low six bits all set
    // announce the four-byte length filled in here.
    const uint32_t n = (uint32_t)size;
    std::memcpy(&bytes[2], &n, 4);
    bytes.insert(bytes.end(), data, data + size);
    // The copy has exactly the tag's size, without the spare capacity a vector may have behind its
    // data.
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size()]);
    std::memcpy(block.get(), bytes.data(), bytes.size());
    fplayer::ut_file file(fplayer::ut_file::memory_buffer, (int)bytes.size(), block.get());
    fplayer::stream s(&file, false);
    s.open_tag();
    fplayer::effect e;
    fplayer::read_filter_list(&s, e);
    // Six is the header's two bytes plus the four of the length, so position 26 means 20 input
    // bytes were read.
    const int used = s.get_position() - 6;
    // Keeps the subtraction from wrapping. If the list used everything, the size is 0 and the
    // raster is one zero pixel.
    if (used >= 0 && (size_t)used <= size)
        run_filters(e, data + used, size - (size_t)used);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using authoring::swftags::FilterRecord;
    std::vector<FilterRecord> all;
    for (uint8_t id = 0; id < 9; id++) {
        FilterRecord f;
        f.id = id;
        f.blurX = 3 + id;
        f.blurY = 200;
        f.count = 2;
        all.push_back(f);
    }
    const std::vector<uint8_t> list = authoring::swftags::filterList(all);
    std::string seed(list.begin(), list.end());
    // The length is explicit: 2 size bytes and 20 of text. They give a raster of 6 by 5.
    seed += std::string("\x05\x04pixels of the raster", 22);
    seeds.push_back(seed);
}
