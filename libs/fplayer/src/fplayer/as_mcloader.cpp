/*
 * Loads movies into clips for scripts and reports progress to listeners. loadClip creates the
 * movie definition and queues it in m_lm with its target; advance then walks that list, swaps the
 * target for the new movie once a frame is available, and sends events until the bytes are
 * complete. Handlers run inside send and may change the loader, so its code must not rely on list
 * entries staying put across an event. addListener also registers the loader with the root's
 * listener.
 */
#include "fplayer/src/fplayer/as_mcloader.h"

#include "fplayer/src/fplayer/as_native.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/sprite_instance.h"

namespace fplayer {

namespace {

// send narrows these codes to uint8_t, so they must stay below 256.
enum {
    EVENT_LOAD_COMPLETE = 22,
    EVENT_LOAD_ERROR = 23,
    EVENT_LOAD_INIT = 24,
    EVENT_LOAD_PROGRESS = 25,
    EVENT_LOAD_START = 26
};

// The loader of a call that brings exactly `nargs` arguments; false is the result otherwise.
as_mcloader* this_loader(const fn_call& fn, int nargs)
{
    // Written before the check, so a native that returns early has already answered false.
    set_value_result(fn, as_value(false));
    return fn.nargs == nargs ? as_class<as_mcloader>(fn.this_ptr, 36) : nullptr;
}

} // namespace

as_mcloader::as_mcloader(player* p) : as_object(p)
{
    static const native_method METHODS[] = {{"addListener", as_mcloader_addlistener},
                                            {"removeListener", as_mcloader_removelistener},
                                            {"loadClip", as_mcloader_loadclip},
                                            {"unloadClip", as_mcloader_unloadclip},
                                            {"getProgress", as_mcloader_getprogress}};
    add_methods(this, p, METHODS);
}

as_mcloader::~as_mcloader() {}

void as_mcloader::send(int code, array<as_value>& args)
{
    event_id ev((uint8_t)code);
    // The event only points at args, so the caller's array must stay alive until notify returns.
    ev.m_arguments = &args;
    m_listeners.notify(ev);
}

void as_mcloader::advance(float)
{
    // A handler may drop the last outside reference to the loader; this one keeps it alive until
    // the loop ends.
    smart_ptr<as_object> hold(this);
    // The index has no step here: it moves on only past an entry still loading, because removing a
    // finished one shifts the next into its place.
    for (int i = 0; i < m_lm.size();) {
        array<as_value> args;
        args.push_back(as_value((as_object*)m_lm[i].m_clip.get_ptr()));
        movie_def_impl* def = m_lm[i].m_def.get_ptr();
        // The swap waits for the first loaded frame and is tried only while the entry has no clip.
        if (def->get_loading_frame() >= 1 && m_lm[i].m_clip.get_ptr() == nullptr) {
            character* target = m_lm[i].m_target.get_ptr();
            // Class id 2 is required for the cast to sprite_instance, so other targets are not
            // replaced.
            if (target && target->is(2))
                m_lm[i].m_clip = static_cast<sprite_instance*>(target)->replace_me(def);
            m_lm[i].m_target = (character*)nullptr;
            send(EVENT_LOAD_INIT, args);
        }
        // A listener may have cleared the list from inside its handler.
        if (i >= m_lm.size())
            break;
        // Read again because a handler may have changed which entry sits at index i.
        def = m_lm[i].m_def.get_ptr();
        args.push_back(as_value(def->get_loaded_bytes()));
        args.push_back(as_value(def->get_file_bytes()));
        send(EVENT_LOAD_PROGRESS, args);
        // At 300 of 1000 bytes the entry stays for the next advance; at 1000 of 1000 it goes on to
        // the complete event and leaves the list.
        if (def->get_loaded_bytes() < def->get_file_bytes()) {
            i++;
            continue;
        }
        send(EVENT_LOAD_COMPLETE, args);
        // Checked once more, since the complete handler can shorten the list too.
        if (i < m_lm.size())
            m_lm.remove(i);
    }
}

void as_global_mcloader_ctor(const fn_call& fn) { set_object_result(fn, new as_mcloader(player_of(fn))); }

void as_mcloader_addlistener(const fn_call& fn)
{
    as_mcloader* loader = this_loader(fn, 1);
    if (loader == nullptr)
        return;
    loader->m_listeners.add(fn.arg(0).to_object());
    set_value_result(fn, as_value(true));
    player* p = loader->get_player();
    // Without a player or root the listener is still added and the result is still true.
    if (root* r = p ? p->get_root() : nullptr)
        r->get_listener().add(loader);
}

void as_mcloader_removelistener(const fn_call& fn)
{
    as_mcloader* loader = this_loader(fn, 1);
    if (loader == nullptr)
        return;
    loader->m_listeners.remove(fn.arg(0).to_object());
    set_value_result(fn, as_value(true));
}

void as_mcloader_loadclip(const fn_call& fn)
{
    as_mcloader* loader = this_loader(fn, 2);
    player* p = loader ? loader->get_player() : nullptr;
    if (p == nullptr || fn.env == nullptr)
        return;
    // Keeps the loader alive while the handlers called by send run.
    smart_ptr<as_object> hold(loader);
    array<as_value> args;
    // No clip exists yet, so undefined holds the first event argument, the place advance uses for
    // the clip.
    args.push_back(as_value());
    ut_string url;
    const ut_string full = get_full_url(p->get_workdir(), fn.arg(0).to_string(url).c_str());
    movie_definition* md = p->create_movie(full.c_str());
    // Only a movie can take a clip's place; anything else ends the load here.
    if (md == nullptr || !md->is(8)) {
        args.push_back(as_value("URLNotFound"));
        loader->send(EVENT_LOAD_ERROR, args);
        return;
    }
    as_mcloader::loadable_movie lm;
    lm.m_def = static_cast<movie_def_impl*>(md);
    as_object* target = fn.env->find_target(fn.arg(1));
    // Class id 1 is what permits the cast to character. Without such a target the movie is queued
    // all the same, with no target set.
    if (target && target->is(1))
        lm.m_target = static_cast<character*>(target);
    // Queued before the start event, so the entry is already in the list when handlers run.
    loader->m_lm.push_back(lm);
    loader->send(EVENT_LOAD_START, args);
    set_value_result(fn, as_value(true));
}

void as_mcloader_unloadclip(const fn_call& fn)
{
    if (this_loader(fn, 1) == nullptr || fn.env == nullptr)
        return;
    fn.env->load_file("", fn.arg(0));
    set_value_result(fn, as_value(true));
}

void as_mcloader_getprogress(const fn_call& fn)
{
    // Null is the answer unless the checks below pass: a loader as this-object, exactly one
    // argument, and a sprite in it.
    set_value_result(fn, as_value((as_object*)nullptr));
    as_object* obj = fn.arg(0).to_object();
    if (as_class<as_mcloader>(fn.this_ptr, 36) == nullptr || fn.nargs != 1 || obj == nullptr || !obj->is(2))
        return;
    sprite_instance* clip = static_cast<sprite_instance*>(obj);
    as_object* progress = new as_object(player_of(fn));
    // Holds a reference while the members are set, until the result can take over the object.
    smart_ptr<as_object> hold(progress);
    progress->set_member(ut_stringi("bytesLoaded"), as_value(clip->get_loaded_bytes()));
    progress->set_member(ut_stringi("bytesTotal"), as_value(clip->get_file_bytes()));
    set_object_result(fn, progress);
}

} // namespace fplayer
