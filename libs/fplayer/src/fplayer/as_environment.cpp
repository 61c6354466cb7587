/*
 * Resolves names, keeps the value stack and picks the clip for running scripts. parse_path splits
 * a name first: one with a path is resolved from the current target, a plain one goes through the
 * with blocks, the locals and then the target. Locals of nested calls share one array, kept apart
 * by slots with an empty name. load_file replaces or removes a clip found through the same target
 * lookup. clear_refs and mark_refs show the collector the objects held here.
 */
#include "fplayer/src/fplayer/as_environment.h"

#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/generic_character.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/render_handler.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "fplayer/src/fplayer/standard_members.h"
#include "fplayer/src/fplayer/tag_loader.h"

#include <cstring>

namespace fplayer {

namespace {

// Local names match byte for byte, so case counts here.
bool same_name(const ut_string& a, const ut_string& b)
{
    return &a == &b || (a.length() == b.length() && std::memcmp(a.c_str(), b.c_str(), a.length()) == 0);
}

as_value member_or_undefined(as_object* obj, const ut_string& name)
{
    as_value v;
    if (obj && !obj->get_member(ut_stringi(name.c_str()), &v))
        v.set_undefined();
    return v;
}

} // namespace

as_environment::as_environment(player* p) : m_player(p) {}

as_environment::~as_environment()
{
    m_player = nullptr;
    m_local_frames.clear();
    m_target = nullptr;
    m_local_register.clear();
    m_global_register.clear();
    m_stack.clear();
}

as_value as_environment::pop()
{
    ensure_depth(1);
    as_value v = m_stack.back();
    drop(1);
    return v;
}

void as_environment::ensure_depth(int n)
{
    const int have = m_stack.size();
    if (have >= n)
        return;
    m_stack.resize(n);
    // Values move up from the top down, so none is overwritten before it is moved. With 2 values
    // and n = 3, slot 1 goes to 2, slot 0 to 1, and slot 0 becomes undefined. Bottom indices taken
    // earlier no longer fit after padding.
    for (int i = have - 1; i >= 0; i--)
        m_stack[i + n - have] = m_stack[i];
    for (int i = 0; i < n - have; i++)
        m_stack[i].set_undefined();
}

void as_environment::drop(int n)
{
    const int keep = m_stack.size() - n;
    m_stack.resize(keep > 0 ? keep : 0);
}

character* as_environment::get_target() const
{
    as_object* t = m_target.get_ptr();
    // Id 1 permits the cast to character. Another kind of object reads as no target here, though
    // find_target still uses it.
    return t && t->is(1) ? static_cast<character*>(t) : nullptr;
}

void as_environment::set_target(character* c) { m_target = c; }

// An empty string returns to entry_target; a path or an object is looked up from the current
// target. A lookup that finds no character leaves the target as it was.
void as_environment::set_target(const as_value& target, character* entry_target)
{
    if (target.is_string() && target.to_string()[0] == 0) {
        set_target(entry_target);
        return;
    }
    if (!target.is_string() && target.get_type() != as_value::OBJECT)
        return;
    as_object* found = find_target(target);
    if (found && found->is(1))
        set_target(static_cast<character*>(found));
}

as_object* as_environment::find_target(const as_value& v) const
{
    as_object* t = m_target.get_ptr();
    return t ? t->find_target(v) : nullptr;
}

bool as_environment::get_member(const ut_stringi& name, as_value* out) const
{
    as_object* t = m_target.get_ptr();
    return t && t->get_member(name, out);
}

bool as_environment::set_member(const ut_stringi& name, const as_value& v)
{
    as_object* t = m_target.get_ptr();
    return t && t->set_member(name, v);
}

// Splits at the last colon, or failing that at the last dot: "/a/b:c" gives "/a/b" and "c",
// "a.b.c" gives "a.b" and "c". Without either it returns false and leaves both outputs alone.
bool as_environment::parse_path(const ut_string& text, ut_string* path, ut_string* var)
{
    const char* s = text.c_str();
    if (const char* c = std::strrchr(s, ':')) {
        int cut = (int)(c - s);
        *var = c + 1;
        // A slash before the colon is dropped, so "a/b/:c" has the path "a/b". The bound of 2
        // keeps the lone slash of "/:c" as its path.
        if (cut >= 2 && s[cut - 1] == '/')
            cut--;
        ut_string p(s);
        p.resize(cut);
        *path = p;
        return true;
    }
    if (const char* d = std::strrchr(s, '.')) {
        ut_string p(s);
        p.resize((int)(d - s));
        *var = d + 1;
        *path = p;
        return true;
    }
    return false;
}

// A name with a path bypasses with blocks and locals and leaves with_index untouched. The path is
// tried from the target, then from the global object; once an object is found, a missing member
// gives undefined.
as_value as_environment::get_variable(const ut_string& name, const array<with_stack_entry>& with_stack,
                                      int* with_index) const
{
    ut_string path, var;
    if (!parse_path(name, &path, &var))
        return get_variable_raw(name, with_stack, with_index);
    as_object* t = m_target.get_ptr();
    if (as_object* obj = t ? t->find_target(path.c_str()) : nullptr)
        return member_or_undefined(obj, var);
    player* p = get_player();
    as_object* global = p ? p->get_global() : nullptr;
    if (as_object* obj = global ? global->find_target(path.c_str()) : nullptr)
        return member_or_undefined(obj, var);
    return as_value();
}

// The order decides what hides what: with blocks from the innermost out, locals, target members,
// standard names, global members. with_index is written only when a with block supplied the value,
// so preset it to tell the cases apart.
as_value as_environment::get_variable_raw(const ut_string& name, const array<with_stack_entry>& with_stack,
                                          int* with_index) const
{
    const ut_stringi key(name.c_str());
    as_value v;
    for (int i = with_stack.size() - 1; i >= 0; i--) {
        as_object* obj = with_stack[i].m_object.get_ptr();
        if (obj && obj->get_member(key, &v)) {
            if (with_index)
                *with_index = i;
            return v;
        }
    }
    // Ignoring barriers lets a function see the locals of outer calls on the same environment.
    const int local = find_local(name, true);
    if (local >= 0)
        return m_local_frames[local].m_value;
    as_object* t = m_target.get_ptr();
    if (t && t->get_member(key, &v))
        return v;
    player* p = get_player();
    // Standard names come after locals, so the "this" bound by a running function wins.
    switch (get_standard_member(key)) {
    case M_THIS_EXCEPT_UNDERBAR: {
        character* c = get_target();
        return as_value((as_object*)c);
    }
    case M_ROOT:
    case M_LEVEL0: {
        root* r = p ? p->get_root() : nullptr;
        return as_value((as_object*)(r ? r->get_root_movie() : nullptr));
    }
    case M_GLOBAL:
        return as_value(p ? p->get_global() : nullptr);
    case M_STAGE:
        return as_value(p ? p->get_stage() : nullptr);
    default:
        break;
    }
    as_object* global = p ? p->get_global() : nullptr;
    if (global && global->get_member(key, &v))
        return v;
    return as_value();
}

void as_environment::set_variable(const ut_string& name, const as_value& v,
                                  const array<with_stack_entry>& with_stack)
{
    ut_string path, var;
    if (!parse_path(name, &path, &var)) {
        set_variable_raw(name, v, with_stack);
        return;
    }
    as_object* t = m_target.get_ptr();
    as_object* obj = t ? t->find_target(path.c_str()) : nullptr;
    // A path write goes to characters alone and is otherwise dropped; unlike in get_variable, the
    // global object is not tried.
    if (obj && obj->is(1))
        obj->set_member(ut_stringi(var.c_str()), v);
}

void as_environment::set_variable_raw(const ut_string& name, const as_value& v,
                                      const array<with_stack_entry>& with_stack)
{
    const ut_stringi key(name.c_str());
    for (int i = with_stack.size() - 1; i >= 0; i--) {
        as_object* obj = with_stack[i].m_object.get_ptr();
        // The null output just asks whether the member exists: a with object takes the write if it
        // has the name.
        if (obj && obj->get_member(key, nullptr)) {
            obj->set_member(key, v);
            return;
        }
    }
    const int local = find_local(name, true);
    if (local >= 0) {
        m_local_frames[local].m_value = v;
        return;
    }
    if (as_object* t = m_target.get_ptr())
        t->set_member(key, v);
    else
        add_local(name, v);
}

void as_environment::add_local(const ut_string& name, const as_value& v)
{
    // An empty name would read as a call's barrier.
    if (name.length() == 0)
        return;
    m_local_frames.push_back(frame_slot(name, v));
}

// Searches from the newest slot, so a later local hides an earlier one. With slots x, barrier, y,
// looking for x gives -1 when barriers count and 0 when they are ignored. An empty name gives -1,
// not a barrier's index.
int as_environment::find_local(const ut_string& name, bool ignore_barrier) const
{
    for (int i = m_local_frames.size() - 1; i >= 0; i--) {
        const frame_slot& slot = m_local_frames[i];
        if (same_name(slot.m_name, name))
            return slot.m_name.length() == 0 ? -1 : i;
        if (slot.m_name.length() == 0 && !ignore_barrier)
            return -1;
    }
    return -1;
}

// The search stops at the current call's barrier, so a caller's local of the same name keeps its
// value.
void as_environment::set_local(const ut_string& name, const as_value& v)
{
    const int i = find_local(name, false);
    if (i >= 0)
        m_local_frames[i].m_value = v;
    else
        add_local(name, v);
}

void as_environment::declare_local(const ut_string& name)
{
    if (find_local(name, false) < 0)
        add_local(name, as_value());
}

// Joins without adding a separator, so base must bring its own: "data/" and "a.swf" give
// "data/a.swf".
ut_string get_full_url(const ut_string& base, const char* url)
{
    if (url == nullptr || url[0] == 0)
        return base;
    // A leading slash or a colon in second place, as in "c:/a.swf", marks a path to be used as
    // given.
    if (url[0] == '/' || url[1] == ':')
        return ut_string(url);
    ut_string full(base);
    full += url;
    return full;
}

int get_file_type(const char* url)
{
    const int n = url ? (int)std::strlen(url) : 0;
    // The extension needs a name before it, so ".swf" alone gives 0. The bound also keeps url + n
    // - 4 inside the string.
    if (n < 5)
        return 0;
    static const char* const EXT[] = {".swf", ".jpg", ".3ds"};
    for (int i = 0; i < 3; i++)
        if (ut_string::stricmp(url + n - 4, EXT[i]) == 0)
            return i + 1;
    return 0;
}

namespace {

eng::video::ITexture* find_texture(const ut_string& full, player* p)
{
    if (texture_loader_callback loader = get_texture_loader_callback())
        if (eng::video::ITexture* t = loader(full.c_str(), 0, 0))
            return t;
    player_context* context = p ? p->get_context() : nullptr;
    auto* driver = context ? static_cast<eng::video::IVideoDriver*>(context->m_video_driver) : nullptr;
    eng::video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
    // The manager keeps its own reference to what it registers; the returned handle is not kept.
    return textures ? textures->getTexture(full.c_str(), nullptr).get() : nullptr;
}

// An image file replaces the clip by a bitmap of the image's size, keeping its place and transforms.
character* load_image(character* target, const ut_string& full, player* p)
{
    // The parent's display list takes the replacement, so a clip without a parent cannot be
    // replaced. Id 2 permits the cast to sprite_instance below.
    character* parent = target->get_parent();
    if (parent == nullptr || !parent->is(2)) {
        log_error("character can't replace _root\n");
        return nullptr;
    }
    eng::video::ITexture* texture = find_texture(full, p);
    render_handler* rh = get_render_handler();
    if (texture == nullptr || rh == nullptr)
        return nullptr;
    smart_ptr<bitmap_info> bitmap(rh->create_bitmap_info_texture(texture));
    smart_ptr<character_def> def(new bitmap_character(p, bitmap.get_ptr(), nullptr));
    smart_ptr<character> image(p ? p->create_generic_character(def.get_ptr(), parent, 0)
                                 : def->create_character_instance(parent, 0));
    image->set_parent(parent);
    image->set_name(target->get_name());
    static_cast<sprite_instance*>(parent)->get_display_list().replace_display_object(
        image.get_ptr(), target->m_depth, nullptr, nullptr, nullptr, target->m_ratio, target->m_clip_depth);
    return image.get_ptr();
}

} // namespace

// url must not be null. Null is also returned once an empty url has removed the clip, not just on
// failure.
character* as_environment::load_file(const char* url, const as_value& target)
{
    as_object* found = find_target(target);
    if (found == nullptr || !found->is(1))
        return nullptr;
    character* ch = static_cast<character*>(found);
    if (url[0] == 0) {
        if (character* parent = ch->get_parent())
            parent->remove_display_object(ch);
        else
            ch->clear_display_objects();
        return nullptr;
    }
    player* p = get_player();
    const ut_string full = get_full_url(p ? p->get_workdir() : ut_string(""), url);
    switch (get_file_type(full.c_str())) {
    case 1: {
        movie_definition* def = p ? p->create_movie(full.c_str()) : nullptr;
        if (def == nullptr || !ch->is(2))
            return nullptr;
        return static_cast<sprite_instance*>(ch)->replace_me(def);
    }
    case 2:
        log_error("fplayer is not linked to jpeglib -- can't load jpeg image data!\n");
        return nullptr;
    case 3:
        log_error("fplayer is not linked to lib3ds -- can't load 3DS file\n");
        return nullptr;
    default:
        return load_image(ch, full, p);
    }
}

// References to the dying object are emptied and other objects are queued for the collector. Slots
// stay in place, so stack indices, register numbers and barriers keep their meaning.
void as_environment::clear_refs(as_object* dying, gc_pending& pending)
{
    if (m_target.get_ptr() == dying)
        m_target = nullptr;
    else if (m_target.get_ptr())
        pending.push_back(m_target.get_ptr());
    auto clear = [&](as_value& v) {
        as_object* o = v.to_object();
        if (o == dying)
            v.set_undefined();
        else if (o)
            pending.push_back(o);
    };
    for (int i = 0; i < m_local_frames.size(); i++)
        clear(m_local_frames[i].m_value);
    for (int i = 0; i < m_stack.size(); i++)
        clear(m_stack[i]);
    for (int i = 0; i < m_global_register.size(); i++)
        clear(m_global_register[i]);
    for (int i = 0; i < m_local_register.size(); i++)
        clear(m_local_register[i]);
}

// Alive stamps are not looked at here, so an object held twice is queued twice.
void as_environment::mark_refs(gc_pending& pending)
{
    auto mark = [&](const as_value& v) {
        if (as_object* o = v.to_object())
            pending.push_back(o);
    };
    if (as_object* t = m_target.get_ptr())
        pending.push_back(t);
    for (int i = 0; i < m_local_frames.size(); i++)
        mark(m_local_frames[i].m_value);
    for (int i = 0; i < m_stack.size(); i++)
        mark(m_stack[i]);
    for (int i = 0; i < m_global_register.size(); i++)
        mark(m_global_register[i]);
    for (int i = 0; i < m_local_register.size(); i++)
        mark(m_local_register[i]);
}

} // namespace fplayer
