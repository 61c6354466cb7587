// Static text (DefineText, DefineText2, CSMTextSettings) in an arbitrary movie: the movie is read
// and played, its texts are drawn on a recording render handler, and every text definition's
// records are drawn once more with a glow, a blur and an override colour.
#include "driver/MovieInput.h"
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/fplayer_text.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "driver/Seeds.h"
#include "support/RecordingRenderHandler.h"
#include "authoring/SwfFonts.h"
#include "authoring/SwfTags.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Runs one movie through the whole player, then draws its text definitions again outside the
// display list. The entry point stores the input in the buffer shared through fuzzmovie::movie(),
// and this has to happen before load_file, which is given only a file name. After one advance and
// one display, it hands the root to draw_texts, which looks up definitions by id and draws their
// glyph records directly. A text that the movie defines but does not place is therefore drawn too.
// The seeds are small movies with one font and one text, one for each text tag type.
void draw_texts(fplayer::root* r)
{
    fplayer::movie_definition_sub* def = r->get_movie_definition();
    const fplayer::rgba grey(128, 128, 128, 200);
    // Only ids 0 to 7 are looked up, so a text defined as 8 or above is not drawn again here.
    for (int id = 0; id < 8; id++) {
        fplayer::character_def* c = def->get_character_def(id);
        // The cast gives null both for a null pointer and for a definition of another kind, so
        // this one test covers an unused id as well.
        if (dynamic_cast<fplayer::text_character_def*>(c) == nullptr)
            continue;
        auto* text = static_cast<fplayer::text_character_def*>(c);
        // The two calls take opposite choices: this one has no matrix but an override colour, the
        // next has the text's own matrix and no override.
        fplayer::display_glyph_records(nullptr, r->get_root_movie(), text->records(), def, &grey, 2, 0, 0);
        fplayer::display_glyph_records(&text->get_matrix(), r->get_root_movie(), text->records(), def, nullptr, 0, 3, 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fplayer::register_log_callback(fuzzmovie::quiet);
    fplayer::register_file_opener_callback(fuzzmovie::open_movie);
    // Replaces the bytes of the previous input, as the buffer outlives a single run.
    fuzzmovie::movie().assign(data, data + size);
    // Declared before the player and the root, so it is destroyed after both and is still there
    // while they are torn down.
    testkit::RecordingRenderHandler handler;
    fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
    fplayer::smart_ptr<fplayer::root> r = p->load_file("movie.swf");
    if (!r)
        return 0;
    r->advance(r->get_frame_time());
    r->display();
    draw_texts(r.get_ptr());
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace authoring;
    using namespace testkit;
    using namespace authoring::swffonts;
    Font2 f;
    f.codes = {'A', 'B'};
    f.layout = Layout{900, 200, 0, {500, 600}, {}};
    for (uint16_t type : {11, 33}) {
        Text t;
        t.tagType = type;
        TextRecord r;
        r.fontId = 1;
        // DefineText (11) stores colours as RGB and DefineText2 (33) as RGBA, hence three bytes or
        // four.
        r.colour = type == 11 ? std::vector<uint8_t>{10, 20, 30} : std::vector<uint8_t>{10, 20, 30, 128};
        r.x = 40;
        r.y = 300;
        // The font has two glyphs, 0 and 1, so index 7 points past its end on purpose.
        r.glyphs = {{0, 500}, {1, 600}, {7, 100}};
        TextRecord second;
        // Sets no font or colour, unlike the first record.
        second.y = 700;
        second.glyphs = {{1, 300}};
        t.records = {r, second};
        SwfWriter::MovieHeader h;
        h.frameCount = 1;
        const SwfWriter::Bytes tags = swftags::cat({defineFont2(f), defineText(t), csmTextSettings(2, 1, 3, 0.5f, 2.0f),
                                                    swftags::placeObject(2, 1, SwfWriter::Matrix{}), swftags::showFrame()});
        const SwfWriter::Bytes movie = SwfWriter::movie(h, tags, false);
        seeds.emplace_back(movie.begin(), movie.end());
    }
}
