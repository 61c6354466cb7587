// Reads arbitrary bytes as the body of a DefineButton2, a DefineButton and a DefineButtonSound
// tag (after the button id) in a movie that places the button, then sends it every pointer
// and key event.
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "driver/MovieInput.h"
#include "driver/Seeds.h"
#include "authoring/SwfTags.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Wraps the input as a button body twice, once per button tag type, and plays each movie from
// start to finish before the next is built. buttonTag() supplies the tag header and the id, so the
// raw bytes begin after both. play() puts the movie in the shared buffer, loads it by name, sends
// events to whatever the root clip's display list holds, and then advances and draws again.
authoring::SwfWriter::Bytes buttonTag(uint16_t type, uint16_t id, const uint8_t* data, size_t size)
{
    authoring::SwfWriter body;
    body.u16(id);
    body.bytes(data, size);
    authoring::SwfWriter w;
    w.tag(type, body.data());
    return w.data();
}

void play(const std::vector<uint8_t>& movie)
{
    fuzzmovie::movie() = movie;
    fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
    fplayer::smart_ptr<fplayer::root> r = p->load_file("movie.swf");
    if (!r)
        return;
    r->advance(r->get_frame_time());
    fplayer::sprite_instance* movie_clip = static_cast<fplayer::sprite_instance*>(r->get_root_movie());
    fplayer::display_list& list = movie_clip->get_display_list();
    // size() is asked again on every pass, so the bound follows a list that changes while events
    // run.
    for (int i = 0; i < list.size(); i++) {
        fplayer::character* ch = list.get_character(i);
        for (uint8_t code = 1; code <= 8; code++) {
            fplayer::event_id ev(code);
            // The key code is set on all eight events, whichever of them look at it.
            ev.m_key_code = 33;
            ch->on_event(ev);
        }
        fplayer::rect bound;
        ch->get_bound(&bound);
        ch->get_topmost_mouse_entity(100, 100);
    }
    r->advance(r->get_frame_time());
    r->display();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace authoring;
    using namespace authoring::swftags;
    fuzzmovie::serve();
    const Bytes shape = defineShape(1, 0, 200, 0, 200);
    // The sound tag gets the same bytes and the same id 2 as the button, so a seed that is well
    // formed for one tag type is usually malformed for another.
    for (uint16_t type : {34, 7}) {
        const Bytes tags = cat({shape, buttonTag(type, 2, data, size), buttonTag(17, 2, data, size),
                                placeObject(2, 1, SwfWriter::Matrix{}), showFrame()});
        play(SwfWriter::movie(SwfWriter::MovieHeader(), tags, false));
    }
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace authoring::swftags;
    ButtonRecord up, hit;
    up.character = 1;
    // This record is only the hit area; both records use shape 1, which the harness defines.
    hit.up = false;
    hit.hit = true;
    hit.character = 1;
    ButtonCondAction press, release;
    press.conditions = 0x04;
    press.actions = {0x07, 0x00};
    // The key code sits from bit 9 upwards beside the pointer condition: 16 << 9 is 0x2000, and
    // with 0x08 the value is 0x2008.
    release.conditions = (16 << 9) | 0x08;
    release.actions = {0x06, 0x00};
    // Dropping four bytes relies on a short tag header, so keep these bodies below 63 bytes; a
    // long header takes six bytes before the id.
    for (const Bytes& tag : {defineButton2(2, true, {up, hit}, {press, release}), defineButton(2, {up, hit}, {0x07, 0x00}),
                             defineButtonSound(2, {0, 3, 0, 4}, 2)}) {
        // The body after the tag header (two bytes) and the button id.
        seeds.emplace_back(tag.begin() + 4, tag.end());
    }
}
