/*
 * Loads edit text tags: the id comes first in the stream, then the bounds, and the finished
 * definition is added to the movie under that id.
 */
#include "fplayer/src/fplayer/shape_defs.h"

#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/fplayer/movie_definition.h"
#include "fplayer/src/fplayer/stream.h"

namespace fplayer {

void define_edit_text_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 37);
    const int id = in->read_u16();
    smart_ptr<edit_text_character_def> def(new edit_text_character_def(m->get_player()));
    def->read(in);
    def->set_id(id);
    m->add_character(id, def.get_ptr());
}

} // namespace fplayer
