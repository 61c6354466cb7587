// Reads arbitrary bytes as a movie through every registered tag loader, then instantiates
// it and plays a few frames forwards and back.
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "driver/MovieInput.h"
#include "driver/Seeds.h"
#include "authoring/AbcWriter.h"
#include "authoring/SwfMedia.h"
#include "authoring/SwfTags.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Treats the whole input as a movie file, header included, and gives up quietly when it does not
// load. A loaded movie is advanced by four frame times, sent to its first frame and then to a
// later one, drawn, and asked what lies under the pointer at the origin. The buffer has to be
// filled before load_file() requests the name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzmovie::serve();
    fuzzmovie::movie().assign(data, data + size);
    fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
    fplayer::smart_ptr<fplayer::root> r = p->load_file("movie.swf");
    if (!r)
        return 0;
    const float frame = r->get_frame_time();
    for (int i = 0; i < 4; ++i)
        r->advance(frame);
    fplayer::character* movie = r->get_root_movie();
    movie->goto_frame(0);
    // Goes to index 3 at most, or to the last frame of a shorter movie: two frames give 1, ten
    // give 3.
    movie->goto_frame(movie->get_frame_count() > 3 ? 3 : movie->get_frame_count() - 1);
    r->display();
    float x = 0, y = 0;
    movie->get_topmost_mouse_entity(x, y);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace authoring;
    using namespace authoring::swftags;
    SwfWriter::MovieHeader header;
    // Matches the two showFrame() tags at the top level; the third one belongs to the sprite's own
    // timeline.
    header.frameCount = 2;
    // Definitions precede the tags that place or export them, and the four characters have
    // distinct ids: bitmaps 3 and 4, shape 1, sprite 2.
    const Bytes tags = cat({setBackgroundColor(1, 2, 3), defineBitsLossless(20, 3, 5, 1, 1, {0, 1, 2, 3}),
                            nativeImage(4, 1, 1, {1, 2, 3, 4}, true), defineShape(1, 0, 200, 0, 200),
                            placeObject(1, 1, SwfWriter::Matrix{}), frameLabel("start"), showFrame(),
                            defineSprite(2, 1, cat({showFrame()})), placeObject(2, 2, SwfWriter::Matrix{}),
                            exportAssets({{2, "clip"}}), showFrame()});
    // The same tags in both forms, so a mutation can start from a readable body or from a deflated
    // one.
    for (bool compressed : {false, true}) {
        const Bytes movie = SwfWriter::movie(header, tags, compressed);
        seeds.emplace_back(movie.begin(), movie.end());
    }
    // Sounds and a bound class of the third script generation.
    const Bytes media = cat({defineSound(3, 1, 2, true, false, 2, adpcm(2, {{{0}, {0}, {1}}})), startSound(3, false, 1),
                             symbolClass({{0, "Main"}}), doAbc(1, "main", AbcWriter().bytes()), showFrame()});
    // The header still announces two frames, while these tags show only one.
    const Bytes withMedia = SwfWriter::movie(header, media, false);
    seeds.emplace_back(withMedia.begin(), withMedia.end());
    // An empty frame rectangle: the viewport scale must not turn into NaN.
    header.width = 0;
    // The header object is shared, so its size is cleared only after the other movies have been
    // written.
    header.height = 0;
    const Bytes empty = SwfWriter::movie(header, tags, false);
    seeds.emplace_back(empty.begin(), empty.end());
}
