/*
 * Turns numbered tags of a movie stream into definitions: a loader reads the body of one tag from
 * the stream and hands the result to the movie definition it is given. The loaders keep no state
 * of their own here and meet through that definition, so a tag that refers to an id finds it only
 * if the definition already holds it. A table pairs tag types with loaders, some of them declared
 * in the included headers, and ensure_loaders_registered copies it into the tag registry.
 */
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/abc_def.h"
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/bitmap_tags.h"
#include "fplayer/src/fplayer/button.h"
#include "fplayer/src/fplayer/display_tags.h"
#include "fplayer/src/fplayer/fplayer_font.h"
#include "fplayer/src/fplayer/fplayer_morph2.h"
#include "fplayer/src/fplayer/fplayer_shape.h"
#include "fplayer/src/fplayer/fplayer_text.h"
#include "fplayer/src/fplayer/generic_character.h"
#include "fplayer/src/fplayer/movie_definition.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/edit_text_def.h"
#include "fplayer/src/fplayer/sound_handler.h"
#include "fplayer/src/fplayer/sound_tags.h"
#include "fplayer/src/fplayer/sprite_definition.h"
#include "fplayer/src/fplayer/stream.h"
#include "fplayer/src/fplayer/tag_loader.h"

namespace fplayer {

namespace {

void end_loader(stream* in, int tag_type, movie_definition_sub*)
{
    fplayer_assert(tag_type == 0);
    // The tag is expected to have no body, so a position other than its end means extra bytes;
    // that is logged and not treated as an error.
    if (in->get_position() != in->get_tag_end_position())
        log_error("end_loader: End tag is not empty\n");
}

void null_loader(stream*, int, movie_definition_sub*) {}

// Shared by definition classes with the same read interface. The id is taken off the stream first
// because read is called for what follows it, and the local smart_ptr keeps the new object alive
// until add_character has received it.
template <class DEF>
void define_bounded_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    const int id = in->read_u16();
    smart_ptr<DEF> def(new DEF(m->get_player()));
    def->read(in, tag_type, true, m);
    def->set_id(id);
    m->add_character(id, def.get_ptr());
}

// Reads the font before asking get_unique_fontname, because a non-null answer has to replace
// whatever name read may have stored; in the other order the name from the tag could win.
void define_font_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 10 || tag_type == 48 || tag_type == 75);
    const int id = in->read_u16();
    smart_ptr<font> f(new font(m->get_player()));
    f->read(in, tag_type, m);
    if (const char* unique = get_unique_fontname())
        f->m_name = unique;
    f->set_id(id);
    m->add_font(id, f.get_ptr());
}

// Adds data to a font the definition already holds. With an unknown id the miss is logged and the
// rest of the body stays unread.
void define_font_info_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 13 || tag_type == 62);
    const int id = in->read_u16();
    if (font* f = m->get_font(id))
        f->read_font_info(in, tag_type);
    else
        log_error("define_font_info_loader: can't find font w/ id %d\n", id);
}

void define_font_alignzones(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 73);
    const int id = in->read_u16();
    if (font* f = m->get_font(id))
        f->read_font_alignzones(in, tag_type);
    else
        log_error("define_font_alignzones: can't find font w/ id %d\n", id);
}

void define_font_name(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 88);
    const int id = in->read_u16();
    ut_string name, copyright;
    in->read_string(&name);
    in->read_string(&copyright);
    if (font* f = m->get_font(id)) {
        f->m_name = name;
        f->m_is_italic = false;
        f->m_is_bold = false;
    }
}

// The definition found by id reads the rest of the body itself through csm_textsetting; an id
// without a character is passed over silently.
void define_csm_textsetting_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 74);
    const int id = in->read_u16();
    if (character_def* def = m->get_character_def(id))
        def->csm_textsetting(in, tag_type);
}

void frame_label_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 43);
    ut_string name;
    in->read_string(&name);
    m->add_frame_name(name.c_str());
}

void export_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 56);
    const int count = in->read_u16();
    for (int i = 0; i < count && !in->has_error(); i++) {
        const int id = in->read_u16();
        ut_string name;
        in->read_string(&name);
        // The id or name may be incomplete once the stream reports an error, so the pair is
        // dropped instead of being exported.
        if (in->has_error())
            break;
        // The search order is font, character, bitmap, sound sample, and the first hit wins: with
        // a font and a sound under the same id, the font is exported.
        character_def* def = m->get_font(id);
        if (def == nullptr)
            def = m->get_character_def(id);
        if (def == nullptr) {
            if (bitmap_character* bc = m->get_bitmap_character(id)) {
                def = bc;
                // With the game's texture loader the render side takes the texture by this name.
                bitmap_info* bi = bc->get_bitmap_info();
                // Only the texture name depends on the callback; the bitmap is exported either
                // way.
                if (bi && get_texture_loader_callback())
                    bi->set_texture_name(name.c_str());
            }
        }
        if (def == nullptr)
            def = m->get_sound_sample(id);
        if (def)
            m->export_resource(name, def);
        else
            log_error("export error: don't know how to export resource '%s'\n", name.c_str());
    }
}

