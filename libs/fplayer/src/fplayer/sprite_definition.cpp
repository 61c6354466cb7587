#include "fplayer/src/fplayer/sprite_definition.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/stream.h"

namespace fplayer {

sprite_definition::sprite_definition(player* p, movie_definition_sub* movie) : movie_definition_sub(p), m_movie(movie)
{
    if (movie == nullptr) {
        // An empty clip made by script: one frame that does nothing.
        m_frame_count = 1;
        m_loading_frame = 1;
        m_tags.push_back(new execute_tag());
        m_frame_starts.push_back(0);
        m_frame_starts.push_back(1);
    }
}

sprite_definition::~sprite_definition()
{
    m_break_loading = true;
    for (int i = 0; i < m_tags.size(); i++)
        delete m_tags[i];
}

void sprite_definition::read(stream* in)
{
    const int end = in->get_tag_end_position();
    int frame_count = in->read_u16();
    if (frame_count == 0)
        frame_count = 1;
    m_frame_count = frame_count;
    // The count is known: no room to grow into.
    m_frame_starts.reserve(frame_count + 1);
    m_frame_starts.resize(frame_count + 1);
    read_tag_loop(in, end, false);
    // The frames' counts become where each frame's run starts.
    for (int f = 1; f < m_frame_starts.size(); f++)
        m_frame_starts[f] += m_frame_starts[f - 1];
    m_tags.reserve(m_tags.size());
    m_frame_starts.reserve(m_frame_starts.size());
    // No label comes after loading: a clip's few labels take the smallest table that holds them,
    // not the eight slots the first label made.
    if (m_named_frames.size() > 0)
        m_named_frames.set_raw_capacity(m_named_frames.size());
}

character* sprite_definition::create_character_instance(character* parent, int id)
{
    return player::create_sprite_instance(get_player(), this, parent ? parent->get_root() : nullptr, parent, id);
}

frame_tags sprite_definition::get_playlist(int frame)
{
    fplayer_assert(frame >= 0 && frame + 1 < m_frame_starts.size());
    const int first = m_frame_starts[frame];
    return frame_tags(m_tags.data() + first, m_frame_starts[frame + 1] - first);
}

character_def* sprite_definition::get_exported_resource(const ut_string& symbol)
{
    return m_movie ? m_movie->get_exported_resource(symbol) : nullptr;
}

character_def* sprite_definition::get_character_def(int id)
{
    return m_movie ? m_movie->get_character_def(id) : nullptr;
}

font* sprite_definition::get_font(int id)
{
    return m_movie ? m_movie->get_font(id) : nullptr;
}

bitmap_character* sprite_definition::get_bitmap_character(int id)
{
    return m_movie ? m_movie->get_bitmap_character(id) : nullptr;
}

bool sprite_definition::get_labeled_frame(const ut_stringi& label, int* frame)
{
    int f = 0;
    if (!m_named_frames.get(stringi_pointer(&label), &f))
        return false;
    if (frame)
        *frame = f;
    return true;
}

// Refused definitions are not kept: the loader's reference is the last one.
void sprite_definition::add_character(int, character_def*)
{
    log_error("add_character tag appears in sprite tags!\n");
}

void sprite_definition::add_font(int, font*)
{
    log_error("add_font tag appears in sprite tags!\n");
}

void sprite_definition::add_sound_sample(int, sound_sample*)
{
    log_error("add sam appears in sprite tags!\n");
}

sound_sample* sprite_definition::get_sound_sample(int id)
{
    return m_movie ? m_movie->get_sound_sample(id) : nullptr;
}

void sprite_definition::add_bitmap_character(int, bitmap_character*)
{
    log_error("add_bc appears in sprite tags!\n");
}

void sprite_definition::export_resource(const ut_string&, character_def*)
{
    log_error("can't export from sprite\n");
}

void sprite_definition::add_init_action(int, execute_tag* tag)
{
    log_error("sprite_definition::add_init_action called!  Ignored.\n");
    delete tag;
}

// Movies may hold more frames than their header counts: the frame lists grow to the frame being
// loaded, up to the largest count a header can give.
bool sprite_definition::reach_loading_frame()
{
    if (m_loading_frame < 0 || m_loading_frame > 0xFFFF)
        return false;
    if (m_loading_frame + 1 >= m_frame_starts.size()) {
        m_frame_starts.resize(m_loading_frame + 2);
        m_frame_count = m_loading_frame + 1;
    }
    return true;
}

void sprite_definition::add_execute_tag(execute_tag* tag)
{
    if (!reach_loading_frame()) {
        log_error("sprite_definition::add_execute_tag() -- frame %d is beyond the frame count %d; tag dropped\n",
                  m_loading_frame, m_frame_count);
        drop_tag(tag);
        return;
    }
    // Frames load in order, so the tag ends the list.
    m_tags.push_back(tag);
    m_frame_starts[m_loading_frame + 1]++;
}

void sprite_definition::add_frame_name(const char* name)
{
    if (name == nullptr)
        return;
    const stringi_pointer key(get_static_string(name));
    const auto earlier = m_named_frames.find(key);
    if (earlier == m_named_frames.end()) {
        m_named_frames.add(key, m_loading_frame);
        return;
    }
    log_msg("add_frame_name(%d, '%s') -- frame name already assigned to frame %d; overriding\n", m_loading_frame,
            name, earlier->second);
    earlier->second = m_loading_frame;
}

namespace {
constexpr int MAX_SPRITE_NESTING = 32;
} // namespace

void sprite_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 39);
    const int id = in->read_u16();
    // Each nested sprite holds one more open tag; bound the nesting, not the stack.
    if (in->open_tag_count() > MAX_SPRITE_NESTING) {
        log_error("sprite_loader: sprites nested too deeply; sprite %d skipped\n", id);
        return;
    }
    smart_ptr<sprite_definition> sprite(new sprite_definition(m->get_player(), m));
    sprite->read(in);
    sprite->set_id(id);
    m->add_character(id, sprite.get_ptr());
}

} // namespace fplayer
