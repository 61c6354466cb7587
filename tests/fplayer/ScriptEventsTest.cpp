/*
 * Exercises watches on object members, the delivery of events to handler members and clip actions,
 * instance checks, the timer opcode and clip duplication. Native callbacks append one line per
 * call to the shared g_calls, so a test can compare calls, arguments and order in one go; a test
 * must clear it before the calls it wants to count. Tests that run bytecode compare the rig's
 * trace lines instead. For clip actions, putLE, clipActionCode and clipActions assemble the raw
 * bytes of a place tag, and ClipActionRig wraps them in a movie with one clip named "kid".
 */
#include "ScriptRig.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/as_global.h"
#include "fplayer/src/fplayer/as_number.h"
#include "fplayer/src/base/ut_misc.h"

#include <gtest/gtest.h>

namespace {
namespace test_ScriptEventsTest {

using namespace scripttest;

namespace {

typedef std::vector<std::string> Lines;

Lines g_calls;

std::string text(const as_value& v)
{
    // The returned std::string copies the characters before this local buffer is destroyed.
    ut_string out;
    return v.to_string(out).c_str();
}

// Records "this-is-set|arg0|arg1|..." and returns a value nobody should store.
void record(const fn_call& fn)
{
    // The first field shows whether the call had an object: a watch on x going from 1 to 2 with
    // user data "u" gives "this|x|1|2|u", and a handler without arguments gives just "this".
    std::string line = fn.this_ptr ? "this" : "none";
    for (int i = 0; i < fn.nargs; i++)
        line += "|" + text(fn.arg(i));
    g_calls.push_back(line);
    // The result slot may be null. When it is set, the marker text lets a test tell a stored
    // callback result from the value that was assigned.
    if (fn.result)
        *fn.result = as_value("from-watch");
}

// Drops the watch on "x" from inside its own callback. It uses this_ptr unchecked, so it must be
// called on an object.
void unwatch_self(const fn_call& fn)
{
    record(fn);
    fn.this_ptr->unwatch(ut_string("x"));
}

as_value native(player* p, as_c_function_ptr f)
{
    return as_value((as_object*)new as_c_function(p, f));
}

std::string member(as_object* o, const char* name)
{
    // "<absent>" keeps a member that does not exist apart from one that holds undefined, which
    // would read "undefined".
    as_value v;
    return o->get_member(ut_stringi(name), &v) ? text(v) : "<absent>";
}

} // namespace

// The watch is set on "X" and fires for "x", so names match without regard to case. The store to y
// must add no line.
TEST(ScriptWatch, WatchGetsNameOldNewAndUserDataAndItsResultIsStored)
{
    ScriptRig rig;
    g_calls.clear();
    smart_ptr<as_object> o(new as_object(rig.p.get_ptr()));
    o->set_member(ut_stringi("x"), as_value(1.0));
    // The value made by native ends with this statement; the function lives on through the
    // reference that the watch takes.
    ASSERT_TRUE(o->watch(ut_string("X"), native(rig.p.get_ptr(), record).to_function(), as_value("u")));
    o->set_member(ut_stringi("x"), as_value(2.0));
    o->set_member(ut_stringi("y"), as_value(3.0)); // not watched
    EXPECT_EQ(g_calls, Lines({"this|x|1|2|u"}));
    EXPECT_EQ(member(o.get_ptr(), "x"), "from-watch");

    // A watch on a member not yet present sees undefined as the old value.
    g_calls.clear();
    o->watch(ut_string("z"), native(rig.p.get_ptr(), record).to_function(), as_value());
    o->set_member(ut_stringi("z"), as_value("new"));
    EXPECT_EQ(g_calls, Lines({"this|z|undefined|new|undefined"}));
    EXPECT_EQ(member(o.get_ptr(), "z"), "from-watch");
}

// Storing 5 runs the callback, which removes the watch. Storing 6 then finds no watch, so the
// plain value stays and g_calls still has one line.
TEST(ScriptWatch, WatchThatUnwatchesItselfStillStoresAndRunsOnce)
{
    ScriptRig rig;
    g_calls.clear();
    smart_ptr<as_object> o(new as_object(rig.p.get_ptr()));
    // Only this table holds the watch function: unwatching must not free it mid-call.
    o->watch(ut_string("x"), static_cast<as_function*>(new as_c_function(nullptr, unwatch_self)), as_value());
    o->set_member(ut_stringi("x"), as_value(5.0));
    o->set_member(ut_stringi("x"), as_value(6.0));
    EXPECT_EQ(g_calls, Lines({"this|x|undefined|5|undefined"}));
    EXPECT_EQ(member(o.get_ptr(), "x"), "6");
}

TEST(ScriptWatch, WatchFunctionIsHeldAndMarked)
{
    ScriptRig rig;
    smart_ptr<as_object> o(new as_object(nullptr));
    smart_ptr<as_function> f(new as_c_function(nullptr, record));
    smart_ptr<as_object> data(new as_object(nullptr));
    o->watch(ut_string("x"), f.get_ptr(), as_value(data.get_ptr()));
    // One reference is the smart pointer's and one the watch's; unwatch must give back exactly its
    // own, which leaves 1.
    EXPECT_EQ(f->get_ref_count(), 2);
    o->unwatch(ut_string("x"));
    EXPECT_EQ(f->get_ref_count(), 1);

    // The collector's mark reaches the watch function and its user data through the watcher.
    smart_ptr<as_object> w(new as_object(rig.p.get_ptr()));
    smart_ptr<as_function> g(new as_c_function(rig.p.get_ptr(), record));
    smart_ptr<as_object> d(new as_object(rig.p.get_ptr()));
    w->watch(ut_string("x"), g.get_ptr(), as_value(d.get_ptr()));
    // Only w is marked here; g and d can get the same stamp only by way of w's watch.
    w->this_alive();
    EXPECT_EQ(g->m_alive_stamp, w->m_alive_stamp);
    EXPECT_EQ(d->m_alive_stamp, w->m_alive_stamp);
}

TEST(ScriptEvents, OnEventCallsTheHandlerMemberWithItsArgumentsInOrder)
{
    ScriptRig rig;
    g_calls.clear();
    smart_ptr<as_object> o(new as_object(rig.p.get_ptr()));
    // There is no handler member yet, so the event reports that nothing handled it.
    EXPECT_FALSE(o->on_event(event_id(event_id::LOAD)));
    o->set_member(ut_stringi("onLoadError"), native(rig.p.get_ptr(), record));
    array<as_value> args;
    args.push_back(as_value("clip"));
    args.push_back(as_value("404"));
    event_id ev(23);
    // The event keeps a pointer to the array, so args has to outlive the on_event call.
    ev.m_arguments = &args;
    EXPECT_TRUE(o->on_event(ev));
    EXPECT_EQ(g_calls, Lines({"this|clip|404"}));
    EXPECT_FALSE(o->on_event(event_id(0))); // a code without a handler name
}

TEST(ScriptEvents, ClipsGetEnterFrameEachAdvanceAndUnloadOnRemoval)
{
    // A clip placed at depth 1 from a one-frame sprite; the root has two frames.
    const tags::Bytes sprite = tags::cat({tags::showFrame(), tags::end()});
    tags::Place at;
    at.hasCharacter = true;
    at.character = 1;
    at.depth = 1;
    at.name = "kid";
    ScriptRig rig(tags::cat({tags::defineSprite(1, 1, sprite), tags::place(at), tags::showFrame()}));
    // This advance runs before the handlers are attached, and g_calls is cleared after it, so just
    // the two later advances are counted.
    rig.r->advance(1.0f);
    g_calls.clear();
    // The cast is unchecked and relies on "kid" being the sprite placed above.
    sprite_instance* kid = static_cast<sprite_instance*>(rig.movie()->find_target("kid"));
    ASSERT_NE(kid, nullptr);
    kid->set_member(ut_stringi("onEnterFrame"), native(rig.p.get_ptr(), record));
    kid->set_member(ut_stringi("onUnload"), native(rig.p.get_ptr(), record));
    rig.r->advance(1.0f);
    rig.r->advance(1.0f);
    EXPECT_EQ(g_calls, Lines({"this", "this"}));
    g_calls.clear();
    // Removing depth 1 runs onUnload within the call itself; no further advance is needed.
    rig.movie()->remove_display_object(1, -1);
    EXPECT_EQ(g_calls, Lines({"this"}));
}

// A primitive counts as an instance of Object and of its own class, while undefined and null are
// instances of nothing. The unrelated constructor and a null constructor must be refused for each
// row.
TEST(ScriptValues, IsInstanceOfByKindAndPrototypeChain)
{
    ScriptRig rig;
    player* p = rig.p.get_ptr();
    smart_ptr<as_function> object_ctor(new as_c_function(p, as_global_object_ctor));
    smart_ptr<as_function> number_ctor(new as_c_function(p, as_global_number_ctor));
    smart_ptr<as_function> string_ctor(new as_c_function(p, as_global_string_ctor));
    smart_ptr<as_function> boolean_ctor(new as_c_function(p, as_global_boolean_ctor));
    smart_ptr<as_function> other(new as_c_function(p, record));

    struct Case {
        as_value value;
        bool object, number, string, boolean;
    };
    const Case cases[] = {
        {as_value(1.5), true, true, false, false},
        {as_value("s"), true, false, true, false},
        {as_value(true), true, false, false, true},
        {as_value(), false, false, false, false},
        {as_value((as_object*)nullptr), false, false, false, false},
        {as_value(new as_object(p)), true, false, false, false}, // no constructor: made by Object
    };
    for (const Case& c : cases) {
        // Adds the row's value to a failure message, since the rows share the same checks.
        SCOPED_TRACE(text(c.value));
        EXPECT_EQ(c.value.is_instance_of(object_ctor.get_ptr()), c.object);
        EXPECT_EQ(c.value.is_instance_of(number_ctor.get_ptr()), c.number);
        EXPECT_EQ(c.value.is_instance_of(string_ctor.get_ptr()), c.string);
        EXPECT_EQ(c.value.is_instance_of(boolean_ctor.get_ptr()), c.boolean);
        EXPECT_FALSE(c.value.is_instance_of(other.get_ptr()));
        EXPECT_FALSE(c.value.is_instance_of(nullptr));
    }

    // An object whose prototype was built by a native constructor counts as its instance.
    smart_ptr<as_object> base(new as_object(p));
    base->set_ctor(as_value(other.get_ptr()));
    smart_ptr<as_object> derived(new as_object(p));
    derived->set_ctor(as_value(number_ctor.get_ptr()));
    derived->set_proto(base.get_ptr());
    // The first match comes from the constructor of the prototype, the second from the object's
    // own constructor, so the check has to look at both.
    EXPECT_TRUE(derived->is_instance_of(other.get_ptr()));
    EXPECT_TRUE(derived->is_instance_of(number_ctor.get_ptr()));
    EXPECT_FALSE(derived->is_instance_of(object_ctor.get_ptr())); // it has a constructor of its own
}

namespace {

// Appends the low n bytes of v, lowest first, for n up to 4. The flag 1 << 17 in four bytes is 00
// 00 02 00; in two bytes it is 00 00, so the high bits are lost.
void putLE(tags::Bytes& b, uint32_t v, int n)
{
    for (int i = 0; i < n; i++)
        b.push_back((uint8_t)(v >> (8 * i)));
}

// Clip actions of a place tag: one record per (flags, key, code); flags are 16 bits before version 6.
tags::Bytes clipActionCode(int version, const std::vector<std::pair<uint32_t, tags::Bytes>>& records,
                           int lengthSkew = 0)
{
    const int width = version >= 6 ? 4 : 2;
    tags::Bytes b;
    // The list opens with two reserved bytes and a field for the combined flags of the records,
    // both left zero here.
    putLE(b, 0, 2);
    putLE(b, 0, width);
    for (const auto& r : records) {
        const tags::Bytes& code = r.second;
        // A key press record carries one more byte, the key code, before its code. Use this bit
        // from version 6 on: with 16-bit flags it would be cut off while the key byte was still
        // written.
        const bool key = r.first & (1u << 17);
        putLE(b, r.first, width);
        // The length counts the key byte: 8 bytes of code with a key are declared as 9. A
        // lengthSkew of 3 declares 3 bytes more than are written, to make a malformed record.
        putLE(b, (uint32_t)(code.size() + (key ? 1 : 0) + lengthSkew), 4);
        if (key)
            b.push_back(13);
        b.insert(b.end(), code.begin(), code.end());
    }
    // A flags field of zero ends the list.
    putLE(b, 0, width);
    return b;
}

// Records whose code traces a text.
tags::Bytes clipActions(int version, const std::vector<std::pair<uint32_t, std::string>>& records, int lengthSkew = 0)
{
    // Each text becomes a push, a trace (0x26) and an end (0x00), so a handler that runs shows up
    // as its text in the rig's traces.
    std::vector<std::pair<uint32_t, tags::Bytes>> code;
    for (const auto& r : records)
        code.push_back({r.first, A().push({A::str(r.second)}).op(0x26).op(0x00).bytes()});
    return clipActionCode(version, code, lengthSkew);
}

// A movie of one frame that places a one-frame sprite as "kid" with the given clip actions. Both
// helpers are static because they run to build the base class's arguments, before this object
// exists.
struct ClipActionRig : ScriptRig {
    ClipActionRig(int version, const tags::Bytes& actions) : ScriptRig(movieOf(actions), 1, headerOf(version)) {}
    static authoring::SwfWriter::MovieHeader headerOf(int version)
    {
        authoring::SwfWriter::MovieHeader h;
        h.version = (uint8_t)version;
        return h;
    }
    static tags::Bytes movieOf(const tags::Bytes& actions)
    {
        tags::Place at;
        at.hasCharacter = true;
        at.character = 1;
        at.name = "kid";
        at.clipActions = actions;
        return tags::cat({tags::defineSprite(1, 1, tags::cat({tags::showFrame(), tags::end()})), tags::place(at),
                          tags::showFrame()});
    }
    // Looks the clip up afresh on each call, so it gives null once the clip is gone, which the
    // removal tests rely on.
    sprite_instance* kid() { return static_cast<sprite_instance*>(movie()->find_target("kid")); }
};

} // namespace

TEST(ClipActions, HandlersBecomeMembersAndRunOnTheirEvents)
{
    for (int version : {5, 6}) {
        SCOPED_TRACE(version);
        // Construct (bit 18) needs 32-bit flags; version 5 sees only the low 16 bits.
        const uint32_t construct = version >= 6 ? (1u << 18) : 0;
        // One record can serve several events: bits 0 (load) and 18 share "ev", and bits 10 and 11
        // (press and release) share "button".
        ClipActionRig rig(version, clipActions(version, {{1u | construct, "ev"}, {(1u << 1), "enter"},
                                                         {(1u << 10) | (1u << 11), "button"}}));
        // Construct runs at placement, before the first advance; load on the first advance.
        EXPECT_EQ(rig.traces(), construct ? Lines({"ev"}) : Lines());
        rig.r->advance(1.0f);
        rig.r->advance(1.0f);
        // Version 6 traces "ev" for construct, "ev" for load on the first advance and "enter" on
        // the second. Version 5 has no construct and so starts with the load.
        EXPECT_EQ(rig.traces(), construct ? Lines({"ev", "ev", "enter"}) : Lines({"ev", "enter"}));
        ASSERT_NE(rig.kid(), nullptr);
        // Press and release share one buffer but are separate functions.
        as_value press, release;
        ASSERT_TRUE(rig.kid()->get_member(ut_stringi("onPress"), &press));
        ASSERT_TRUE(rig.kid()->get_member(ut_stringi("onRelease"), &release));
        EXPECT_NE(press.to_object(), release.to_object());
        EXPECT_TRUE(rig.kid()->on_event(event_id(2)));
        EXPECT_EQ(rig.traces().back(), "button");
    }
}

TEST(ClipActions, AClipThatUnloadsItselfWhileConstructedIsGone)
{
    // The code is this.unloadMovie(): the argument count 0, the object fetched by 0x1C, the method
    // name, the call 0x52, and 0x17 to drop the result.
    const tags::Bytes unload =
        A().push({A::i32(0), A::str("this")}).op(0x1C).push({A::str("unloadMovie")}).op(0x52).op(0x17).end().bytes();
    // Bit 18 runs the code while the clip is being placed, so the clip must be gone without an
    // advance.
    ClipActionRig rig(6, clipActionCode(6, {{1u << 18, unload}}));
    EXPECT_EQ(nullptr, rig.kid());
}

// onClipEvent(unload) { this.removeMovieClip(); trace("unload"); }
TEST(ClipActions, AClipThatRemovesItselfWhileUnloadingIsUnloadedOnce)
{
    // The trace stands after the removal, so one "unload" line shows both that the handler runs to
    // its end and that the nested removal does not start it again.
    const tags::Bytes remove = A().push({A::i32(0), A::str("this")})
                                   .op(0x1C)
                                   .push({A::str("removeMovieClip")})
                                   .op(0x52)
                                   .op(0x17)
                                   .push({A::str("unload")})
                                   .op(0x26)
                                   .end()
                                   .bytes();
    ClipActionRig rig(6, clipActionCode(6, {{1u << 2, remove}}));
    rig.r->advance(1.0f);
    character* kid = rig.kid();
    ASSERT_NE(nullptr, kid);
    // This removal starts the unload handler, which asks for the same clip to be removed while
    // this call is still at work.
    rig.movie()->remove_display_object(kid);
    EXPECT_EQ(Lines({"unload"}), rig.traces());
    EXPECT_EQ(nullptr, rig.kid());
    // Neither of the two removals may leave an entry behind in the display list.
    EXPECT_EQ(0, rig.movie()->get_display_list().size());
}

TEST(ClipActions, KeyPressKeepsItsKeyCodeAndBadLengthsStopTheList)
{
    ClipActionRig rig(6, clipActions(6, {{1u << 17, "key"}}));
    as_value key;
    EXPECT_TRUE(rig.kid()->get_member(ut_stringi("onKeyPress"), &key));

    // Each length is 3 bytes too long, so the first record already reaches into the second. Not
    // even its handler may become a member.
    ClipActionRig bad(6, clipActions(6, {{1u << 1, "enter"}, {1u << 0, "load"}}, 3));
    ASSERT_NE(bad.kid(), nullptr);
    // The null value pointer asks only whether the member exists.
    EXPECT_FALSE(bad.kid()->get_member(ut_stringi("onEnterFrame"), nullptr));
    // Matches only the fixed start of the message, so the lengths printed after it do not matter.
    bool logged = false;
    for (const std::string& l : testkit::PlayerLog::lines())
        logged = logged || l.find("swf_event::read(), event_length = ") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(ScriptTime, GetTimeCountsFromThePlayersStart)
{
    ScriptRig rig;
    // A start ten minutes back: the reading is at least that, whatever the machine's load.
    rig.p->set_start_time(ut_timer::get_ticks() - 600000);
    A a;
    // 0x34 pushes the milliseconds since the start and 0x26 traces them.
    a.op(0x34).op(0x26);
    rig.run(a);
    ASSERT_EQ(rig.traces().size(), 1u);
    const double ms = std::stod(rig.traces()[0]);
    EXPECT_GE(ms, 600000);
    // The upper bound leaves a minute for a slow machine; a reading of 600012 passes.
    EXPECT_LT(ms, 600000 + 60000);
}

TEST(ScriptClips, CloneSpriteCopiesTheNamedClipAndDropsItsOperands)
{
    ClipActionRig rig(6, tags::Bytes());
    rig.r->advance(1.0f);
    A a;
    // duplicateMovieClip("kid", "copy", 5); then the same with a source that names nothing.
    a.push({A::str("kid"), A::str("copy"), A::i32(5)}).op(0x24);
    // A missing source makes no clip but must still take its three operands, or the stack check at
    // the end would find them.
    a.push({A::str("nothing"), A::str("ghost"), A::i32(6)}).op(0x24);
    rig.run(a);
    as_object* copy = rig.movie()->find_target("copy");
    ASSERT_NE(copy, nullptr);
    // The depth is used as given, without an offset.
    EXPECT_EQ(static_cast<character*>(copy)->m_depth, 5);
    EXPECT_EQ(rig.movie()->find_target("ghost"), nullptr);
    EXPECT_EQ(rig.env()->get_stack_size(), 0);
}

}  // namespace test_ScriptEventsTest
}  // namespace