// Loads another movie and files its exported symbols under ids of this one. When the movie cannot
// be loaded, the symbol list behind the count is not read. A definition without a player ends the
// same way, since source then stays null.
void import_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 57);
    ut_string url;
    in->read_string(&url);
    const int count = in->read_u16();
    player* p = m->get_player();
    // Holding the movie here keeps it alive while the loop uses the raw pointers from
    // get_exported_resource.
    smart_ptr<movie_definition> source;
    if (p) {
        source = p->create_movie(url.c_str());
        // Second try with the working directory put in front. No separator is inserted: "data/"
        // and "ui.swf" give "data/ui.swf", while "data" would give "dataui.swf".
        if (!source && p->get_workdir().length() > 0)
            source = p->create_movie((p->get_workdir() + url.c_str()).c_str());
    }
    if (!source) {
        log_error("can't import movie from url %s\n", url.c_str());
        return;
    }
    for (int i = 0; i < count && !in->has_error(); i++) {
        const int id = in->read_u16();
        ut_string symbol;
        in->read_string(&symbol);
        character_def* res = source->get_exported_resource(symbol);
        if (res == nullptr)
            continue;
        // This test is what justifies the static_cast to font. Fonts are filed with add_font, as
        // in define_font_loader, so that lookups through get_font can find them.
        if (res->is(19))
            m->add_font(id, static_cast<font*>(res));
        else
            m->add_character(id, res);
    }
}

void skip_string_loader(stream* in, int tag_type, movie_definition_sub*)
{
    // Type 64 carries a 16-bit value ahead of the string; unless it is read first, its two bytes
    // would be taken as the start of the text.
    if (tag_type == 64)
        in->read_u16();
    ut_string text;
    in->read_string(&text);
}

// Links ids to names pair by pair. The error test after reading keeps a truncated last pair out of
// the definition, and the one in the loop condition ends a count that is larger than the data.
void symbol_class_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 76);
    const int count = in->read_u16();
    for (int i = 0; i < count && !in->has_error(); i++) {
        const int id = in->read_u16();
        ut_string name;
        in->read_string(&name);
        if (!in->has_error())
            m->add_symbol_class(id, name);
    }
}

// Two lists follow each other in one body: scenes as offset and name, then labels as frame and
// name. The order is fixed, as the second count sits right behind the last scene. After an error
// among the scenes the second count is still read, but the label loop does not run while the
// stream reports that error.
void define_scene_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 86);
    const uint32_t scenes = in->read_vu32();
    for (uint32_t i = 0; i < scenes && !in->has_error(); i++) {
        const int offset = (int)in->read_vu32();
        ut_string name;
        in->read_string(&name);
        if (!in->has_error())
            m->add_scene(offset, name);
    }
    const uint32_t labels = in->read_vu32();
    for (uint32_t i = 0; i < labels && !in->has_error(); i++) {
        const int frame = (int)in->read_vu32();
        ut_string label;
        in->read_string(&label);
        if (!in->has_error())
            m->add_frame_label(frame, label);
    }
}

void define_video_loader(stream* in, int, movie_definition_sub*)
{
    in->read_u16();
}

void video_loader(stream* in, int, movie_definition_sub* m)
{
    m->get_character_def(in->read_u16());
}

// The 16 bytes are consumed only when the definition answers is(8); otherwise nothing is read.
void define_debug_id_loader(stream* in, int, movie_definition_sub* m)
{
    if (m->is(8))
        for (int i = 0; i < 16; i++)
            in->read_u8();
}

void define_tabindex_loader(stream* in, int, movie_definition_sub*)
{
    in->read_u16();
    in->read_u16();
}

void define_file_attribute_loader(stream* in, int, movie_definition_sub*)
{
    in->read_u8();
    in->read_uint(24);
}

struct loader_entry {
    int type;
    loader_function loader;
};

// A loader may serve several types and receives the type as an argument to tell them apart. No
// type appears twice. Giving a new type to a loader that asserts its types, such as
// define_font_loader, means extending its fplayer_assert as well.
const loader_entry s_loader_table[] = {
    {0, end_loader},
    {2, define_shape_loader},
    {22, define_shape_loader},
    {32, define_shape_loader},
    {83, define_shape_loader},
    {4, place_object_2_loader},
    {26, place_object_2_loader},
    {70, place_object_2_loader},
    {5, remove_object_2_loader},
    {28, remove_object_2_loader},
    {9, set_background_color_loader},
    {10, define_font_loader},
    {48, define_font_loader},
    {75, define_font_loader},
    {11, define_text_loader},
    {33, define_text_loader},
    {13, define_font_info_loader},
    {62, define_font_info_loader},
    {18, sound_stream_head_loader},
    {45, sound_stream_head_loader},
    {19, sound_stream_block_loader},
    {14, define_sound_loader},
    {15, start_sound_loader},
    {24, null_loader},
    {12, do_action_loader},
    {59, do_init_action_loader},
    {37, define_edit_text_loader},
    {39, sprite_loader},
    {43, frame_label_loader},
    {46, define_bounded_loader<morph2_character_def>},
    {84, define_bounded_loader<morph2_character_def>},
    {56, export_loader},
    {57, import_loader},
    {58, skip_string_loader},
    {64, skip_string_loader},
    {60, define_video_loader},
    {61, video_loader},
    {63, define_debug_id_loader},
    {66, define_tabindex_loader},
    {69, define_file_attribute_loader},
    {73, define_font_alignzones},
    {74, define_csm_textsetting_loader},
    {76, symbol_class_loader},
    {77, skip_string_loader},
    {86, define_scene_loader},
    {88, define_font_name},
    {7, define_button_loader},
    {34, define_button_loader},
    {17, define_button_sound_loader},
    {6, define_bits_jpeg_loader},
    {8, jpeg_tables_loader},
    {21, define_bits_jpeg2_loader},
    {35, define_bits_jpeg3_loader},
    {20, define_bits_lossless_2_loader},
    {36, define_bits_lossless_2_loader},
    {200, define_native_image_loader},
    {82, define_abc_loader},
};

} // namespace

// Can be called repeatedly: it returns at once when the registry reports that it is initialized.
void ensure_loaders_registered()
{
    if (is_tag_loaders_initialized())
        return;
    for (const loader_entry& e : s_loader_table)
        register_tag_loader(e.type, e.loader);
}

} // namespace fplayer
