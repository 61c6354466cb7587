#include "fplayer/src/fplayer/movie_definition.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/display_tags.h"
#include "fplayer/src/fplayer/sound_handler.h"
#include "fplayer/src/fplayer/stream.h"
#include "fplayer/src/fplayer/tag_loader.h"

namespace fplayer {

movie_definition_sub::~movie_definition_sub()
{
    // -1 is no stream: the handler never made it.
    sound_handler* h = get_sound_handler();
    if (h && m_ss_id >= 0)
        h->sound_delete(m_ss_id);
}

cxform* movie_definition_sub::get_last_cxform(int depth) const
{
    cxform* cx = nullptr;
    if (m_last_transforms)
        m_last_transforms->m_cxform.get(depth, &cx);
    return cx;
}

matrix* movie_definition_sub::get_last_matrix(int depth) const
{
    matrix* m = nullptr;
    if (m_last_transforms)
        m_last_transforms->m_matrix.get(depth, &m);
    return m;
}

movie_definition_sub::last_transforms& movie_definition_sub::loading_state()
{
    if (!m_last_transforms)
        m_last_transforms = std::make_unique<last_transforms>();
    return *m_last_transforms;
}

void movie_definition_sub::drop_tag(execute_tag* tag)
{
    if (tag->is_place_tag()) {
        const place_object_2* place = static_cast<const place_object_2*>(tag);
        const int depth = place->get_depth();
        if (get_last_cxform(depth) == place->get_cxform())
            set_last_cxform(depth, const_cast<cxform*>(place->get_previous_cxform()));
        if (get_last_matrix(depth) == place->get_matrix())
            set_last_matrix(depth, const_cast<matrix*>(place->get_previous_matrix()));
    }
    delete tag;
}

void movie_definition_sub::read_tag_loop(stream* in, int end_pos, bool end_tag_stops)
{
    while ((uint32_t)in->get_position() < (uint32_t)end_pos && !m_break_loading) {
        const int tag_type = in->open_tag();
        if (in->has_error()) {
            // A header past the end, or a length that overruns its parent: nothing after it can be trusted.
            log_error("read_tags: corrupt tag header; stopping\n");
            in->close_tag();
            break;
        }
        const int tag_end = in->get_tag_end_position();
        if (tag_type == 1) {
            m_loading_frame++;
        } else {
            loader_function lf = nullptr;
            if (get_tag_loader(tag_type, &lf))
                (*lf)(in, tag_type, this);
            else
                log_msg("*** no tag loader for type %d\n", tag_type);
        }
        in->close_tag();
        if (in->get_position() != tag_end) {
            log_error("read_tags: data ends early; stopping\n");
            break;
        }
        // A loader that read past its own tag was cut off at the tag end; the next tag is still sound.
        in->clear_error();
        if (tag_type == 0 && end_tag_stops) {
            if (in->get_position() != end_pos)
                log_msg("warning: hit stream-end tag, but not at the end of the file yet; stopping for safety\n");
            break;
        }
    }
    // Every tag is read: no place tag asks for the latest transforms again.
    m_last_transforms.reset();
}

} // namespace fplayer
