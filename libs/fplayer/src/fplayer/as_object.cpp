/*
 * Implements the member store, prototype lookup, watches, event calls and reference walks that
 * script objects share. A write goes through set_member, which tries a property's setter, then the
 * watch, then the table; a read asks the built-in Object methods, the own members and then the
 * prototype chain. Script code can run inside these calls and change the same object, so
 * references are held and lookups repeated around them. The collector's walks use an explicit work
 * list, to which each object adds what it refers to.
 */
#include "fplayer/src/fplayer/as_object.h"

#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/as_environment.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/as_global.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/standard_members.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace fplayer {

namespace {

const ut_string* intern(const ut_string& name)
{
    // The member table keeps only a pointer to its key, so the text must outlive the entry. A
    // permanent name can serve itself; another is exchanged for the shared static string.
    if (name.is_permanent())
        return &name;
    return get_static_string(name.c_str());
}

} // namespace

as_object::as_object(player* p) : m_player(p)
{
    if (p)
        p->add_to_heap(this);
}

void as_object::this_alive()
{
    gc_pending pending(1, this);
    while (!pending.empty()) {
        as_object* o = pending.back();
        pending.pop_back();
        player* p = o->get_player();
        if (p == nullptr || o->m_alive_stamp == p->get_alive_mark())
            continue;
        // The stamp must be set before mark_refs, which compares other objects' stamps with this
        // one and so also skips references to itself.
        o->m_alive_stamp = p->get_alive_mark();
        o->mark_refs(pending);
    }
}

// Lists the referenced objects not yet stamped in this pass. One object can be listed twice before
// it is popped; this_alive drops the second. The weak m_this_ptr and m_player are left out, as
// they keep nothing alive.
void as_object::mark_refs(gc_pending& pending)
{
    auto mark = [&](as_object* o) {
        if (o && o->m_alive_stamp != m_alive_stamp)
            pending.push_back(o);
    };
    for (auto it = m_members.begin(); it != m_members.end(); ++it)
        mark(it->second.to_object());
    mark(m_proto.get_ptr());
    mark(m_ctor.to_object());
    if (m_watch)
        for (auto it = m_watch->begin(); it != m_watch->end(); ++it) {
            mark(it->second.m_func.get_ptr());
            mark(it->second.m_user_data.to_object());
        }
}

void as_object::enumerate(as_environment* env)
{
    for (auto it = m_members.begin(); it != m_members.end(); ++it)
        if ((it->second.m_flags & as_value::DONT_ENUM) == 0)
            env->push(as_value(it->first.m_string->c_str()));
}

as_object::~as_object()
{
    if (m_watch) {
        delete m_watch;
        m_watch = nullptr;
    }
}

double as_object::to_number()
{
    return as_value_string_to_number(to_string());
}

bool as_object::set_member(int index, const as_value& value)
{
    char text[16];
    // The longest int, -2147483648, takes 12 characters with its terminator. Index 7 and the name
    // "7" reach the same member.
    std::snprintf(text, sizeof(text), "%d", index);
    return set_member(ut_stringi(text), value);
}

bool as_object::get_member(int index, as_value* out)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", index);
    return get_member(ut_stringi(text), out);
}

// Stores a member in a fixed order: an own property gets the value through its setter and ends the
// call, so no watch runs for it; otherwise the watch may replace the value, notify_set_member sees
// the final one, and the table is written last.
bool as_object::set_member(const ut_stringi& name, const as_value& value)
{
    const ut_string* key = intern(name);
    stringi_pointer k(key);
    int index = m_members.find_index(k);
    if (index >= 0) {
        as_value existing;
        m_members.get(k, &existing);
        if (existing.get_type() == as_value::PROPERTY) {
            // get_member binds the property to this object, so the setter acts on it.
            as_value bound;
            if (get_member(name, &bound))
                bound.set_property(value);
            return true;
        }
    }
    // The value may live on a script stack that the watch's script grows (and moves): keep a copy.
    const as_value assigned = call_watch(*key, value);
    notify_set_member(name, assigned);
    // Looked up afresh, since the watch's script may have added or removed members meanwhile.
    auto it = m_members.find(k);
    if (it != m_members.end()) {
        // A read-only member keeps its value, yet the call still returns true.
        if (!(it->second.m_flags & as_value::READ_ONLY))
            it->second = assigned;
    } else {
        m_members.add(k, assigned);
    }
    return true;
}

