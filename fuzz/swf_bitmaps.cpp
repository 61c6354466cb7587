// Reads arbitrary bytes as the body of each bitmap tag (lossless 20 and 36, tag 200 and the JPEG
// tags) in a movie that places a shape filled with the bitmap, then plays and draws it.
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "driver/MovieInput.h"
#include "driver/Seeds.h"
#include "authoring/SwfMedia.h"
#include "authoring/SwfTags.h"

#include <cstddef>
#include <cstdint>
#include <vector>


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace authoring;
    using namespace authoring::swftags;
    fuzzmovie::serve();
    for (uint16_t type : {20, 36, 200, 6, 21, 35}) {
        const Bytes tags = cat({fuzzmovie::rawTag(8, data, size), fuzzmovie::rawTag(type, data, size), defineShape(2, 0, 200, 0, 200),
                                placeObject(2, 1, SwfWriter::Matrix{}), exportAssets({{1, "bitmap"}}), showFrame()});
        fuzzmovie::movie() = SwfWriter::movie(SwfWriter::MovieHeader(), tags, false);
        fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
        fplayer::smart_ptr<fplayer::root> r = p->load_file("movie.swf");
        if (!r)
            continue;
        r->advance(r->get_frame_time());
        r->display();
    }
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace authoring::swftags;
    const Bytes texture = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const Bytes mapped = {10, 20, 30, 40, 50, 60, 70, 80, 0, 1, 0, 0, 1, 0, 0, 0};
    for (const Bytes& tag : {defineBitsLossless(36, 1, 3, 2, 2, mapped, 1),
                             defineBitsLossless(20, 1, 4, 2, 2, {0x1F, 0xF8, 0xE0, 0x07, 0x1F, 0xF8, 0xE0, 0x07}),
                             defineBitsLossless(36, 1, 5, 2, 2, texture), nativeImage(1, 2, 2, texture, true),
                             nativeImage(1, 2, 2, texture, false), defineBitsJpeg(35, 1)}) {
        // The body after the two-byte tag header.
        seeds.emplace_back(tag.begin() + 2, tag.end());
    }
}
