/*
 * Builds a one-frame movie in memory, has the player load it, and instantiates the text field's
 * definition under the root movie.
 */
#include "support/TextFieldMovie.h"

#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "support/PlayerTestKit.h"
#include "authoring/SwfTags.h"

namespace testkit {
using namespace authoring;

LoadedTextField loadTextField(fplayer::player& p, const swffonts::EditText& e)
{
    MemoryMovies files;
    SwfWriter::MovieHeader h;
    h.frameCount = 1;
    files.add("field.swf",
              SwfWriter::movie(h, swftags::cat({swffonts::defineFont2({}), swffonts::defineEditText(e), swftags::showFrame()}),
                               false));
    LoadedTextField out;
    fplayer::smart_ptr<fplayer::root> r = p.load_file("field.swf");
    fplayer::character_def* def = r ? r->get_movie_definition()->get_character_def(e.id) : nullptr;
    // Covers both a movie that failed to load and one without a character of that id; the result
    // then holds two null pointers.
    if (!def)
        return out;
    out.movie = r;
    out.field = def->create_character_instance(r->get_root_movie(), 1);
    return out;
}

} // namespace testkit
