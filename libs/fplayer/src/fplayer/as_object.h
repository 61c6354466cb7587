#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/fplayer/as_value.h"

#include <functional>
#include <vector>

namespace fplayer {

struct fn_call;
typedef void (*as_c_function_ptr)(const fn_call& fn);

class as_environment;
class as_function;
struct event_id;
class player;
class as_object;

// The collector walks references from this work list rather than by recursion, so that chains
// of any length cannot exhaust the stack.
typedef std::vector<as_object*> gc_pending;
typedef hash<as_object*, bool, fixed_size_hash<as_object*>> gc_visited;
typedef std::vector<smart_ptr<as_object>> gc_held;

// Base of every script object: named members (case-insensitive interned keys), a prototype,
// a constructor value and optional watches.
class as_object : public ref_counted {
public:
    struct as_watch {
        smart_ptr<as_object> m_func; // counted and marked, so a watched object keeps its watcher
        as_value m_user_data;
    };

    // A prototype chain longer than this is treated as ending there, so a cycle cannot loop.
    static constexpr int MAX_PROTO_DEPTH = 256;

    // With a player the new object is entered on the player's heap, which holds it until collected.
    explicit as_object(player* p = nullptr);
    ~as_object() override;

    virtual bool is(int class_id) const { return class_id == 0; }
    virtual const char* to_string() { return "[object Object]"; }
    virtual double to_number();
    virtual bool to_bool() { return true; }
    virtual const char* _typeof() { return "object"; }
    virtual bool set_member(const ut_stringi& name, const as_value& value);
    virtual bool get_member(const ut_stringi& name, as_value* out);
    // Numeric keys: plain objects keep them as their decimal text.
    virtual bool set_member(int index, const as_value& value);
    virtual bool get_member(int index, as_value* out);
    // Calls the member named after the event with the event's arguments; false when there is none.
    virtual bool on_event(const event_id& ev);
    virtual as_object* get_proto() const { return m_proto.get_ptr(); }
    virtual bool watch(const ut_string& name, as_function* fn, const as_value& user_data);
    virtual bool unwatch(const ut_string& name);
    // Cuts every reference to `dying` held by what is reachable from here. Objects `stop` answers
    // true for are neither cut nor walked through.
    void clear_refs(gc_visited* visited, as_object* dying, const std::function<bool(as_object*)>& stop = {});
    virtual void copy_to(as_object* dst);
    virtual void dump(ut_string& indent);
    virtual void dump();
    virtual void notify_set_member(const ut_stringi&, const as_value&) {}
    // The collector's marking: stamps everything reachable from here with the current pass.
    void this_alive();
    // Moves every object this one holds into `out`, leaving the slots empty; the collector frees
    // what only a dead object held this way, one at a time rather than destructor within destructor.
    virtual void hand_over_refs(gc_held& out);
    // Pushes the names of the enumerable members (for..in).
    virtual void enumerate(as_environment* env);
    // The native constructor this object's class answers instanceof for; null for Object.
    virtual as_c_function_ptr native_class() const { return nullptr; }
    // Objects with a script environment of their own (clips) return it.
    virtual as_environment* get_environment() { return nullptr; }
    // Called once per frame for objects in the root's timer listener list.
    virtual void advance(float) {}

    player* get_player() const { return m_player.get_ptr(); }

    void builtin_member(const ut_stringi& name, const as_value& value);
    void set_proto(as_object* proto) { m_proto = proto; }
    bool get_ctor(as_value* out) const;
    void set_ctor(const as_value& v) { m_ctor = v; }
    bool has_own_member(const ut_string& name) const;
    bool has_watch(const ut_string& name) const;
    bool is_instance_of(const as_function* ctor) const;
    as_object* create_proto(const as_value& ctor);
    as_object* find_target(const char* path);
    as_object* find_target(const as_value& v);

    // Pushes the event's arguments (first on top), calls method with this object as this, drops them.
    void call_event_handler(const as_value& method, as_environment* env, const event_id& ev, const char* name);

    // No inline room: a first member makes a table of eight slots, more than a room would hold,
    // and most display objects never get a member of their own.
    typedef hash<stringi_pointer, as_value, string_pointer_hash_functor, 0> member_table;
    member_table m_members;
    as_value m_ctor;
    hash<ut_stringi, as_watch, stringi_hash_functor>* m_watch = nullptr;
    weak_ptr<as_object> m_this_ptr;
    weak_ptr<player> m_player;
    smart_ptr<as_object> m_proto;
    int32_t m_alive_stamp = 0;

protected:
    // One step of each walk: the references this object holds go on the work list; in
    // clear_own_refs those to `dying` are cut instead. Both name the same references.
    virtual void mark_refs(gc_pending& pending);
    virtual void clear_own_refs(as_object* dying, gc_pending& pending);

private:
    // The value to store: what the watch function returns, or `value` without a watch.
    as_value call_watch(const ut_string& key, const as_value& value);
};

} // namespace fplayer
