// Walks arbitrary bytes as a movie: "FWS"/"CWS" header, frame rectangle, then nested tags
// read with every kind of stream read and the value records (matrix, colour transform, rectangle, colour).
#include "driver/MovieInput.h"
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/geometry.h"
#include "fplayer/src/fplayer/stream.h"
#include "driver/Seeds.h"
#include "authoring/SwfTags.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// The SWF value records, each over whatever bytes follow.
void read_value_types(fplayer::stream& s, int type)
{
    fplayer::matrix m;
    // The records are read back to back, so each one starts where the last stopped and a damaged
    // one shifts all that follow.
    m.read(&s);
    fplayer::cxform c;
    if (type & 1)
        c.read_rgba(&s);
    else
        c.read_rgb(&s);
    fplayer::rect r;
    r.read(&s);
    fplayer::rgba colour;
    colour.read(&s, type);
}

// Reads up to 64 tags per level and calls itself for nested ones, down to depth 3. A tag of type 0
// ends the level, but only after its own read and close.
void walk(fplayer::stream& s, int depth)
{
    for (int t = 0; t < 64; ++t) {
        const int type = s.open_tag();
        fplayer::ut_string str;
        // The remainder spreads all tag types over six kinds of read, whatever the type means in a
        // real movie: type 32 gives 2, type 39 gives 3.
        switch (type % 6) {
        case 0: s.read_string(&str); break;
        case 1: s.read_string_with_length(&str); break;
        case 2: {
            // A five-bit width, 0 to 31, taken from the data itself; zero-width reads are
            // therefore included.
            const int n = (int)s.read_uint(5);
            s.read_sint(n);
            s.read_sint(n);
            s.read_fixed();
            s.read_float16();
            read_value_types(s, type);
            break;
        }
        case 3: s.read_vu32(); s.read_double(); break;
        case 4:
            if (depth < 3)
                walk(s, depth + 1);
            break;
        // The length can be as high as 65535, far more than the tag may hold.
        default: s.read_string_with_length((int)s.read_u16(), &str); break;
        }
        // Runs after every case, a nested walk included, so each opened tag is closed on its own
        // level.
        s.close_tag();
        if (type == 0)
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fplayer::register_log_callback(fuzzmovie::quiet);
    // At least one byte is allocated, and an empty input skips the copy, because memcpy must not
    // be given a null source even for zero bytes.
    std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(block.get(), data, size);
    fplayer::ut_file file(fplayer::ut_file::memory_buffer, (int)size, block.get());
    char sig[3] = {};
    uint8_t hdr[5] = {};
    // Three signature bytes, then the version and a four-byte length; an input shorter than eight
    // bytes ends here.
    if (file.read_bytes(sig, 3) != 3 || file.read_bytes(hdr, 5) != 5)
        return 0;
    // Only the first letter counts: anything but 'C' is read as uncompressed.
    const bool compressed = sig[0] == 'C';
    // hdr[0] is the version and is left out. The lowest byte comes first, so 10 01 00 00 is 272.
    const uint32_t length = hdr[1] | hdr[2] << 8 | hdr[3] << 16 | (uint32_t)hdr[4] << 24;
    std::unique_ptr<fplayer::ut_file> body(compressed ? fplayer::zlib_adapter::make_inflater(&file)
                                                      : fplayer::get_buffered_file(&file));
    fplayer::stream s(body.get(), compressed);
    // Positions in inflated data start after the eight header bytes, hence the subtraction. A
    // length of 5 would wrap to a huge value, which the next line replaces with the largest int.
    const uint32_t end = compressed ? length - 8 : length;
    s.set_file_end(end > 0x7fffffffu || length < 8 ? 0x7fffffff : (int)end);
    // An inflater may yield much more than the input; cap the work through the file end.
    if (compressed && s.get_file_end() > (1 << 20))
        s.set_file_end(1 << 20);
    // The frame rectangle: one five-bit width, then four signed values of that width. The two
    // 16-bit reads after it take the frame rate and frame count.
    const int n = (int)s.read_uint(5);
    for (int i = 0; i < 4; ++i)
        s.read_sint(n);
    s.read_u16();
    s.read_u16();
    walk(s, 0);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace authoring;
    using namespace authoring::swftags;
    const Bytes tags = cat({setBackgroundColor(1, 2, 3), defineShape(1, 0, 200, 0, 200), showFrame()});
    for (bool compressed : {false, true}) {
        const Bytes movie = SwfWriter::movie(SwfWriter::MovieHeader{}, tags, compressed);
        seeds.emplace_back(movie.begin(), movie.end());
    }
}
