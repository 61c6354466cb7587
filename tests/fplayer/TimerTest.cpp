#include "ScriptCalls.h"
#include "fplayer/src/fplayer/as_global.h"

#include <gtest/gtest.h>

namespace {
namespace test_TimerTest {

using namespace scripttest;

namespace {

typedef std::vector<std::string> Lines;

// Advances the root by 0.04 s per frame and returns the frames (1-based) on which the script traced.
std::vector<int> firingFrames(ScriptRig& rig, int frames)
{
    std::vector<int> fired;
    size_t seen = rig.traces().size();
    for (int f = 1; f <= frames; f++) {
        rig.r->advance(0.04f);
        const size_t now = rig.traces().size();
        if (now > seen)
            fired.push_back(f);
        seen = now;
    }
    return fired;
}

// id = setInterval(function () { trace("tick"); }, <interval>);
A intervalScript(const A::Item& interval)
{
    A s;
    s.push({A::str("id"), interval}).defineFunction("", {}, A().trace(A::str("tick")));
    s.push({A::i32(2), A::str("setInterval")}).op(0x3D).op(0x1D).end();
    return s;
}

} // namespace

TEST(Timer, IntervalsBecomeWholeFramesAndFireAtMostOncePerFrame)
{
    const struct {
        const char* what;
        A::Item interval;
        std::vector<int> frames;
    } cases[] = {
        {"100 ms", A::i32(100), {3, 6, 9}},
        {"0 ms", A::i32(0), {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"not a number", A::str("soon"), {}},
    };
    for (const auto& c : cases) {
        ScriptRig rig;
        rig.run(intervalScript(c.interval));
        EXPECT_EQ(c.frames, firingFrames(rig, 9)) << c.what;
    }
}

TEST(Timer, MethodFormCallsTheMemberWithTheExtraArguments)
{
    ScriptRig rig;
    // o = new Object(); o.tick = function (a, b) { trace(a); trace(b); trace(this.tag); }; o.tag = "T";
    // id = setInterval(o, "tick", 0, 1, 2); then a second frame clears it from inside the callback.
    A body;
    getVar(body, "a").op(0x26);
    getVar(body, "b").op(0x26);
    getVar(body, "this").push({A::str("tag")}).op(0x4E).op(0x26);
    getVar(body, "id").push({A::i32(1), A::str("clearInterval")}).op(0x3D).op(0x17);
    A s;
    newObject(s, "o");
    setMethod(s, "o", "tick", {"a", "b"}, body);
    getVar(s, "o").push({A::str("tag"), A::str("T")}).op(0x4F);
    s.push({A::str("id"), A::i32(2), A::i32(1), A::i32(0), A::str("tick")});
    getVar(s, "o").push({A::i32(5), A::str("setInterval")}).op(0x3D).op(0x1D);
    s.end();
    rig.run(s);
    EXPECT_EQ(std::vector<int>{1}, firingFrames(rig, 4));
    EXPECT_EQ((Lines{"1", "2", "T"}), rig.traces());
}

TEST(Timer, UnusableCallsReturnNullAndCreateNothing)
{
    ScriptRig rig;
    // trace(setInterval(f)); trace(setInterval("f", "tick", 10)); clearInterval(); clearInterval(3);
    A s;
    s.defineFunction("f", {}, A().trace(A::str("tick")));
    getVar(s, "f").push({A::i32(1), A::str("setInterval")}).op(0x3D).op(0x26);
    s.push({A::i32(10), A::str("tick"), A::str("f"), A::i32(3), A::str("setInterval")}).op(0x3D).op(0x26);
    s.push({A::i32(0), A::str("clearInterval")}).op(0x3D).op(0x17);
    s.push({A::i32(3), A::i32(1), A::str("clearInterval")}).op(0x3D).op(0x17).end();
    rig.run(s);
    firingFrames(rig, 3);
    EXPECT_EQ((Lines{"null", "null"}), rig.traces());
}

TEST(Timer, TimerSurvivesTheCollectorWhileListed)
{
    ScriptRig rig;
    rig.run(intervalScript(A::i32(0)));
    // Drop the id: only the root's list, which holds it weakly, still knows the timer.
    rig.movie()->set_member(ut_stringi("id"), as_value());
    // The root's first frame also runs the collector.
    EXPECT_EQ((std::vector<int>{1, 2}), firingFrames(rig, 2));
}

TEST(Timer, WithoutARootATimerIsNotRegistered)
{
    testkit::PlayerLog log;
    smart_ptr<player> p(new player(nullptr));
    as_environment env(p.get_ptr());
    env.push(as_value(0));
    as_value global(p->get_global()), f;
    global.get_member("trace", &f);
    env.push(f);
    as_value id;
    as_global_setinterval(fn_call(&id, nullptr, as_value(), &env, 2, env.get_top_index()));
    ASSERT_TRUE(id.to_object() != nullptr);
    EXPECT_TRUE(id.to_object()->is(37));
}

}  // namespace test_TimerTest
}  // namespace
