/*
 * Runs hand-assembled bytecode to check how functions are defined, called and constructed, how
 * built-in globals are found, and how arrays are built and sorted. Scripts are chained together
 * with A, run by a ScriptRig, and judged by the trace lines, the log and the environment they
 * leave. Arguments go on the stack last one first, followed by their count and then the function
 * name, or the object and method name. Several tests also require an empty stack at the end, which
 * exposes an operand that was left behind.
 */
#include "ScriptRig.h"
#include "fplayer/src/fplayer/as_array.h"
#include "fplayer/src/fplayer/as_function.h"

#include <gtest/gtest.h>

#include <cstdarg>

namespace {
namespace test_ScriptFunctionTest {

using namespace scripttest;

namespace {

typedef std::vector<std::string> Lines;

// trace(a.b) for an object variable a.
A& traceMember(A& a, const std::string& object, const std::string& member)
{
    // Fetches the variable with 0x1C, reads the member with 0x4E and traces it with 0x26, which
    // leaves the stack as it was. It adds no end, so the script can go on.
    return a.push({A::str(object)}).op(0x1C).push({A::str(member)}).op(0x4E).op(0x26);
}

// Turns a plain variadic call into the va_list that call_method_parsed takes. The result is kept
// in a local because va_end has to run before the return.
const char* parsed(as_environment* env, const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* r = call_method_parsed(env, nullptr, name, format, args);
    va_end(args);
    return r;
}

} // namespace

TEST(ScriptFunctions, ConventionalFunctionBindsParametersAndReturns)
{
    ScriptRig rig;
    // function add(a, b) { return a + b; } trace(add(2, 3)); trace(add(2));
    A body;
    // 0x47 adds the two values and 0x3E returns the sum.
    body.push({A::str("a")}).op(0x1C).push({A::str("b")}).op(0x1C).op(0x47).op(0x3E);
    A script;
    script.defineFunction("add", {"a", "b"}, body);
    script.callFunction("add", {A::i32(2), A::i32(3)}).op(0x26);
    // With b not passed the sum is 2 + undefined, which gives NaN.
    script.callFunction("add", {A::i32(2)}).op(0x26);
    // Calling an unknown name must still consume its argument and push undefined for the trace.
    script.callFunction("nothing", {A::i32(1)}).op(0x26).end();
    rig.run(script);
    EXPECT_EQ((Lines{"5", "NaN", "undefined"}), rig.traces());
    EXPECT_EQ(1, rig.log.count("'nothing' is not a function"));
    EXPECT_EQ(0, rig.env()->get_stack_size());
    // A call's local frame must be gone once it returns.
    EXPECT_EQ(0, rig.env()->local_frames().size());
}

// A count claiming millions of arguments passes only those pushed (it padded the stack to the count).
TEST(ScriptFunctions, ArgumentCountBeyondTheStackPassesOnlyWhatWasPushed)
{
    ScriptRig rig;
    A body;
    body.push({A::str("a")}).op(0x1C).push({A::str("b")}).op(0x1C).op(0x47).op(0x3E);
    A script;
    script.defineFunction("add", {"a", "b"}, body);
    // Only 7 and 8 lie under the claimed count of 16777237, so the two parameters get them and the
    // sum is 15.
    script.push({A::i32(7), A::i32(8), A::i32(16777237), A::str("add")}).op(0x3D).op(0x26).end();
    rig.run(script);
    EXPECT_EQ((Lines{"15"}), rig.traces());
    EXPECT_EQ(0, rig.env()->get_stack_size());
}

TEST(ScriptFunctions, DefinitionRunTwiceKeepsTheSameFunctionObject)
{
    ScriptRig rig;
    // One buffer is kept and run twice, because the test is about the same definition being
    // executed again, not about two equal definitions.
    action_buffer buf = ScriptRig::bufferOf(A().defineFunction("f", {}, A().trace(A::str("in"))).end());
    rig.run(buf);
    as_value first;
    ASSERT_TRUE(rig.movie()->get_member(ut_stringi("f"), &first));
    // Writes to the function object between the runs; the second definition must leave this very
    // object bound to f.
    first.to_object()->set_member(ut_stringi("mark"), as_value(1));
    rig.run(buf);
    as_value second;
    rig.movie()->get_member(ut_stringi("f"), &second);
    EXPECT_EQ(first.to_object(), second.to_object());
    EXPECT_TRUE(rig.traces().empty()); // the body was skipped, not run
}

TEST(ScriptFunctions, Function2PreloadsRegistersInFlagOrder)
{
    ScriptRig rig;
    // Registers 3, preload this (1) and _root (0x40); parameter p in register 3.
    A body;
    // Preloaded values take registers from 1 upwards in the order of the flag bits: this goes to 1
    // and _root to 2. The parameter names register 3 itself.
    body.push({A::reg(1)}).op(0x26).push({A::reg(2)}).op(0x26).push({A::reg(3)}).op(0x26);
    body.push({A::str("this")}).op(0x1C).op(0x26).push({A::str("arguments")}).op(0x1C).op(0x26);
    A script;
    // The bit 0x0008 suppresses the arguments variable, so g traces undefined for it, while h,
    // with no flags, sees "7,8". The variable this stays readable in g because preloading it does
    // not suppress it.
    script.defineFunction2("g", 3, 0x0041 | 0x0008, {{3, "p"}}, body).callFunction("g", {A::str("arg")}).op(0x17);
    script.defineFunction2("h", 0, 0, {{0, "q"}}, A().trace(A::str("q")).push({A::str("arguments")}).op(0x1C).op(0x26));
    script.callFunction("h", {A::i32(7), A::i32(8)}).op(0x17).end();
    rig.run(script);
    const std::string root = rig.movie()->to_string();
    EXPECT_EQ((Lines{root, root, "arg", root, "undefined", "q", "7,8"}), rig.traces());
    // The registers of a function belong to its call and must be released on return.
    EXPECT_EQ(0, rig.env()->local_registers().size());
}

TEST(ScriptFunctions, ObjectsMembersAndMethods)
{
    ScriptRig rig;
    A script;
    // o = {x: 1, y: 2}; o.f = function() { return this.x; }; trace(o.f()); trace(o.y);
    script.push({A::str("o"), A::str("x"), A::i32(1), A::str("y"), A::i32(2), A::i32(2)}).op(0x43).op(0x1D);
    script.push({A::str("o")}).op(0x1C).push({A::str("f")});
    // An empty name binds nothing and leaves the function on the stack, as the value that 0x4F
    // stores in o.f.
    script.defineFunction("", {}, A().push({A::str("this")}).op(0x1C).push({A::str("x")}).op(0x4E).op(0x3E));
    script.op(0x4F);
    script.push({A::i32(0), A::str("o")}).op(0x1C).push({A::str("f")}).op(0x52).op(0x26);
    traceMember(script, "o", "y");
    // o.missing() logs and yields undefined.
    script.push({A::i32(0), A::str("o")}).op(0x1C).push({A::str("missing")}).op(0x52).op(0x26);
    // delete o.x; trace(o.x); typeof o
    script.push({A::str("o")}).op(0x1C).push({A::str("x")}).op(0x3A).op(0x26);
    traceMember(script, "o", "x");
    script.push({A::str("o")}).op(0x1C).op(0x44).op(0x26).end();
    rig.run(script);
    EXPECT_EQ((Lines{"1", "2", "undefined", "true", "undefined", "object"}), rig.traces());
    EXPECT_EQ(1, rig.log.count("can't find method missing"));
    EXPECT_EQ(0, rig.env()->get_stack_size());
}

TEST(ScriptFunctions, NewRunsScriptConstructorsAndInstanceOf)
{
    ScriptRig rig;
    A script;
    // function P(v) { this.v = v; return 5; } p = new P(4); trace(p.v); trace(p instanceof P)
    script.defineFunction("P", {"v"},
                          A().push({A::str("this")}).op(0x1C).push({A::str("v"), A::str("v")}).op(0x1C).op(0x4F)
                              .push({A::i32(5)}).op(0x3E));
    // Member names ignore case: the instance must not be called "p".
    script.push({A::str("inst"), A::i32(4), A::i32(1), A::str("P")}).op(0x40).op(0x1D);
    traceMember(script, "inst", "v");
    script.push({A::str("inst")}).op(0x1C).push({A::str("P")}).op(0x1C).op(0x54).op(0x26);
    // Creating an unknown class gives undefined and one log entry; the script goes on and traces
    // it.
    script.push({A::i32(0), A::str("Nope")}).op(0x40).op(0x26).end();
    rig.run(script);
    EXPECT_EQ((Lines{"4", "true", "undefined"}), rig.traces());
    EXPECT_EQ(1, rig.log.count("unknown class 'Nope'"));
}

TEST(ScriptFunctions, HostCallsByValueNameAndFormat)
{
    ScriptRig rig;
    rig.run(A().defineFunction("f", {"a", "b"},
                               A().push({A::str("a")}).op(0x1C).push({A::str("b")}).op(0x1C).op(0x47).op(0x3E)).end());
    as_environment* env = rig.env();
    // The format supplies the arguments in call order: a is 3 and b is "x", so the sum is the text
    // "3x".
    EXPECT_STREQ("3x", parsed(env, "f", "%d, %s", 3, "x"));
    // An unknown conversion yields an empty text and one logged error.
    EXPECT_STREQ("", parsed(env, "f", "%q"));
    EXPECT_EQ(1, rig.log.count("invalid fmt '%q'"));
    // Host code lists arguments first to last, unlike the pushes in a script, so "o" is a and "k"
    // is b.
    const as_value args[] = {as_value("o"), as_value("k")};
    EXPECT_STREQ("ok", call_method(env, nullptr, "f", args, 2).c_str());
    EXPECT_EQ(0, env->get_stack_size());
    // The number 1 cannot be called; the result is undefined.
    EXPECT_TRUE(call_method(as_value(1), env, as_value(), 0, -1, "n").is_undefined());
}

TEST(ScriptFunctions, FunctionCallTakesThisAndArguments)
{
    ScriptRig rig;
    A script;
    script.defineFunction("f", {"a"}, A().push({A::str("this")}).op(0x1C).push({A::str("k")}).op(0x4E)
                                          .push({A::str("a")}).op(0x1C).op(0x47).op(0x3E));
    script.push({A::str("o"), A::str("k"), A::str("K"), A::i32(1)}).op(0x43).op(0x1D);
    // This is f.call(o, 1). The first argument becomes this and the rest move down by one, so a is
    // 1 and this.k + a gives "K1".
    script.push({A::i32(1), A::str("o")}).op(0x1C).push({A::i32(2), A::str("f")}).op(0x1C).push({A::str("call")})
        .op(0x52).op(0x26).end();
    rig.run(script);
    EXPECT_EQ((Lines{"K1"}), rig.traces());
}

TEST(ScriptFunctions, RecursionIsBoundedWithALoggedError)
{
    ScriptRig rig;
    // The body never drops the result of its inner call, so the stack check also proves that a
    // returning function's leftovers are cleared at every level.
    rig.run(A().defineFunction("r", {}, A().callFunction("r", {})).callFunction("r", {}).op(0x17).end());
    EXPECT_GE(rig.log.count("scripts nest deeper"), 1);
    EXPECT_EQ(0, rig.env()->get_stack_size());
}

TEST(ScriptGlobals, BuiltinsAreFoundButNotEnumerated)
{
    ScriptRig rig;
    as_value version;
    // The member is looked up in another case than the "$version" listed below and must still be
    // found.
    rig.p->get_global()->get_member(ut_stringi("$VERSION"), &version);
    EXPECT_STREQ("fplayer", version.to_string());
    // 0x46 leaves a null and then the member names on the stack. Nothing drops them, so the loop
    // below can read them from the bottom.
    rig.run(A().callFunction("getVersion", {}).op(0x26).push({A::str("_global")}).op(0x46).end());
    EXPECT_EQ((Lines{"LINUX"}), rig.traces());
    // for (k in _global): the null marker, then only members that are not built in.
    as_environment* env = rig.env();
    ASSERT_GE(env->get_stack_size(), 1);
    EXPECT_TRUE(env->bottom(0).is_null());
    for (int i = 1; i < env->get_stack_size(); i++)
        for (const char* builtin : {"trace", "Object", "Array", "ASSetPropFlags", "getVersion", "$version"})
            EXPECT_STRNE(builtin, env->bottom(i).to_string());
}

TEST(ScriptGlobals, AssetPropFlagsBySwfVersion)
{
    struct Case {
        uint8_t version;
        int expected; // flags of a member that had 1|2, after ASSetPropFlags(o, null, 4)
    };
    // Setting flag 4 on a member that has 3 replaces the flags in version 5, giving 4, and adds to
    // them in version 8, giving 3 | 4 = 7.
    for (const Case c : {Case{5, 4}, Case{8, 7}}) {
        authoring::SwfWriter::MovieHeader h;
        h.version = c.version;
        ScriptRig rig(tags::showFrame(), 1, h);
        as_object* o = new as_object(rig.p.get_ptr());
        rig.movie()->set_member(ut_stringi("o"), as_value(o));
        o->set_member(ut_stringi("a"), as_value(1));
        // The object has the single member a, so the first entry is the one under test.
        o->m_members.begin()->second.m_flags = 3;
        // The null in place of a name list applies the flags to all members.
        rig.run(A().push({A::i32(4), A::null(), A::str("o")}).op(0x1C).push({A::i32(3), A::str("ASSetPropFlags")})
                    .op(0x3D).op(0x17).end());
        EXPECT_EQ(c.expected, o->m_members.begin()->second.m_flags) << int(c.version);
    }
}

TEST(ScriptArray, ConstructorsElementsAndSort)
{
    struct Case {
        const char* name;
        A script;
        const char* traced;
    };
    // Pushes the elements in reverse so that the first ends up on top, then the count: {1, 2} is
    // pushed as 2, 1, 2. The 0x42 builds the array from them.
    auto arrayOf = [](std::vector<A::Item> items) {
        A a;
        std::vector<A::Item> pushed(items.rbegin(), items.rend());
        pushed.push_back(A::i32((int)items.size()));
        a.push(pushed).op(0x42);
        return a;
    };
    // Takes the script by value, so it extends a copy.
    auto traceLength = [](A a) { return a.push({A::str("length")}).op(0x4E).op(0x26).end(); };
    auto traceJoin = [](A a, std::vector<A::Item> args) {
        a.push({A::str("a")}).op(0x4C);
        (void)args;
        return a;
    };
    (void)traceJoin;
    std::vector<Case> cases;
    // A single argument that is a number, or text that reads as one, sets the length; "x" gives
    // length 0.
    cases.push_back({"new Array(3)", traceLength(A().push({A::i32(3), A::i32(1), A::str("Array")}).op(0x40)), "3"});
    cases.push_back({"new Array(\"3\")", traceLength(A().push({A::str("3"), A::i32(1), A::str("Array")}).op(0x40)), "3"});
    cases.push_back({"new Array(\"x\")", traceLength(A().push({A::str("x"), A::i32(1), A::str("Array")}).op(0x40)), "0"});
    cases.push_back({"literal", traceLength(arrayOf({A::i32(1), A::i32(2)})), "2"});
    for (Case& c : cases) {
        // A new rig for each case keeps the traces to the one line that is compared.
        ScriptRig rig;
        rig.run(c.script);
        ASSERT_EQ(1u, rig.traces().size()) << c.name;
        EXPECT_EQ(c.traced, rig.traces()[0]) << c.name;
    }
}

TEST(ScriptArray, SortOptionsAndComparator)
{
    ScriptRig rig;
    smart_ptr<as_array> a(new as_array(rig.p.get_ptr()));
    auto fill = [&](std::vector<as_value> v) {
        // The same array serves all the sorts, so the earlier elements have to go first.
        a->m_elements.resize(0);
        for (const as_value& x : v)
            a->push(x);
    };
    auto texts = [&]() {
        std::string out;
        for (int i = 0; i < a->size(); i++) {
            ut_string t;
            out += std::string(i ? " " : "") + a->m_elements[i].to_string(t).c_str();
        }
        return out;
    };
    fill({as_value(1), as_value(3), as_value(2)});
    a->sort(as_array::NUMERIC | as_array::DESCENDING);
    EXPECT_EQ("3 2 1", texts());
    fill({as_value("b"), as_value("A"), as_value("a")});
    a->sort(as_array::CASEINSENSITIVE);
    // "A" and "a" compare as equal here and keep the order in which they were put in.
    EXPECT_EQ("A a b", texts());
    // A comparator answering 2 never orders a pair; one answering by difference only orders when it is 1.
    rig.run(A().defineFunction("cmp", {"x", "y"}, A().push({A::str("x")}).op(0x1C).push({A::str("y")}).op(0x1C).op(0x0B).op(0x3E)).end());
    as_value cmp;
    rig.movie()->get_member(ut_stringi("cmp"), &cmp);
    fill({as_value(1), as_value(2), as_value(3)});
    a->sort(cmp, rig.env());
    EXPECT_EQ("1 2 3", texts());
    fill({as_value(3), as_value(2), as_value(1)});
    a->sort(cmp, rig.env());
    EXPECT_EQ("1 2 3", texts());
    // An index above the limit is refused and leaves the size at 3, so a huge index cannot make
    // the array grow.
    EXPECT_FALSE(a->set_member(as_array::MAX_INDEX + 1, as_value(1)));
    EXPECT_EQ(3, a->size());
}

TEST(ScriptFunctions, SortComparatorMayGrowTheStackItWasPassedOn)
{
    ScriptRig rig;
    // a = [1, 3, 2]; a.sort(function(x, y) { [0, ..., 39]; return x > y; }); trace(a[0]) ...
    A cmp;
    // Every comparison pushes 40 numbers on the stack that also holds the arguments of sort. If
    // the stack's storage moves, a reference to the comparator kept across calls would dangle.
    for (int i = 0; i < 40; i++)
        cmp.push({A::i32(i)});
    // Packs the 40 numbers into an array and drops it, so the comparator's result is all that
    // remains. 0x67 tests x > y.
    cmp.push({A::i32(40)}).op(0x42).op(0x17);
    cmp.push({A::str("x")}).op(0x1C).push({A::str("y")}).op(0x1C).op(0x67).op(0x3E);
    A script;
    script.push({A::str("a"), A::i32(2), A::i32(3), A::i32(1), A::i32(3)}).op(0x42).op(0x1D);
    // The unnamed function stays on the stack and becomes the one argument of the sort call that
    // follows.
    script.defineFunction("", {"x", "y"}, cmp);
    script.push({A::i32(1), A::str("a")}).op(0x1C).push({A::str("sort")}).op(0x52).op(0x17);
    for (int i = 0; i < 3; i++)
        script.push({A::str("a")}).op(0x1C).push({A::i32(i)}).op(0x4E).op(0x26);
    rig.run(script.end());
    EXPECT_EQ((Lines{"1", "2", "3"}), rig.traces());
}

}  // namespace test_ScriptFunctionTest
}  // namespace
