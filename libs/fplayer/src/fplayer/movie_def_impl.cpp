/*
 * Loads a SWF movie and keeps what its tags define: characters, fonts, bitmaps, sounds, exports,
 * imports, and the tag lists of each frame. read checks the header, sets up a plain or inflating
 * stream and hands over to read_tags, which runs the tag loop and then frees the input. While
 * loading, tags are filed under m_loading_frame, which must stay the frame being read. Afterwards
 * create_root and create_instance make playable roots from the definition, and the getters look
 * objects up by id, symbol or label.
 */
#include "fplayer/src/fplayer/movie_def_impl.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/abc_def.h"
#include "fplayer/src/fplayer/as_3_function.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/generic_character.h"
#include "fplayer/src/fplayer/fplayer_font.h"
#include "fplayer/src/fplayer/edit_text_def.h"
#include "fplayer/src/fplayer/sound_handler.h"
#include "fplayer/src/fplayer/stream.h"
#include "fplayer/src/fplayer/tag_loader.h"

#include <climits>
#include <cmath>

namespace fplayer {

namespace {

// The object a table holds under key, without a counted copy of its pointer.
template <class K, class T, class F>
T* find_in(hash<K, smart_ptr<T>, F>& table, const K& key)
{
    const auto it = table.find(key);
    return it == table.end() ? nullptr : it->second.get_ptr();
}

} // namespace

movie_def_impl::movie_def_impl(player* p, create_bitmaps_flag cbf, create_font_shapes_flag cfs)
    : movie_definition_sub(p), m_create_bitmaps(cbf), m_create_font_shapes(cfs)
{
}

movie_def_impl::~movie_def_impl()
{
    m_break_loading = true;
    finish_loading();
    // Functions stored on clips may outlive the movie; they must not keep each other alive.
    if (m_abc)
        m_abc->clear();
    // The movie owns the tags in both sets of lists, so nothing else may delete a tag once it is
    // filed here.
    for (int i = 0; i < m_playlist.size(); i++) {
        for (int j = 0; j < m_playlist[i].size(); j++)
            delete m_playlist[i][j];
    }
    for (int i = 0; i < m_init_action_list.size(); i++) {
        for (int j = 0; j < m_init_action_list[i].size(); j++)
            delete m_init_action_list[i][j];
    }
}

// Frees the readers from the outside in: the stream reads from m_zlib_in, which in turn reads from
// m_origin_in. The pointers are nulled so that a second call, as from the destructor after a
// finished load, does nothing.
void movie_def_impl::finish_loading()
{
    delete m_str;
    m_str = nullptr;
    delete m_zlib_in;
    m_zlib_in = nullptr;
    delete m_origin_in;
    m_origin_in = nullptr;
}

// Takes ownership of in: whether loading succeeds or the header is refused, the file is deleted
// before this returns, so the caller must not use it again.
void movie_def_impl::read(ut_file* in)
{
    if (in == nullptr)
        return;
    finish_loading();
    m_origin_in = in;
    // The movie may begin partway into the file, so its end is later counted from this position.
    const long long start = in->get_position();

    unsigned char header_bytes[8];
    if (in->read_bytes(header_bytes, 8) != 8) {
        log_error("fplayer::movie_def_impl::read() -- file is too short for a SWF header\n");
        finish_loading();
        return;
    }
    const uint32_t header = (uint32_t)header_bytes[0] | ((uint32_t)header_bytes[1] << 8) |
                            ((uint32_t)header_bytes[2] << 16) | ((uint32_t)header_bytes[3] << 24);
    const uint32_t file_length = (uint32_t)header_bytes[4] | ((uint32_t)header_bytes[5] << 8) |
                                 ((uint32_t)header_bytes[6] << 16) | ((uint32_t)header_bytes[7] << 24);

    // The four bytes are read low byte first, so the version, the fourth byte in the file, is on
    // top. "FWS" gives 0x535746 for a plain movie and "CWS" gives 0x535743 for a compressed one.
    m_version = (int)(header >> 24);
    const uint32_t signature = header & 0x00FFFFFF;
    if (signature != 0x00535746 && signature != 0x00535743) {
        log_error("fplayer::movie_def_impl::read() -- file does not start with a SWF header!\n");
        finish_loading();
        return;
    }
    const bool compressed = signature == 0x00535743;

    // The length counts the 8 header bytes; anything shorter, or too long for our positions, is a lie.
    if (file_length < 8 || start + (long long)file_length > INT_MAX) {
        log_error("fplayer::movie_def_impl::read() -- bad file length %u in the SWF header\n", file_length);
        finish_loading();
        return;
    }

    // The inflated data starts after the 8 header bytes and is counted from 0, while a plain file
    // keeps its own positions. With a length of 1000 and a start of 100, the end is 992 when
    // compressed and 1100 when not.
    if (compressed) {
        m_zlib_in = zlib_adapter::make_inflater(in);
        m_file_end_pos = (int)file_length - 8;
    } else {
        m_zlib_in = get_buffered_file(in);
        m_file_end_pos = (int)(start + file_length);
    }

    m_str = new stream(m_zlib_in, compressed);
    m_str->set_file_end(m_file_end_pos);

    m_frame_size.read(m_str);
    // The frame rectangle is packed in bits and may stop inside a byte; the fields after it start
    // on a whole byte.
    m_str->align();

    // The rate is 8.8 fixed point: 0x1E00, or 7680, gives 30 frames a second.
    m_frame_rate = m_str->read_u16() / 256.0f;
    int frame_count = m_str->read_u16();
    // One test here covers the rectangle, the rate and the count, before any of the frame lists
    // are sized from them.
    if (m_str->has_error()) {
        log_error("fplayer::movie_def_impl::read() -- SWF header is truncated\n");
        finish_loading();
        return;
    }
    // A movie that claims no frames still gets one, since create_root refuses a count below 1.
    if (frame_count == 0)
        frame_count = 1;
    m_frame_count = frame_count;

    m_playlist.resize(m_frame_count);
    m_init_action_list.resize(m_frame_count);

    read_tags();
}

void movie_def_impl::read_tags()
{
    if (m_str == nullptr)
        return;
    read_tag_loop(m_str, m_file_end_pos);
    // The position must be taken before finish_loading deletes the stream.
    m_loaded_length = m_str->get_position();
    finish_loading();
}

float movie_def_impl::get_width_pixels() const
{
    // Twips are 20 to a pixel, and a part of a pixel counts as a whole one: 11001 twips give 551
    // pixels.
    return std::ceil(m_frame_size.width() / 20.0f);
}

float movie_def_impl::get_height_pixels() const
{
    return std::ceil(m_frame_size.height() / 20.0f);
}

void movie_def_impl::visit_imported_movies(import_visitor* visitor)
{
    // Several symbols may come from one movie; each source is visited once, in the order of its
    // first import.
    array<ut_stringi> visited;
    for (int i = 0; i < m_imports.size(); i++) {
        const ut_stringi url(m_imports[i].m_source_url);
        bool seen = false;
        for (int j = 0; j < visited.size() && !seen; j++)
            seen = visited[j] == url;
        if (seen)
            continue;
        visited.push_back(url);
        visitor->visit(url.c_str());
    }
}

// The frame must be in range, which is asserted here, unlike get_init_actions, which answers null
// for a frame it does not have.
frame_tags movie_def_impl::get_playlist(int frame)
{
    fplayer_assert(frame >= 0 && frame < m_playlist.size());
    return frame_tags(m_playlist[frame].data(), m_playlist[frame].size());
}

array<execute_tag*>* movie_def_impl::get_init_actions(int frame)
{
    if (frame < 0 || frame >= m_init_action_list.size())
        return nullptr;
    // This points into m_init_action_list, which reach_loading_frame may resize, so the pointer
    // must not be kept while tags are still being loaded.
    return &m_init_action_list[frame];
}

character_def* movie_def_impl::get_exported_resource(const ut_string& symbol)
{
    return find_in(m_exports, ut_stringi(symbol));
}

bool movie_def_impl::is_pending_import(int id) const
{
    for (int i = 0; i < m_imports.size(); i++) {
        if (m_imports[i].m_character_id == id)
            return true;
    }
    return false;
}

character_def* movie_def_impl::get_character_def(int id)
{
    // A pending import is only logged; the lookup goes on and gives null when nothing is stored
    // under the id.
    if (is_pending_import(id))
        log_error("get_character_def(): character_id %d is still waiting to be imported\n", id);
    return find_in(m_characters, id);
}

bool movie_def_impl::get_labeled_frame(const ut_stringi& label, int* frame)
{
    int f = 0;
    if (!m_named_frames.get(stringi_pointer(&label), &f))
        return false;
    // The caller may pass null to ask just whether the label exists; on an unknown label the frame
    // is left untouched.
    if (frame)
        *frame = f;
    return true;
}

void movie_def_impl::add_character(int id, character_def* ch)
{
    m_characters.set(id, ch);
}

void movie_def_impl::add_font(int id, font* f)
{
    m_fonts.set(id, f);
}

font* movie_def_impl::get_font(int id)
{
    if (is_pending_import(id))
        log_error("get_font(): font_id %d is still waiting to be imported\n", id);
    return find_in(m_fonts, id);
}

bitmap_character* movie_def_impl::get_bitmap_character(int id)
{
    return find_in(m_bitmap_characters, id);
}

void movie_def_impl::add_bitmap_character(int id, bitmap_character* ch)
{
    m_bitmap_characters.set(id, ch);
    // The image is also listed on its own, so ch must not be null here.
    add_bitmap_info(ch->get_bitmap_info());
}

void movie_def_impl::add_sound_sample(int id, sound_sample* sam)
{
    m_sound_samples.set(id, sam);
}

sound_sample* movie_def_impl::get_sound_sample(int id)
{
    return find_in(m_sound_samples, id);
}

void movie_def_impl::add_bitmap_info(bitmap_info* bi)
{
    m_bitmap_list.push_back(bi);
}

// Gives null for a key not seen yet; the caller can then make the bitmap and store it with
// keep_gradient_bitmap, so that equal gradients share one.
bitmap_info* movie_def_impl::find_gradient_bitmap(const std::string& key)
{
    const auto it = m_gradient_bitmaps.find(key);
    return it == m_gradient_bitmaps.end() ? nullptr : it->second.get_ptr();
}

void movie_def_impl::keep_gradient_bitmap(const std::string& key, bitmap_info* bi)
{
    m_gradient_bitmaps[key] = bi;
}

void movie_def_impl::add_abc(const ut_string& name, abc_def* block)
{
    // The block being replaced is cleared for the same reason as in the destructor; adding the
    // same block again must not clear it, as it stays in use.
    if (m_abc && m_abc != block)
        m_abc->clear();
    m_abc_name = name;
    m_abc = block;
}

// Prepares ch for its script class and returns the class's constructor, which the caller has to
// run. Gives null when no class is bound to the character's id or the movie has no script block.
as_function* movie_def_impl::instanciate_class(character* ch) const
{
    // A character without an id of its own, -1, is looked up as 0, the id that SWF files use for
    // the main timeline.
    const int id = ch->m_id == -1 ? 0 : ch->m_id;
    ut_string class_name;
    if (!m_symbol_class.get(id, &class_name) || !m_abc)
        return nullptr;
    if (id < m_abc->m_instances.size()) {
        const traits_list& traits = m_abc->m_instances[id]->m_traits;
        for (int i = 0; i < traits.size(); i++) {
            const traits_info& t = *traits[i];
            const char* name = m_abc->get_multiname_text(t.m_name);
            if (name == nullptr)
                continue;
            // The range test relies on the kinds from TRAIT_METHOD to TRAIT_SETTER being numbered
            // side by side.
            if (t.m_kind >= traits_info::TRAIT_METHOD && t.m_kind <= traits_info::TRAIT_SETTER) {
                if (as_3_function* f = m_abc->get_method(t.m_type_name))
                    ch->set_member(ut_stringi(name), as_value(f));
            } else if (t.m_kind == traits_info::TRAIT_SLOT || t.m_kind == traits_info::TRAIT_CONST) {
                // Slots and constants start as the number 0, so the member exists before the
                // constructor runs.
                ch->set_member(ut_stringi(name), as_value(0.0));
            }
        }
    }
    return m_abc->get_class_constructor(class_name);
}

root* movie_def_impl::create_root()
{
    // A file that failed its header check has no frame to play.
    if (m_frame_count < 1) {
        log_error("movie_def_impl::create_root() -- the movie has no frames; no instance made\n");
        return nullptr;
    }
    player* p = get_player();
    root* r = new root(p, this);
    // The root has to exist first, because the movie's sprite is created with it; the sprite is
    // then handed back through set_root_movie.
    character* movie = player::create_sprite_instance(p, this, r, nullptr, -1);
    movie->set_member(ut_stringi("$version"), as_value(get_static_string(get_fplayer_version())->c_str()));
    r->set_root_movie(movie);
    return r;
}

root* movie_def_impl::create_instance()
{
    root* r = create_root();
    if (r == nullptr)
        return nullptr;
    // create_root runs no tags; this step runs those of the first frame, so the instance starts
    // with that frame's content.
    r->get_root_movie()->execute_frame_tags(0, false);
    return r;
}

// Movies may hold more frames than their header counts: the frame lists grow to the frame being
// loaded, up to the largest count a header can give.
bool movie_def_impl::reach_loading_frame()
{
    if (m_loading_frame < 0 || m_loading_frame > 0xFFFF)
        return false;
    // Both lists grow together, since they are indexed by the same frame. With 10 frames and tags
    // arriving for frame 12, the count becomes 13 and frames 10 and 11 stay empty.
    if (m_loading_frame >= m_playlist.size()) {
        m_playlist.resize(m_loading_frame + 1);
        m_init_action_list.resize(m_loading_frame + 1);
        m_frame_count = m_loading_frame + 1;
    }
    return true;
}

// Takes over the tag in either case: it is filed under the frame being loaded, in file order, or
// dropped.
void movie_def_impl::add_execute_tag(execute_tag* tag)
{
    // Frames beyond the header's count have no list: the tag is dropped rather than written outside.
    if (!reach_loading_frame()) {
        log_error("movie_def_impl::add_execute_tag() -- frame %d is beyond the frame count %d; tag dropped\n",
                  m_loading_frame, m_frame_count);
        drop_tag(tag);
        return;
    }
    m_playlist[m_loading_frame].push_back(tag);
}

void movie_def_impl::add_init_action(int /*sprite_id*/, execute_tag* tag)
{
    if (!reach_loading_frame()) {
        log_error("movie_def_impl::add_init_action() -- frame %d is beyond the frame count %d; tag dropped\n",
                  m_loading_frame, m_frame_count);
        delete tag;
        return;
    }
    m_init_action_list[m_loading_frame].push_back(tag);
    // Set only once an action is really stored, so a dropped tag does not raise it.
    m_has_init_actions = true;
}

void movie_def_impl::add_frame_name(const char* name)
{
    if (name == nullptr)
        return;
    // The table's key is a pointer to a string, so it must not point at the caller's name;
    // get_static_string supplies the string instead. The label marks the frame being loaded at
    // this moment.
    m_named_frames.set(stringi_pointer(get_static_string(name)), m_loading_frame);
}

void movie_def_impl::export_resource(const ut_string& symbol, character_def* def)
{
    m_exports.set(ut_stringi(symbol), def);
}

void movie_def_impl::add_import(const ut_string& source_url, int id, const ut_string& symbol)
{
    import_info info;
    info.m_source_url = source_url;
    info.m_character_id = id;
    info.m_symbol = symbol;
    // From here on is_pending_import answers true for this id, and lookups of it are logged.
    m_imports.push_back(info);
}

} // namespace fplayer
