#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/base/ut_queue.h"
#include "fplayer/src/fplayer/as_object.h"

namespace fplayer {

class as_environment;
struct event_id;
struct fn_call;

// Objects to notify or advance, held weakly: a dead or removed entry stays as an empty slot
// that a later add refills, so the array never shrinks.
class listener {
public:
    void add(as_object* obj);
    // Empties every entry of obj; a null obj only empties the dead ones.
    void remove(as_object* obj);
    // The live entry at position atoi(name) among the live ones; null when there is none.
    as_object* operator[](const ut_stringi& name) const;
    int size() const;
    // Pushes the positions 0 .. size() - 1 as numbers.
    void enumerate(as_environment* env) const;
    // The collector's marking of every live entry.
    void alive();
    // Calls the member `name` of every live entry with the arguments of fn.
    void notify(const ut_string& name, const fn_call& fn);
    // Sends the event to every live entry through its on_event.
    void notify(const event_id& ev);
    void advance(float delta);

private:
    // The live objects, in slot order, each held for the walk that follows.
    array<smart_ptr<as_object>> live_copy() const;
    void empty_dead() const;

    mutable array<weak_ptr<as_object>> m_entries;
};

// The "_listeners" object of a broadcaster: answers "length" and numeric names from its list.
class as_listener : public as_object {
public:
    // Handlers that broadcast again on every message would keep the queue busy forever; past
    // this many queued messages in one broadcast the rest are dropped.
    static constexpr int MAX_QUEUED_MESSAGES = 10000;

    explicit as_listener(player* p);
    ~as_listener() override;

    bool is(int class_id) const override { return class_id == 30 || as_object::is(class_id); }
    bool get_member(const ut_stringi& name, as_value* out) override;
    using as_object::get_member;
    void enumerate(as_environment* env) override { m_listeners.enumerate(env); }
    // Argument 0 is the message name; a broadcast arriving during another one is queued.
    void broadcast(const fn_call& fn);

    listener m_listeners;

private:
    void deliver(as_environment* env, const as_value* args, int count);

    bool m_busy = false;
    ut_queue<array<as_value>> m_queue;
};

void as_broadcaster_initialize(const fn_call& fn);
void as_broadcast_addlistener(const fn_call& fn);
void as_broadcast_removelistener(const fn_call& fn);
void as_broadcast_sendmessage(const fn_call& fn);

// The global "AsBroadcaster" object.
as_object* broadcaster_init(player* p);

} // namespace fplayer