as_value as_object::call_watch(const ut_string& key, const as_value& value)
{
    if (!m_watch)
        return value;
    auto it = m_watch->find(ut_stringi(key));
    if (it == m_watch->end() || !it->second.m_func)
        return value;
    // The watch may unwatch or rewatch while it runs: hold what the call needs.
    smart_ptr<as_object> fn(it->second.m_func);
    const as_value user_data = it->second.m_user_data;
    as_value old_value;
    m_members.get(stringi_pointer(&key), &old_value);
    smart_ptr<as_object> hold(this);
    as_environment env(get_player());
    // Arguments are pushed last first, so the watch function receives name, old value, new value
    // and user data. Setting x from 1 to 2 calls it with "x", 1, 2 and the user data.
    env.push(user_data);
    env.push(value);
    env.push(old_value);
    env.push(as_value(key.c_str()));
    return call_method(as_value(fn.get_ptr()), &env, as_value(this), 4, env.get_top_index(), key.c_str());
}

bool as_object::get_member(const ut_stringi& name, as_value* out)
{
    // Prototype lookups recurse through the virtual get_member; the shared depth bound keeps a
    // cyclic chain from recursing forever (script objects live on one thread).
    static int s_depth = 0;
    if (s_depth >= MAX_PROTO_DEPTH)
        return false;
    // The Object methods answer before own members of the same name.
    if (get_builtin(BUILTIN_OBJECT_METHOD, name, out))
        return true;
    as_value found;
    bool ok = false;
    // Only a stored key needs interning; a lookup can point at the caller's text.
    auto it = m_members.find(stringi_pointer(&name));
    if (it != m_members.end()) {
        found = it->second;
        ok = true;
    } else if (as_object* proto = get_proto()) {
        ++s_depth;
        // A caller that only asks whether the member exists passes null, and so does the step up
        // the chain.
        ok = proto->get_member(name, out ? &found : nullptr);
        --s_depth;
    }
    if (!ok)
        return false;
    if (out) {
        // A property found on a prototype is bound to the object that was asked; copy the
        // property itself, since copying a bound value would evaluate it.
        if (found.get_type() == as_value::PROPERTY) {
            *out = as_value(found.to_property());
            out->set_property_target(this);
        } else {
            *out = found;
        }
    }
    return true;
}

void as_object::builtin_member(const ut_stringi& name, const as_value& value)
{
    as_value v(value);
    // Assigned rather than combined, so other flags on the value, such as READ_ONLY, are dropped.
    v.m_flags = as_value::DONT_ENUM;
    set_member(name, v);
}

bool as_object::get_ctor(as_value* out) const
{
    if (!m_ctor.is_function())
        return false;
    if (out)
        *out = m_ctor;
    return true;
}

bool as_object::has_own_member(const ut_string& name) const
{
    return m_members.find_index(stringi_pointer(&name)) >= 0;
}

bool as_object::watch(const ut_string& name, as_function* fn, const as_value& user_data)
{
    if (!fn)
        return false;
    // The table is made on the first watch, so an object never watched carries only a null
    // pointer.
    if (!m_watch)
        m_watch = new hash<ut_stringi, as_watch, stringi_hash_functor>();
    as_watch w;
    w.m_func = fn;
    w.m_user_data = user_data;
    m_watch->set(ut_stringi(name), w);
    return true;
}

bool as_object::on_event(const event_id& ev)
{
    const ut_stringi& name = ev.get_function_name();
    as_value method;
    if (name.length() == 0 || !get_member(name, &method))
        return false;
    // The handler may drop the last other reference to this object.
    smart_ptr<as_object> hold(this);
    as_environment env(get_player());
    call_event_handler(method, &env, ev, "???");
    return true;
}

void as_object::call_event_handler(const as_value& method, as_environment* env, const event_id& ev, const char* name)
{
    const int depth = env->get_stack_size();
    const int nargs = ev.m_arguments ? ev.m_arguments->size() : 0;
    // For arguments a, b, c the pushes are c, b, a, which leaves the first on top.
    for (int i = nargs - 1; i >= 0; i--)
        env->push((*ev.m_arguments)[i]);
    call_method(method, env, as_value(this), nargs, env->get_top_index(), name);
    // Dropping down to the recorded depth, not by nargs, restores the stack whatever the call left
    // on it.
    env->drop(env->get_stack_size() - depth);
}

