// Children that scripts and the host make and replace: duplicates, attached symbols, empty
// clips, text fields, the drawing canvas, and the host's variable and method access.
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/as_environment.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/fplayer_canvas.h"
#include "fplayer/src/fplayer/sprite_definition.h"
#include "fplayer/src/fplayer/sprite_instance.h"

#include <cmath>

namespace fplayer {

namespace {

// A checked downcast: null and characters of another kind both give null, so callers need a single
// test.
sprite_instance* as_sprite(character* ch)
{
    return ch && ch->is(2) ? static_cast<sprite_instance*>(ch) : nullptr;
}

// Converts pixels to twips in double, because the product can leave the int range: 200,000,000
// pixels are 4,000,000,000 twips.
float twips_or_zero(int pixels)
{
    const double t = pixels * 20.0;
    return std::fabs(t) <= 3.4e38 ? (float)t : 0.0f;
}

} // namespace

// Used after add_display_object has been given null transforms, to give the new character this
// clip's look.
void sprite_instance::copy_transforms_to(character* ch) const
{
    ch->store_cxform(*m_cxform);
    ch->store_matrix(*m_matrix);
    ch->store_effect(*m_effect);
}

// Makes a sibling: the clone goes into the parent's display list at the given depth, so a clip
// without a sprite parent cannot be cloned. The caller receives a plain pointer without a
// reference of its own.
character* sprite_instance::clone_display_object(const ut_string& name, int depth)
{
    sprite_instance* parent = as_sprite(get_parent());
    if (parent == nullptr) {
        log_error("can't clone _root\n");
        return nullptr;
    }
    // A clip made by script keeps its id -1; the clone plays the same definition.
    const int id = m_id == -1 ? -1 : 0;
    smart_ptr<character> ch(player::create_sprite_instance(get_player(), m_def.get_ptr(), m_root, parent, id));
    sprite_instance* clone = static_cast<sprite_instance*>(ch.get_ptr());
    clone->set_parent(parent);
    clone->set_name(name);
    // get_canvas on the clone creates its canvas on demand, and the drawing is then assigned into
    // it. Both clips end up with separate canvases, and a clip that never drew adds none.
    if (m_canvas)
        *clone->get_canvas() = *get_canvas();
    parent->get_display_list().add_display_object(clone, depth, true, nullptr, nullptr, nullptr, m_ratio,
                                                  m_clip_depth);
    copy_transforms_to(clone);
    copy_to(clone);
    return clone;
}

sprite_instance* sprite_instance::add_empty_movieclip(const char* name, int depth)
{
    if (too_deep("empty clip refused"))
        return nullptr;
    // A fresh definition for each call, so the new clip shares no content with another.
    smart_ptr<sprite_definition> def(new sprite_definition(get_player(), nullptr));
    smart_ptr<character> ch(player::create_sprite_instance(get_player(), def.get_ptr(), m_root, this, 0));
    ch->set_name(name ? name : "");
    m_display_list.add_display_object(ch.get_ptr(), depth, true, nullptr, nullptr, nullptr, 0, 0);
    return static_cast<sprite_instance*>(ch.get_ptr());
}

// Width and height go to the definition, which scales them itself, while x and y become the
// translation of the matrix: x = 10 is stored as 200 twips. A null name becomes an empty one.
character* sprite_instance::create_text_field(const char* name, int depth, int x, int y, int width, int height)
{
    smart_ptr<edit_text_character_def> def(new edit_text_character_def(get_player(), width, height));
    smart_ptr<character> ch(def->create_character_instance(this, 0));
    ch->set_name(name ? name : "");
    m_display_list.add_display_object(ch.get_ptr(), depth, true, nullptr, nullptr, nullptr, 0, 0);
    matrix m;
    m.m_[0][2] = twips_or_zero(x);
    m.m_[1][2] = twips_or_zero(y);
    ch->store_matrix(m);
    return ch.get_ptr();
}

character* sprite_instance::attach_movie(const char* export_name, const char* name, int depth)
{
    character_def* res = find_exported_resource(ut_string(export_name ? export_name : ""));
    // An unknown export name, a resource that is not a sprite definition and too deep a nesting
    // all give null before anything is created.
    if (res == nullptr || !res->is(11) || too_deep("attached clip refused"))
        return nullptr;
    smart_ptr<character> ch(player::create_sprite_instance(get_player(), static_cast<sprite_definition*>(res), m_root,
                                                           this, -1));
    ch->set_name(name ? name : "");
    m_display_list.add_display_object(ch.get_ptr(), depth, true, nullptr, nullptr, nullptr, 0, 0);
    // The attached clip looks like this one, through copies: nothing points into this clip's block.
    copy_transforms_to(ch.get_ptr());
    // Comes after placement and transforms, so the clip's first advance already finds it in the
    // list with its final look.
    ch->advance(1.0f);
    return ch.get_ptr();
}

// Puts an instance of another definition in this clip's place, keeping its name, depth, ratio and
// clip depth. Scripts that look the clip up by name therefore reach the new one.
character* sprite_instance::replace_me(character_def* def)
{
    fplayer_assert(def);
    sprite_instance* parent = as_sprite(get_parent());
    if (parent == nullptr) {
        log_error("character can't replace _root\n");
        return nullptr;
    }
    // Replacing the list entry may release the last other reference to this clip; the local one
    // keeps it alive until the method returns.
    smart_ptr<sprite_instance> hold(this);
    smart_ptr<character> ch(def->create_character_instance(parent, 0));
    ch->set_parent(parent);
    ch->set_name(get_name());
    parent->get_display_list().replace_display_object(ch.get_ptr(), m_depth, nullptr, nullptr, nullptr, m_ratio,
                                                      m_clip_depth);
    return ch.get_ptr();
}

character* sprite_instance::replace_me(movie_definition* md)
{
    fplayer_assert(md);
    sprite_instance* parent = as_sprite(get_parent());
    // A clip with no parent is a root movie, so the whole root is swapped. A parent that is not a
    // sprite, or a definition of another kind, ends in the error below.
    if (parent == nullptr && get_parent() == nullptr && md->is(8) && get_player())
        return replace_root(md);
    if (parent == nullptr || !md->is(8)) {
        log_error("character can't replace _root\n");
        return nullptr;
    }
    smart_ptr<sprite_instance> hold(this);
    // The loaded movie runs inside the existing m_root as a child clip; no second root is made for
    // it.
    smart_ptr<character> ch(player::create_sprite_instance(get_player(), static_cast<movie_definition_sub*>(md),
                                                           m_root, parent, -1));
    ch->set_parent(parent);
    ch->set_name(get_name());
    parent->get_display_list().replace_display_object(ch.get_ptr(), m_depth, nullptr, nullptr, nullptr, m_ratio,
                                                      m_clip_depth);
    return ch.get_ptr();
}

// A movie loaded over a root movie: it becomes the player's root, with this one's root left behind.
character* sprite_instance::replace_root(movie_definition* md)
{
    // If no instance can be made, the current root stays untouched. Otherwise the local reference
    // keeps the new root valid through take_root and the last call on it.
    smart_ptr<root> fresh(md->create_instance());
    if (!fresh)
        return nullptr;
    get_player()->take_root(fresh.get_ptr());
    return fresh->get_root_movie();
}

// Creates the canvas at the first call and places it at the highest depth of that moment. Later
// calls return the same definition, so drawing adds up until clear_canvas.
canvas* sprite_instance::get_canvas()
{
    if (!m_canvas) {
        smart_ptr<canvas> def(new canvas(get_player()));
        m_canvas = def->create_character_instance(this, -1);
        m_display_list.add_display_object(m_canvas.get_ptr(), get_highest_depth(), true, nullptr, nullptr, nullptr,
                                          0, 0);
    }
    character_def* def = m_canvas->get_character_def();
    return def && def->is(20) ? static_cast<canvas*>(def) : nullptr;
}

void sprite_instance::clear_canvas()
{
    if (!m_canvas)
        return;
    // The list needs the pointer to find the entry, so it is removed before m_canvas is reset. The
    // next get_canvas then starts with an empty drawing.
    m_display_list.remove_display_object(m_canvas.get_ptr());
    m_canvas = nullptr;
}

// Common end of both set_variable overloads. The value is tested for null only; what gets stored
// is the text, so scripts see a string. The result says that both arguments were present.
bool sprite_instance::store_variable(const char* path, const void* value, const ut_string& text)
{
    fplayer_assert(get_parent() == NULL);
    if (path == nullptr) {
        log_error("error: NULL path_to_var passed to set_variable()\n");
        return false;
    }
    if (value == nullptr) {
        log_error("error: NULL passed to set_variable('%s', NULL)\n", path);
        return false;
    }
    if (as_environment* env = get_environment())
        env->set_variable(ut_string(path), as_value(text), array<with_stack_entry>());
    return true;
}

void sprite_instance::set_variable(const char* path, const char* value)
{
    // The empty string merely avoids building text from null; the null value still goes along, so
    // store_variable logs and refuses it.
    store_variable(path, value, ut_string(value ? value : ""));
}

void sprite_instance::set_variable(const char* path, const uint16_t* value)
{
    ut_string text;
    // Wide text is converted to UTF-8 first; null skips the conversion and is refused by
    // store_variable.
    if (value)
        ut_string::encode_utf8_from_wchar(&text, value);
    store_variable(path, value, text);
}

// A caller that needs two variables at once must copy the first text, because the second call
// overwrites it. A null path gives the text of a default as_value.
const char* sprite_instance::get_variable(const char* path)
{
    fplayer_assert(get_parent() == NULL);
    // One text for every call: the result stays valid until the next call.
    static ut_string s_last;
    as_environment* env = get_environment();
    const as_value v = env && path ? env->get_variable(ut_string(path), array<with_stack_entry>()) : as_value();
    ut_string scratch;
    s_last = v.to_string(scratch);
    return s_last.c_str();
}

const char* sprite_instance::call_method_args(const char* name, const char* format, va_list args)
{
    // The called script may remove this clip, so a reference is held until the result is back.
    smart_ptr<sprite_instance> hold(this);
    return call_method_parsed(get_environment(), this, name, format, args);
}

ut_string sprite_instance::call_method(const char* name, const as_value* values, int count)
{
    // The qualifier is required: inside the class, the member overloads hide the free function of
    // the same name.
    return fplayer::call_method(get_environment(), this, name, values, count);
}

void sprite_instance::attach_display_callback(const char* path, display_callback callback, void* user)
{
    fplayer_assert(get_parent() == NULL);
    as_environment* env = get_environment();
    if (env == nullptr || path == nullptr)
        return;
    const as_value v = env->get_variable(ut_string(path), array<with_stack_entry>());
    as_object* obj = v.to_object();
    // A path that leads to something other than a character is ignored, since the cast is valid
    // for characters alone.
    if (obj && obj->is(1))
        static_cast<character*>(obj)->set_display_callback(callback, user);
}

} // namespace fplayer
