// Reads arbitrary bytes as the body of DefineSound, StartSound, SoundStreamHead and
// SoundStreamBlock tags, with a recording sound handler installed so that ADPCM is decoded and
// every sound call is made, then plays the movie and presses its button.
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "driver/MovieInput.h"
#include "driver/Seeds.h"
#include "support/RecordingSoundHandler.h"
#include "authoring/SwfMedia.h"
#include "authoring/SwfTags.h"

#include <cstddef>
#include <cstdint>
#include <vector>


// Uses the same bytes as the body of four sound tag types within one two-frame movie, next to a
// fixed shape, sound and button. One frame time is played, the button receives event codes 1 to 7
// in turn, and the clip is then stopped and sent back to its first frame.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace authoring;
    using namespace testkit;
    using namespace authoring::swftags;
    fuzzmovie::serve();
    // Lives longer than the player and the root, which are declared later and so destroyed first.
    RecordingSoundHandler sounds;
    // A single record serves as both the visible state and the hit area.
    ButtonRecord up;
    up.character = 1;
    up.hit = true;
    // The fixed sound 3 is there for the button's sounds even if the raw definition is unusable.
    // The stream head precedes its blocks, and a block appears in each frame.
    const Bytes tags = cat({fuzzmovie::rawTag(14, data, size), defineSound(3, 3, 0, false, false, 1, {1}), fuzzmovie::rawTag(15, data, size),
                            fuzzmovie::rawTag(18, data, size), fuzzmovie::rawTag(19, data, size), defineShape(1, 0, 200, 0, 200),
                            defineButton2(2, false, {up}, {}), defineButtonSound(2, {3, 3, 3, 3}, 1),
                            placeObject(2, 1, SwfWriter::Matrix{}), showFrame(), fuzzmovie::rawTag(19, data, size), showFrame()});
    SwfWriter::MovieHeader header;
    header.frameCount = 2;
    fuzzmovie::movie() = SwfWriter::movie(header, tags, false);
    fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
    fplayer::smart_ptr<fplayer::root> r = p->load_file("movie.swf");
    if (!r)
        return 0;
    r->advance(r->get_frame_time());
    fplayer::sprite_instance* movie = static_cast<fplayer::sprite_instance*>(r->get_root_movie());
    // Depth 1 is where the movie's placement tag puts the button.
    if (fplayer::character* button = movie->get_display_list().get_character_at_depth(1))
        for (uint8_t code = 1; code <= 7; code++)
            button->on_event(fplayer::event_id(code));
    // The clip is stopped before the jump, so frame 0 is entered by a clip that is no longer
    // playing.
    movie->set_play_state(fplayer::character::STOP);
    movie->goto_frame(0);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace authoring::swftags;
    // Two start samples and two step indexes, one per channel, then ten codes shared by both. That
    // is 1 + 10 / 2 = 6 samples per channel, the count given to defineSound().
    const Bytes stereo = adpcm(4, {{{100, -100}, {10, 20}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}});
    // The mono sound takes extremes: 88 is the last index of the ADPCM step table and 31 the
    // largest five-bit code. One start sample and two codes make its count of 3.
    for (const Bytes& tag : {defineSound(3, 1, 2, true, true, 6, stereo), defineSound(3, 1, 1, true, false, 3, adpcm(5, {{{7}, {88}, {31, 0}}})),
                             defineSound(3, 2, 3, true, true, 4, {1, 2, 3, 4}), startSound(3, false, 2), startSound(3, true, 0),
                             soundStreamHead(2, 10)}) {
        // The body after the two-byte tag header.
        seeds.emplace_back(tag.begin() + 2, tag.end());
    }
}