// Walks from this object up its prototypes and compares the constructor at each level. Class 6
// functions match by identity. Class 5 functions match by the C function they wrap, because
// separate as_c_function objects can wrap the same one.
bool as_object::is_instance_of(const as_function* ctor) const
{
    // An object without a constructor counts as made by Object.
    static const as_c_function_ptr object_ctor = as_global_object_ctor;
    const as_object* o = this;
    for (int i = 0; ctor && o && i < MAX_PROTO_DEPTH; i++, o = o->get_proto()) {
        const as_function* own = o->m_ctor.to_function();
        if (ctor->is(6) && own == ctor)
            return true;
        if (ctor->is(5)) {
            const as_c_function_ptr native = static_cast<const as_c_function*>(ctor)->m_func;
            if (own ? own->is(5) && static_cast<const as_c_function*>(own)->m_func == native
                    : native == object_ctor || native == o->native_class())
                return true;
        }
    }
    return false;
}

bool as_object::unwatch(const ut_string& name)
{
    if (!m_watch)
        return false;
    auto it = m_watch->find(ut_stringi(name));
    if (it == m_watch->end())
        return false;
    m_watch->erase(it);
    return true;
}

bool as_object::has_watch(const ut_string& name) const
{
    return m_watch && m_watch->find_index(ut_stringi(name)) >= 0;
}

void as_object::copy_to(as_object* dst)
{
    if (!dst)
        return;
    // Goes through the target's set_member, so its setters, watches and read-only members apply.
    for (auto it = m_members.begin(); it != m_members.end(); ++it)
        dst->set_member(ut_stringi(*it->first.m_string), it->second);
}

// Gives this object a new prototype and copies the members of the constructor's "prototype" object
// into the object itself. Values set earlier win: with x = 1 here and x = 5 in the prototype, the
// copy writes 5 and the loop over saved puts 1 back.
as_object* as_object::create_proto(const as_value& ctor)
{
    as_object* proto = new as_object();
    // Made without a player, the prototype is on no heap list; this reference is what keeps it
    // alive.
    set_proto(proto);
    proto->m_this_ptr = m_this_ptr.get_ptr();

    if (as_object* f = ctor.to_object()) {
        as_value pv;
        as_object* p = nullptr;
        if (f->get_member(ut_stringi("prototype"), &pv))
            p = pv.to_object();
        if (p) {
            smart_ptr<as_object> hold(p);
            // Members set before the call survive the copy of the prototype's members.
            member_table saved(m_members);
            p->copy_to(this);
            for (auto it = saved.begin(); it != saved.end(); ++it) {
                ut_stringi name(*it->first.m_string);
                as_value current;
                get_member(name, &current);
                // When the copy brought in a property, the earlier plain value goes to its setter,
                // so the property stays in place.
                if (current.get_type() == as_value::PROPERTY && it->second.get_type() != as_value::PROPERTY)
                    current.set_property(it->second);
                else if (current != it->second)
                    set_member(name, it->second);
            }
            as_value pctor;
            // The new prototype takes over the constructor recorded on the source, so
            // is_instance_of also finds that one a level further up.
            if (p->get_ctor(&pctor))
                proto->set_ctor(pctor);
        }
    }
    set_ctor(ctor);
    return proto;
}

// Resolves a path step by step. "a.b.c" looks up a, then b in it, then c in that; "/a/b" starts
// from the root movie. An empty or null path gives this object, "a/" gives a, and a missing step
// gives null.
as_object* as_object::find_target(const char* path)
{
    // Iterative so a long path costs no stack; each step is one member lookup.
    as_object* obj = this;
    ut_stringi part;
    while (obj) {
        if (!path || !*path)
            return obj;
        if (*path == '/') {
            player* p = obj->get_player();
            root* r = p ? p->get_root() : nullptr;
            obj = r ? r->get_root_movie() : nullptr;
            path++;
            continue;
        }
        const char* sep = std::strchr(path, '/');
        if (!sep) {
            const char* dot = std::strchr(path, '.');
            // A dot followed by another dot is no separator, so ".." is looked up whole as a
            // member name.
            if (dot && dot[1] != '.')
                sep = dot;
        }
        if (!sep) {
            as_value v;
            part = path;
            if (!obj->get_member(part, &v))
                return nullptr;
            return v.to_object();
        }
        part = std::string(path, sep - path).c_str();
        as_value v;
        if (!obj->get_member(part, &v))
            return nullptr;
        obj = v.to_object();
        path = sep + 1;
    }
    return nullptr;
}

as_object* as_object::find_target(const as_value& v)
{
    if (v.is_string())
        return find_target(v.to_string());
    return v.to_object();
}

