/*
 * Exercises the listener list and the broadcasting that AsBroadcaster.initialize adds to a script
 * object. Some tests use the list directly, one runs a script built as bytecode, and others use
 * Broadcast, which drives the same methods from C++ with native handlers. Those handlers write to
 * the shared calls() log, which each new Broadcast clears. Handlers that broadcast or change the
 * list during a delivery reach the fixture through g_broadcast, so a test sets that before it
 * sends a message and nulls it at the end.
 */
#include "ScriptCalls.h"
#include "fplayer/src/fplayer/listener.h"

#include <gtest/gtest.h>

namespace {
namespace test_ListenerTest {

using namespace scripttest;

namespace {

typedef std::vector<std::string> Lines;

// Native handlers record "<listener name>(<args>)" here.
std::vector<std::string>& calls()
{
    static std::vector<std::string> s_calls;
    return s_calls;
}

std::string nameOf(as_object* obj)
{
    as_value v;
    // The qualified name calls as_object's own version even if the object's class overrides
    // get_member.
    obj->as_object::get_member(ut_stringi("name"), &v);
    return text(v);
}

void record(const fn_call& fn)
{
    // Builds lines such as "a(first)" or "a(x,y)", with a comma before every argument but the
    // first.
    std::string line = nameOf(fn.this_ptr) + "(";
    for (int i = 0; i < fn.nargs; i++)
        line += (i ? "," : "") + text(fn.arg(i));
    calls().push_back(line + ")");
}

// Member order matters: source is created from the rig's player, so rig must come first, and it is
// then destroyed last.
struct Broadcast {
    ScriptRig rig;
    smart_ptr<as_object> source{new as_object(rig.p.get_ptr())};
    // Strong references. The list under test holds its listeners weakly, so without these each one
    // would die when listener() returns.
    std::vector<smart_ptr<as_object>> listeners;

