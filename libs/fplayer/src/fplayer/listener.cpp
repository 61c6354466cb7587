/*
 * Keeps weak lists of script objects and builds the broadcaster protocol on them.
 * as_broadcaster_initialize gives an object a "_listeners" list and three native methods, which
 * find that list again through listeners_of. A message goes from broadcast through deliver, which
 * lays the arguments on the environment's stack, to listener::notify, which calls the named member
 * of each live object. Notifying and advancing walk a strong copy of the list, so handlers may
 * change the list meanwhile.
 */
#include "fplayer/src/fplayer/listener.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/as_environment.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/player.h"

#include <cstdlib>

namespace fplayer {

void listener::empty_dead() const
{
    for (int i = 0; i < m_entries.size(); i++)
        m_entries[i].get_ptr(); // a dead entry lets go of its object here
}

// An object added during the walk waits for the next one, and an object removed during it is still
// reached in this one.
array<smart_ptr<as_object>> listener::live_copy() const
{
    array<smart_ptr<as_object>> copy;
    for (int i = 0; i < m_entries.size(); i++)
        if (as_object* obj = m_entries[i].get_ptr())
            copy.push_back(obj);
    return copy;
}

void listener::add(as_object* obj)
{
    if (obj == nullptr)
        return;
    int empty = -1;
    // The whole array is searched before a slot is refilled, since obj may sit beyond an empty
    // one. The last empty slot is taken, so order follows slots, not the order of adding: adding C
    // then D to [A, empty, B, empty] gives A, D, B, C.
    for (int i = 0; i < m_entries.size(); i++) {
        as_object* entry = m_entries[i].get_ptr();
        if (entry == obj)
            return;
        if (entry == nullptr)
            empty = i;
    }
    if (empty >= 0)
        m_entries[empty] = obj;
    else
        m_entries.push_back(weak_ptr<as_object>(obj));
}

void listener::remove(as_object* obj)
{
    for (int i = 0; i < m_entries.size(); i++)
        if (m_entries[i].get_ptr() == obj && obj != nullptr)
            m_entries[i] = static_cast<as_object*>(nullptr);
}

as_object* listener::operator[](const ut_stringi& name) const
{
    int wanted = std::atoi(name.c_str());
    if (wanted < 0)
        return nullptr;
    // Empty slots do not count: in [A, empty, B] the name "1" finds B. A name that does not start
    // with a number reads as 0 and finds the first live entry.
    for (int i = 0; i < m_entries.size(); i++) {
        as_object* obj = m_entries[i].get_ptr();
        if (obj && wanted-- == 0)
            return obj;
    }
    return nullptr;
}

int listener::size() const
{
    int n = 0;
    for (int i = 0; i < m_entries.size(); i++)
        if (m_entries[i].get_ptr())
            n++;
    return n;
}

void listener::enumerate(as_environment* env) const
{
    const int n = size();
    for (int i = 0; i < n; i++)
        env->push(as_value(i));
}

void listener::alive()
{
    for (int i = 0; i < m_entries.size(); i++)
        if (as_object* obj = m_entries[i].get_ptr())
            obj->this_alive();
}

void listener::notify(const ut_string& name, const fn_call& fn)
{
    player* p = fn.env ? fn.env->get_player() : nullptr;
    if (p == nullptr || p->get_root() == nullptr)
        return;
    const int nargs = fn.nargs < 0 ? 0 : fn.nargs;
    const array<smart_ptr<as_object>> copy = live_copy();
    for (int i = 0; i < copy.size(); i++) {
        as_object* obj = copy[i].get_ptr();
        as_value method;
        // Objects without such a member are passed over. The arguments stay on the environment's
        // stack, and each call is pointed at the same ones through first_arg_bottom_index.
        if (obj->get_member(ut_stringi(name.c_str()), &method))
            call_method(method, fn.env, as_value(obj), nargs, fn.first_arg_bottom_index, "???");
    }
}

void listener::notify(const event_id& ev)
{
    const array<smart_ptr<as_object>> copy = live_copy();
    for (int i = 0; i < copy.size(); i++)
        copy[i]->on_event(ev);
}

void listener::advance(float delta)
{
    const array<smart_ptr<as_object>> copy = live_copy();
    for (int i = 0; i < copy.size(); i++)
        copy[i]->advance(delta);
}

as_listener::as_listener(player* p) : as_object(p) {}

as_listener::~as_listener() {}

// Answers true for every name and does not ask as_object; a position with no live entry reads as a
// null object.
bool as_listener::get_member(const ut_stringi& name, as_value* out)
{
    if (out == nullptr)
        return true;
    if (ut_string::stricmp(name.c_str(), "length") == 0)
        *out = as_value(m_listeners.size());
    else
        out->set_as_object(m_listeners[name]);
    return true;
}

void as_listener::deliver(as_environment* env, const as_value* args, int count)
{
    const char* name = args[0].is_string() ? args[0].to_string() : "";
    const int depth = env->get_stack_size();
    // Pushed last to first, so that argument 1 ends on top, where get_top_index points: for
    // ("onKey", a, b) b goes first, then a, and the call has two arguments.
    for (int i = count - 1; i >= 1; i--)
        env->push(args[i]);
    const as_value null_this((as_object*)nullptr);
    const fn_call call(nullptr, nullptr, null_this, env, count - 1, env->get_top_index(), name);
    m_listeners.notify(ut_string(name), call);
    // Drops whatever lies above the starting depth, including values that handlers left behind.
    env->drop(env->get_stack_size() - depth);
}

void as_listener::broadcast(const fn_call& fn)
{
    // Without a message name there is nothing to deliver.
    if (fn.env == nullptr || fn.nargs < 1)
        return;
    // The arguments are copied because a queued message is delivered after the call that brought
    // it has returned.
    array<as_value> args;
    for (int i = 0; i < fn.nargs; i++)
        args.push_back(fn.arg(i));
    // Queuing lets one message reach all its listeners before the next starts: if A broadcasts m2
    // while handling m1, B still gets m1 first.
    if (m_busy) {
        m_queue.push(args);
        return;
    }
    smart_ptr<as_object> hold(this); // a handler may drop the last reference to the list
    m_busy = true;
    deliver(fn.env, args.data(), args.size());
    for (int delivered = 0; !m_queue.empty(); delivered++) {
        if (delivered == MAX_QUEUED_MESSAGES) {
            log_error("error: broadcastMessage: more than %d queued messages, the rest dropped\n",
                      MAX_QUEUED_MESSAGES);
            while (!m_queue.empty())
                m_queue.pop();
            break;
        }
        const array<as_value>& queued = m_queue.front();
        // deliver reads the name and arguments from the queue's front entry, so the pop must come
        // after it.
        deliver(fn.env, queued.data(), queued.size());
        m_queue.pop();
    }
    m_busy = false;
}

namespace {

as_listener* listeners_of(const fn_call& fn)
{
    as_value v;
    if (fn.this_ptr == nullptr || !fn.this_ptr->get_member(ut_stringi("_listeners"), &v))
        return nullptr;
    as_object* obj = v.to_object();
    // Script can store something else under "_listeners"; the class id, 30 for as_listener, is
    // checked before the cast.
    return obj && obj->is(30) ? static_cast<as_listener*>(obj) : nullptr;
}

as_value native_value(player* p, as_c_function_ptr f)
{
    return as_value((as_object*)new as_c_function(p, f));
}

} // namespace

void as_broadcaster_initialize(const fn_call& fn)
{
    as_object* obj = fn.arg(0).to_object();
    if (fn.nargs != 1 || obj == nullptr)
        return;
    player* p = fn.env ? fn.env->get_player() : nullptr;
    // Each call makes a new list, so initializing an object again starts it without listeners.
    obj->set_member(ut_stringi("_listeners"), as_value((as_object*)new as_listener(p)));
    obj->set_member(ut_stringi("addListener"), native_value(p, as_broadcast_addlistener));
    obj->set_member(ut_stringi("removeListener"), native_value(p, as_broadcast_removelistener));
    obj->set_member(ut_stringi("broadcastMessage"), native_value(p, as_broadcast_sendmessage));
}

void as_broadcast_addlistener(const fn_call& fn)
{
    as_listener* list = listeners_of(fn);
    if (list && fn.nargs >= 1)
        list->m_listeners.add(fn.arg(0).to_object());
}

void as_broadcast_removelistener(const fn_call& fn)
{
    as_listener* list = listeners_of(fn);
    if (list)
        list->m_listeners.remove(fn.arg(0).to_object());
}

void as_broadcast_sendmessage(const fn_call& fn)
{
    if (as_listener* list = listeners_of(fn))
        list->broadcast(fn);
}

as_object* broadcaster_init(player* p)
{
    as_object* obj = new as_object(p);
    obj->builtin_member(ut_stringi("initialize"), native_value(p, as_broadcaster_initialize));
    return obj;
}

} // namespace fplayer