void as_object::clear_refs(gc_visited* visited, as_object* dying, const std::function<bool(as_object*)>& stop)
{
    if (!visited)
        return;
    gc_pending pending(1, this);
    while (!pending.empty()) {
        as_object* o = pending.back();
        pending.pop_back();
        // The starting object is never put to `stop`. The visited table ends cycles and, when the
        // caller passes it again, spares objects already walked.
        if (visited->find_index(o) >= 0 || (o != this && stop && stop(o)))
            continue;
        visited->add(o, true);
        o->clear_own_refs(dying, pending);
    }
}

void as_object::hand_over_refs(gc_held& out)
{
    auto take = [&](as_value& v) {
        if (as_object* o = v.to_object()) {
            // The counted pointer must be in `out` before the slot is emptied, or releasing the
            // last reference would destroy the object here.
            out.push_back(smart_ptr<as_object>(o));
            v.set_undefined();
        }
    };
    for (auto it = m_members.begin(); it != m_members.end(); ++it)
        take(it->second);
    take(m_ctor);
    if (m_proto)
        out.push_back(m_proto);
    m_proto = nullptr;
    if (m_watch)
        for (auto it = m_watch->begin(); it != m_watch->end(); ++it) {
            if (it->second.m_func)
                out.push_back(it->second.m_func);
            it->second.m_func = nullptr;
            take(it->second.m_user_data);
        }
}

// Each reference is either cut, when it leads to `dying`, or listed for the walk. `dying` is
// therefore not entered through a reference, and its own members stay as they are.
void as_object::clear_own_refs(as_object* dying, gc_pending& pending)
{
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        as_value& v = it->second;
        if (as_object* o = v.to_object()) {
            if (o == dying)
                v.set_undefined();
            else
                pending.push_back(o);
        } else if (v.get_type() == as_value::PROPERTY && v.get_property_target() == dying) {
            // Only the binding is cut; the property remains a member.
            v.set_property_target(nullptr);
        }
    }
    if (as_object* p = m_proto.get_ptr()) {
        if (p == dying)
            m_proto = nullptr;
        else
            pending.push_back(p);
    }
    if (as_object* c = m_ctor.to_object()) {
        if (c == dying)
            m_ctor.set_undefined();
        else
            pending.push_back(c);
    }
    if (m_watch)
        for (auto it = m_watch->begin(); it != m_watch->end(); ++it) {
            as_watch& w = it->second;
            if (w.m_func == dying)
                w.m_func = nullptr;
            else if (w.m_func)
                pending.push_back(w.m_func.get_ptr());
            if (as_object* u = w.m_user_data.to_object()) {
                if (u == dying)
                    w.m_user_data.set_undefined();
                else
                    pending.push_back(u);
            }
        }
}

void as_object::dump(ut_string& indent)
{
    // A cyclic prototype chain would print forever; stop at the lookup depth bound.
    static int s_depth = 0;
    if (s_depth >= MAX_PROTO_DEPTH)
        return;
    indent += "  ";
    // Points into indent, which the prototype's dump may grow, so it must not be used after that
    // call.
    const char* in = indent.c_str();
    std::printf("%s*** object 0x%p ***\n", in, (void*)this);
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        const char* name = it->first.m_string ? it->first.m_string->c_str() : "";
        const as_value& v = it->second;
        // Read through references, because copying a bound property would evaluate it.
        if (as_property* p = v.to_property()) {
            std::printf("%s%s: <as_property 0x%p, target 0x%p, getter 0x%p, setter 0x%p>\n", in, name, (void*)p,
                        (void*)v.get_property_target(), (void*)p->m_getter.get_ptr(), (void*)p->m_setter.get_ptr());
        } else if (as_object* o = v.to_object()) {
            const char* kind = o->is(6)   ? "as_s_function"
                               : o->is(7) ? "as_3_function"
                               : o->is(4) ? "as_c_function"
                                          : "as_object";
            std::printf("%s%s: <%s 0x%p>\n", in, name, kind, (void*)o);
        } else {
            std::printf("%s%s: %s\n", in, name, v.to_string());
        }
    }
    if (as_object* proto = get_proto()) {
        ++s_depth;
        proto->dump(indent);
        --s_depth;
    }
    // Takes off the two spaces added above, so the caller gets its indent back unchanged.
    indent.resize(indent.length() - 2);
}

void as_object::dump()
{
    ut_string indent;
    dump(indent);
}

} // namespace fplayer
