// The methods every object answers (addProperty, hasOwnProperty, watch, unwatch, registerClass)
// and the class a registered symbol's clips are constructed with.
#include "ScriptCalls.h"

#include <gtest/gtest.h>

namespace {
namespace test_ObjectMethodsTest {

using namespace scripttest;

namespace {
typedef std::vector<std::string> Lines;
} // namespace

TEST(ObjectMethods, AddPropertyRoutesReadsAndWritesThroughTheAccessors)
{
    ScriptRig rig;
    A s;
    newObject(s, "o");
    // o.addProperty("x", function() { return this.k; }, function(v) { trace("set " + v); this.k = v * 2; })
    s.defineFunction("", {"v"}, A().push({A::str("set "), A::str("v")}).op(0x1C).op(0x47).op(0x26)
                                    .push({A::str("this")}).op(0x1C).push({A::str("k"), A::str("v")}).op(0x1C)
                                    .push({A::i32(2)}).op(0x0C).op(0x4F));
    s.defineFunction("", {}, A().push({A::str("this")}).op(0x1C).push({A::str("k")}).op(0x4E).op(0x3E));
    s.push({A::str("x")});
    callMethod(s, "o", "addProperty", 3).op(0x26);
    // o.x = 5; trace(o.x); trace(o.hasOwnProperty("k"));
    getVar(s, "o").push({A::str("x"), A::i32(5)}).op(0x4F);
    traceMember(s, "o", "x");
    // Two arguments are not enough.
    s.push({A::str("y"), A::str("y")});
    callMethod(s, "o", "addProperty", 2).op(0x26);
    rig.run(s.end());
    EXPECT_EQ((Lines{"true", "set 5", "10", "false"}), rig.traces());
}

TEST(ObjectMethods, HasOwnPropertySeesOnlyTheObjectsOwnMembers)
{
    ScriptRig rig;
    A make;
    newObject(make, "o");
    getVar(make, "o").push({A::str("own"), A::i32(1)}).op(0x4F);
    rig.run(make.end());
    // The prototype's member is read through the object but is not its own.
    smart_ptr<as_object> proto(new as_object(rig.p.get_ptr()));
    proto->set_member(ut_stringi("inherited"), as_value(1.0));
    rig.env()->get_variable(ut_string("o"), array<with_stack_entry>()).to_object()->set_proto(proto.get_ptr());
    A s;
    traceMember(s, "o", "inherited");
    for (const char* name : {"own", "OWN", "inherited", "watch", "missing"}) {
        s.push({A::str(name)});
        callMethod(s, "o", "hasOwnProperty", 1).op(0x26);
    }
    // Any other argument count is false.
    s.push({A::str("own"), A::str("own")});
    callMethod(s, "o", "hasOwnProperty", 2).op(0x26);
    rig.run(s.end());
    EXPECT_EQ((Lines{"1", "true", "true", "false", "false", "false", "false"}), rig.traces());
}

TEST(ObjectMethods, BuiltInMethodsAnswerBeforeOwnMembers)
{
    ScriptRig rig;
    A s;
    newObject(s, "o");
    getVar(s, "o").push({A::str("watch"), A::i32(5)}).op(0x4F);
    getVar(s, "o").push({A::str("watch")}).op(0x4E).op(0x44).op(0x26);
    rig.run(s.end());
    EXPECT_EQ(Lines{"function"}, rig.traces());
}

TEST(ObjectMethods, WatchGetsNameOldNewAndUserDataAndItsResultIsStored)
{
    ScriptRig rig;
    A s;
    newObject(s, "o");
    getVar(s, "o").push({A::str("x"), A::i32(1)}).op(0x4F);
    // o.watch("x", function(n, a, b, u) { var big = [0..39]; trace(n + a + b + u); return 99; }, "u")
    A body;
    for (int i = 0; i < 40; i++)
        body.push({A::i32(i)});
    body.push({A::i32(40)}).op(0x42).op(0x17); // an array literal grows (and moves) the stack
    body.push({A::str("n")}).op(0x1C).push({A::str("a")}).op(0x1C).op(0x47);
    body.push({A::str("b")}).op(0x1C).op(0x47).push({A::str("u")}).op(0x1C).op(0x47).op(0x26);
    body.push({A::i32(99)}).op(0x3E);
    s.push({A::str("u")});
    s.defineFunction("", {"n", "a", "b", "u"}, body);
    s.push({A::str("x")});
    callMethod(s, "o", "watch", 3).op(0x26);
    getVar(s, "o").push({A::str("x"), A::str("two")}).op(0x4F);
    traceMember(s, "o", "x");
    // unwatch: true once, then false; the next assignment calls nothing.
    s.push({A::str("x")});
    callMethod(s, "o", "unwatch", 1).op(0x26);
    s.push({A::str("x")});
    callMethod(s, "o", "unwatch", 1).op(0x26);
    getVar(s, "o").push({A::str("x"), A::i32(3)}).op(0x4F);
    traceMember(s, "o", "x");
    // A watch without a function is refused.
    s.push({A::i32(1), A::str("x")});
    callMethod(s, "o", "watch", 2).op(0x26);
    rig.run(s.end());
    // The watch function's result (99) is what the member stores.
    EXPECT_EQ((Lines{"true", "x1twou", "99", "true", "false", "3", "false"}), rig.traces());
}

TEST(ObjectMethods, ThisOutsideAFunctionIsTheTargetClip)
{
    ScriptRig rig;
    A s;
    s.push({A::str("this")}).op(0x1C).op(0x44).op(0x26);
    s.push({A::str("this")}).op(0x1C).push({A::str("_target")}).op(0x4E).op(0x26);
    rig.run(s.end());
    EXPECT_EQ((Lines{"movieclip", "/"}), rig.traces());
}

TEST(ObjectMethods, RegisteredClassConstructsTheSymbolsClips)
{
    // Sprite 1 exported as "sym"; the root's script registers class C for it and attaches two clips.
    const tags::Bytes body = tags::cat({tags::defineSprite(1, 1, tags::showFrame()),
                                        tags::exportAssets({{1, "sym"}}), tags::showFrame()});
    ScriptRig rig(body);
    A s;
    // function C() { trace("made " + this._name); } C.prototype.hi = function() { return "hi " + this._name; }
    s.defineFunction("C", {}, A().push({A::str("made "), A::str("this")}).op(0x1C).push({A::str("_name")})
                                  .op(0x4E).op(0x47).op(0x26));
    getVar(s, "C").push({A::str("prototype")}).op(0x4E).push({A::str("hi")});
    s.defineFunction("", {}, A().push({A::str("hi "), A::str("this")}).op(0x1C).push({A::str("_name")})
                                 .op(0x4E).op(0x47).op(0x3E));
    s.op(0x4F);
    s.push({A::str("C")}).op(0x1C).push({A::str("sym")});
    callMethod(s, "Object", "registerClass", 2).op(0x26);
    s.push({A::i32(1), A::str("a"), A::str("sym")});
    callMethod(s, "this", "attachMovie", 3).op(0x17);
    s.push({A::i32(0)});
    callMethod(s, "a", "hi", 0).op(0x26);
    getVar(s, "a").push({A::str("C")}).op(0x1C).op(0x54).op(0x26);
    // An unknown export name is refused and logged; a constructor that is no function is refused.
    s.push({A::str("C")}).op(0x1C).push({A::str("none")});
    callMethod(s, "Object", "registerClass", 2).op(0x26);
    s.push({A::i32(1), A::str("sym")});
    callMethod(s, "Object", "registerClass", 2).op(0x26);
    rig.run(s.end());
    EXPECT_EQ((Lines{"true", "made a", "hi a", "true", "false", "false"}), rig.traces());
    EXPECT_EQ(1, rig.log.count("can't find exported resource 'none'"));
}

TEST(ObjectMethods, ARegisteredClassThatIsGoneLeavesClipsPlain)
{
    const tags::Bytes body = tags::cat({tags::defineSprite(1, 1, tags::showFrame()),
                                        tags::exportAssets({{1, "sym"}}), tags::showFrame()});
    ScriptRig rig(body);
    character_def* def = rig.movie()->find_exported_resource(ut_string("sym"));
    ASSERT_NE(nullptr, def);
    {
        smart_ptr<as_function> ctor(new as_c_function(nullptr, [](const fn_call&) { FAIL() << "called"; }));
        def->set_registered_class_constructor(as_value((as_object*)ctor.get_ptr()));
    }
    // A number clears a binding as well.
    def->set_registered_class_constructor(as_value(1.0));
    rig.run(A().push({A::i32(1), A::str("a"), A::str("sym"), A::i32(3), A::str("this")}).op(0x1C)
                .push({A::str("attachMovie")}).op(0x52).op(0x17).end());
    EXPECT_NE(nullptr, rig.movie()->find_target("a"));
}

TEST(ObjectMethods, UnknownClassesAreAskedOfAPluginAndLogged)
{
    ScriptRig rig;
    rig.run(A().push({A::str("v"), A::i32(7), A::i32(1), A::str("NoSuchClass")}).op(0x40).op(0x1D)
                .push({A::str("v")}).op(0x1C).op(0x44).op(0x26).end());
    EXPECT_EQ(Lines{"undefined"}, rig.traces());
    EXPECT_EQ(1, rig.log.count("can't create object with unknown class 'NoSuchClass'"));
    EXPECT_TRUE(get_shared_libs().get(ut_string("NoSuchClass"), nullptr));
    clear_shared_libs();
    EXPECT_FALSE(get_shared_libs().get(ut_string("NoSuchClass"), nullptr));
}

TEST(ObjectMethods, AccessorValueOnTheStackIsReadOnlyWhenUsed)
{
    ScriptRig rig;
    A s;
    newObject(s, "o");
    // o.addProperty("p", function() { trace("get"); [0, ..., 39]; return 7; }, null)
    A getter;
    getter.push({A::str("get")}).op(0x26);
    for (int i = 0; i < 40; i++)
        getter.push({A::i32(i)});
    getter.push({A::i32(40)}).op(0x42).op(0x17).push({A::i32(7)}).op(0x3E);
    s.push({A::str("p")}).op(0x1C); // undefined setter
    s.defineFunction("", {}, getter);
    s.push({A::str("p")});
    callMethod(s, "o", "addProperty", 3).op(0x17);
    // o.p stays on the stack while the stack grows past its room; then it is traced.
    getVar(s, "o").push({A::str("p")}).op(0x4E);
    for (int i = 0; i < 40; i++)
        s.push({A::i32(i)});
    for (int i = 0; i < 40; i++)
        s.op(0x17);
    s.op(0x26);
    rig.run(s.end());
    EXPECT_EQ((Lines{"get", "7"}), rig.traces());
}

}  // namespace test_ObjectMethodsTest
}  // namespace
