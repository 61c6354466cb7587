/*
 * Backs the script sound object: the constructor builds it with its methods and a position getter,
 * and the natives below work on the id it stores. That id comes from an exported sample, which is
 * borrowed, or from a loaded URL, which the object owns. Both routes end in refer_to, so ownership
 * is settled in one place. Playing, stopping, volume and position pass the id to the installed
 * sound handler and do nothing without one.
 */
#include "fplayer/src/fplayer/as_sound.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/action_run.h"
#include "fplayer/src/fplayer/as_native.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/sound_handler.h"

namespace fplayer {

namespace {

as_sound* this_sound(const fn_call& fn) { return as_class<as_sound>(fn.this_ptr, 18); }

} // namespace

as_sound::as_sound(player* p) : as_object(p) {}

// Referring to -1 deletes an owned sound; a borrowed one is left alone.
as_sound::~as_sound() { refer_to(-1, false); }

void as_sound::refer_to(int id, bool owned)
{
    // Must run before the fields change, since it needs the old id and flag. With an owned 4,
    // refer_to(7, false) deletes 4 and then stores 7 as borrowed.
    if (m_owned && m_id >= 0)
        if (sound_handler* h = get_sound_handler())
            h->sound_delete(m_id);
    m_id = id;
    m_owned = owned;
}

void as_global_sound_ctor(const fn_call& fn)
{
    player* p = player_of(fn);
    as_sound* s = new as_sound(p);
    // Holds a reference until the function returns, so the object survives the setup below.
    smart_ptr<as_object> hold(s);
    if (fn.nargs >= 1 && fn.env) {
        as_object* target = fn.env->find_target(fn.arg(0));
        if (target && target->is(1))
            s->m_target = static_cast<character*>(target);
    }
    static const native_method METHODS[] = {{"attachSound", sound_attach}, {"start", sound_start},
                                            {"stop", sound_stop},          {"setVolume", sound_volume},
                                            {"loadSound", sound_load}};
    add_methods(s, p, METHODS);
    const as_value getter((as_object*)new as_c_function(p, get_position));
    // The undefined setter is not a function, so as_property keeps a getter alone.
    s->builtin_member("position", as_value(new as_property(getter, as_value())));
    set_object_result(fn, s);
}

void sound_attach(const fn_call& fn)
{
    as_sound* s = this_sound(fn);
    if (s == nullptr)
        return;
    if (!has_args(fn, 1, "attach sound needs one argument\n"))
        return;
    character* owner = s->m_target.get_ptr();
    // m_target is weak: a character that has since gone reads as null, just like one that was not
    // given, and the environment's current target is used instead.
    if (owner == nullptr && fn.env)
        owner = fn.env->get_target();
    if (owner == nullptr)
        return;
    ut_string name;
    smart_ptr<character_def> res = owner->find_exported_resource(fn.arg(0).to_string(name));
    if (res == nullptr)
        return;
    if (!res->is(13)) {
        log_error("sound sample is NULL\n");
        return;
    }
    // The cast relies on the is(13) test above. The id belongs to the sample, so it is stored as
    // not owned.
    s->refer_to(static_cast<sound_sample*>(res.get_ptr())->m_sound_handler_id, false);
}

void sound_start(const fn_call& fn)
{
    sound_handler* h = get_sound_handler();
    as_sound* s = this_sound(fn);
    if (h && s)
        h->sound_play(s->m_id, fn.nargs >= 2 ? to_int(fn.arg(1)) : 0);
}

void sound_stop(const fn_call& fn)
{
    sound_handler* h = get_sound_handler();
    as_sound* s = this_sound(fn);
    if (h && s)
        h->sound_stop(s->m_id);
}

void sound_volume(const fn_call& fn)
{
    as_sound* s = this_sound(fn);
    if (s == nullptr)
        return;
    if (!has_args(fn, 1, "set volume of sound needs one argument\n"))
        return;
    const int v = to_int(fn.arg(0));
    // Out-of-range values are ignored, not clamped: 150 leaves the volume as it was.
    if (v < 0 || v > 100)
        return;
    if (sound_handler* h = get_sound_handler())
        h->sound_volume(s->m_id, v);
}

void sound_load(const fn_call& fn)
{
    sound_handler* h = get_sound_handler();
    as_sound* s = this_sound(fn);
    player* p = player_of(fn);
    if (fn.nargs < 2 || h == nullptr || s == nullptr || p == nullptr)
        return;
    ut_string url;
    const ut_string full = get_full_url(p->get_workdir(), fn.arg(0).to_string(url).c_str());
    const int id = h->sound_load(full.c_str());
    // A negative id counts as a failed load and keeps the current sound.
    if (id >= 0)
        s->refer_to(id, true);
}

void get_position(const fn_call& fn)
{
    sound_handler* h = get_sound_handler();
    as_sound* s = this_sound(fn);
    if (h && s)
        set_value_result(fn, as_value(h->sound_position(s->m_id)));
}

} // namespace fplayer