    Broadcast()
    {
        calls().clear();
        as_value init;
        as_value(rig.p->get_global()).get_member("AsBroadcaster", &init);
        callMember(rig.env(), init, "initialize", {as_value(source.get_ptr())});
    }
    as_object* listener(const std::string& name, as_c_function_ptr handler, const char* message = "onMsg")
    {
        smart_ptr<as_object> l(new as_object(rig.p.get_ptr()));
        l->set_member(ut_stringi("name"), as_value(name.c_str()));
        l->set_member(ut_stringi(message), as_value((as_object*)new as_c_function(rig.p.get_ptr(), handler)));
        listeners.push_back(l);
        call("addListener", {as_value(l.get_ptr())});
        return l.get_ptr();
    }
    as_value call(const char* method, std::vector<as_value> args)
    {
        return callMember(rig.env(), as_value(source.get_ptr()), method, args);
    }
    as_value list(const char* member)
    {
        as_value l, v;
        source->get_member(ut_stringi("_listeners"), &l);
        l.get_member(member, &v);
        return v;
    }
};

// Handlers are plain function pointers and cannot carry state, so they find the running test's
// fixture here.
Broadcast* g_broadcast = nullptr;

void rebroadcast(const fn_call& fn)
{
    record(fn);
    // Only "first" triggers another broadcast; the "again" round passes through the same handler
    // and ends there.
    if (text(fn.arg(0)) == "first")
        g_broadcast->call("broadcastMessage", {as_value("onMsg"), as_value("again")});
}

void echo(const fn_call&)
{
    calls().push_back("echo");
    g_broadcast->call("broadcastMessage", {as_value("onMsg")});
}

void removeOther(const fn_call& fn)
{
    record(fn);
    // Expects the test to have added a second listener. Removing it from the list leaves the
    // strong reference in the vector, so the object stays alive.
    g_broadcast->call("removeListener", {as_value(g_broadcast->listeners[1].get_ptr())});
    g_broadcast->listener("late", record);
}

} // namespace

TEST(Listener, RemovedSlotsStayAndTheLastEmptyOneIsRefilled)
{
    ScriptRig rig;
    smart_ptr<as_object> x(new as_object), y(new as_object), z(new as_object), w(new as_object);
    as_listener list(nullptr);
    listener& l = list.m_listeners;
    l.add(x.get_ptr());
    l.add(y.get_ptr());
    l.add(z.get_ptr());
    l.add(y.get_ptr());
    l.add(nullptr);
    // Five calls but three entries: the second y and the null are ignored.
    EXPECT_EQ(3, l.size());
    l.remove(x.get_ptr());
    l.remove(z.get_ptr());
    // Slots are now empty, y, empty, and w goes into the last empty one, not the first.
    l.add(w.get_ptr());
    // Slots are now: empty, y, w.
    as_value v;
    // Member names compare without case, so "LENGTH" finds the length. It counts the live entries,
    // not the three slots.
    list.get_member(ut_stringi("LENGTH"), &v);
    EXPECT_EQ(2, v.to_number());
    const struct {
        const char* name;
        as_object* expected;
    } cases[] = {{"0", y.get_ptr()}, {"1", w.get_ptr()}, {"x", y.get_ptr()}, {"5", nullptr}, {"-1", nullptr}};
    // Indexes skip empty slots, so "0" is y. A name that is not a number acts as 0, and an index
    // out of range still succeeds, with a null object.
    for (const auto& c : cases) {
        as_value m;
        EXPECT_TRUE(list.get_member(ut_stringi(c.name), &m)) << c.name;
        EXPECT_TRUE(m.get_type() == as_value::OBJECT) << c.name;
        EXPECT_EQ(c.expected, m.to_object()) << c.name;
    }
    list.enumerate(rig.env());
    EXPECT_EQ(2, rig.env()->get_stack_size());
    // One index is pushed per live entry, so the top of the stack holds the last one, 1.
    EXPECT_EQ(1, rig.env()->top(0).to_number());
    rig.env()->drop(2);
}

TEST(Listener, DeadObjectsAreSkippedAndTheirSlotsReused)
{
    smart_ptr<as_object> a(new as_object), b(new as_object);
    listener l;
    l.add(a.get_ptr());
    l.add(b.get_ptr());
    a = nullptr; // the list holds it weakly: it dies here
    EXPECT_EQ(1, l.size());
    smart_ptr<as_object> c(new as_object);
    l.add(c.get_ptr());
    // The new object takes the dead one's slot, so it comes before b although it was added later.
    EXPECT_EQ(c.get_ptr(), l[ut_stringi("0")]);
    EXPECT_EQ(b.get_ptr(), l[ut_stringi("1")]);
    // Removing null must have no effect on the entries, even though empty slots can exist.
    l.remove(nullptr);
    EXPECT_EQ(2, l.size());
}

TEST(Listener, ScriptedBroadcastCallsHandlersWithTheArgumentsAfterTheName)
{
    ScriptRig rig;
    // b = new Object(); AsBroadcaster.initialize(b); l = new Object();
    // l.onPing = function (x, y) { trace(x + y); trace(this.tag); }; l.tag = "L";
    // b.addListener(l); b.addListener(l); b.broadcastMessage("onPing", 1, 2); trace(b._listeners.length);
    A body;
    getVar(getVar(body, "x"), "y").op(0x47).op(0x26);
    getVar(body, "this").push({A::str("tag")}).op(0x4E).op(0x26);
    A s;
    newObject(s, "b");
    getVar(s, "b");
    getVar(s.push({A::i32(1)}), "AsBroadcaster").push({A::str("initialize")}).op(0x52).op(0x17);
    newObject(s, "l");
    setMethod(s, "l", "onPing", {"x", "y"}, body);
    getVar(s, "l").push({A::str("tag"), A::str("L")}).op(0x4F);
    for (int i = 0; i < 2; i++)
        callMethod(getVar(s, "l"), "b", "addListener", 1).op(0x17);
    // Arguments are pushed last first, so the message name ends up on top as the first argument,
    // followed by 1 and 2.
    callMethod(s.push({A::i32(2), A::i32(1), A::str("onPing")}), "b", "broadcastMessage", 3).op(0x17);
    getVar(s, "b").push({A::str("_listeners")}).op(0x4E).push({A::str("length")}).op(0x4E).op(0x26);
    // Any call without a usable argument does nothing.
    callMethod(s, "b", "broadcastMessage", 0).op(0x17);
    callMethod(s, "b", "addListener", 0).op(0x17);
    getVar(s.push({A::i32(1), A::i32(2)}), "AsBroadcaster").push({A::str("initialize")}).op(0x52).op(0x17);
    s.end();
    rig.run(s);
    // The 3 is 1 + 2, "L" shows that "this" is the listener, and the 1 shows that adding it twice
    // left a single entry, which was called once.
    EXPECT_EQ((Lines{"3", "L", "1"}), rig.traces());
    EXPECT_EQ(0, rig.env()->get_stack_size());
}

TEST(Listener, BroadcastFromAHandlerIsDeliveredAfterTheRunningOne)
{
    Broadcast b;
    g_broadcast = &b;
    b.listener("a", rebroadcast);
    b.listener("c", record);
    b.call("broadcastMessage", {as_value("onMsg"), as_value("first")});
    // The inner message waits until c has received the first one, so all listeners see the
    // messages in the same order.
    EXPECT_EQ((Lines{"a(first)", "c(first)", "a(again)", "c(again)"}), calls());
    EXPECT_EQ(0, b.rig.env()->get_stack_size());
    g_broadcast = nullptr;
}

TEST(Listener, ChangesDuringABroadcastAffectOnlyLaterOnes)
{
    Broadcast b;
    g_broadcast = &b;
    b.listener("a", removeOther);
    b.listener("c", record);
    b.call("broadcastMessage", {as_value("onMsg")});
    // The removed c is still called and the added "late" is not: the running broadcast works with
    // the listeners it started with.
    EXPECT_EQ((Lines{"a()", "c()"}), calls());
    calls().clear();
    // Swaps the handler that edits the list for a plain one, so that the next broadcast only shows
    // the result of the first.
    b.listeners[0]->set_member(ut_stringi("onMsg"), as_value((as_object*)new as_c_function(nullptr, record)));
    b.call("broadcastMessage", {as_value("onMsg"), as_value(7)});
    EXPECT_EQ((Lines{"a(7)", "late(7)"}), calls());
    EXPECT_EQ(2, b.list("length").to_number());
    g_broadcast = nullptr;
}

TEST(Listener, HandlerThatAlwaysBroadcastsAgainIsCutOff)
{
    Broadcast b;
    g_broadcast = &b;
    b.listener("a", echo);
    b.call("broadcastMessage", {as_value("onMsg")});
    // The first delivery plus one for each message the queue accepts; without the limit this
    // handler would never finish.
    EXPECT_EQ(size_t(1 + as_listener::MAX_QUEUED_MESSAGES), calls().size());
    // The cut-off is logged once, not for each message dropped.
    EXPECT_EQ(1, b.rig.log.count("more than"));
    // The list works normally afterwards.
    calls().clear();
    b.listeners[0]->set_member(ut_stringi("onMsg"), as_value((as_object*)new as_c_function(nullptr, record)));
    b.call("broadcastMessage", {as_value("onMsg")});
    EXPECT_EQ((Lines{"a()"}), calls());
    g_broadcast = nullptr;
}

TEST(Listener, ListenersWithoutTheHandlerOrNotAListAreSkipped)
{
    Broadcast b;
    b.listener("a", record, "onOther");
    b.call("broadcastMessage", {as_value("onMsg")});
    EXPECT_TRUE(calls().empty());
    // A "_listeners" that is not a listener list makes the methods do nothing.
    b.source->set_member(ut_stringi("_listeners"), as_value(new as_object(b.rig.p.get_ptr())));
    // The listener does handle "onOther", so silence here is due to the replaced list and not to a
    // missing handler.
    b.call("broadcastMessage", {as_value("onOther")});
    EXPECT_TRUE(calls().empty());
}

namespace {

// A character that has key-press actions, as a button with key codes would.
class key_character : public character {
public:
    key_character(player* p, character* parent) : character(p, parent, 9, 3) {}
    // This answer is what gets the character entered among the key listeners when it is placed.
    bool has_keypress_event() override { return true; }
};

} // namespace

TEST(Listener, DisplayListEntersKeyPressCharactersInTheRootsKeyListeners)
{
    ScriptRig rig;
    display_list& list = rig.movie()->get_display_list();
    smart_ptr<character> keyed(new key_character(rig.p.get_ptr(), rig.movie()));
    list.add_display_object(keyed.get_ptr(), 5, false, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(1, rig.r->get_keypress_listener().size());
    EXPECT_EQ(keyed.get_ptr(), rig.r->get_keypress_listener()[ut_stringi("0")]);
    list.remove_display_object(5, -1);
    // The local smart pointer keeps the character alive, so the empty list shows that it was taken
    // out on removal and did not merely die.
    EXPECT_EQ(0, rig.r->get_keypress_listener().size());
}

}  // namespace test_ListenerTest
}  // namespace
