// The results scripts see from operators, conversions, exceptions and the opcode table.
#include "ScriptRig.h"
#include "fplayer/src/fplayer/as_array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
namespace test_ScriptResultsTest {

using namespace fplayer;
using scripttest::A;
using scripttest::ScriptRig;
namespace tags = authoring::swftags;

namespace {

// What a script traced, in order. Comparing whole lists makes an extra or missing trace fail a
// test as surely as a wrong one.
typedef std::vector<std::string> Lines;

// One operand: a pushed item, or the value of a variable the prelude defines.
struct Operand {
    // Stays undefined and is not pushed when variable is set; pushOperand looks at variable first.
    A::Item item;
    // Null means the operand is the literal item. A bare string such as "five" in a case table
    // therefore names a prelude variable, while A::str("5") is the text itself.
    const char* variable = nullptr;
    Operand(const A::Item& i) : item(i) {}
    Operand(const char* name) : item(A::undef()), variable(name) {}
};

// Leaves one value on the stack either way, so the operator that follows finds its operands in the
// same places for literals and variables.
void pushOperand(A& a, const Operand& o)
{
    // 0x1C is GetVariable: it replaces the pushed name with the variable's value, which is how an
    // object gets onto the stack as an operand.
    if (o.variable)
        a.push({A::str(o.variable)}).op(0x1C);
    else
        a.push({o.item});
}

// name = new Object(); name[method] = function () { return value; }
void defineObjectWith(A& a, const char* name, const char* method, const A::Item& value)
{
    // NewObject (0x40) takes the class name and an argument count of 0, then leaves the object
    // above the variable name that was pushed first. SetVariable (0x1D) uses up both.
    a.push({A::str(name), A::i32(0), A::str("Object")}).op(0x40).op(0x1D);
    // Leaves the object and the method name on the stack, waiting for the function as the third
    // operand of SetMember.
    a.push({A::str(name)}).op(0x1C).push({A::str(method)});
    // The unnamed function stays on the stack as a value, and SetMember (0x4F) then takes
    // function, method name and object, leaving the stack as it was before the helper. Its body
    // pushes the value and returns it with 0x3E.
    a.defineFunction("", {}, A().push({value}).op(0x3E)).op(0x4F);
}

// `five` answers valueOf with 5, `ab` answers toString with "ab".
A prelude()
{
    // Left without end(), because the caller appends its operands and operator to the same script.
    A a;
    defineObjectWith(a, "five", "valueOf", A::i32(5));
    defineObjectWith(a, "ab", "toString", A::str("ab"));
    return a;
}

// One operator applied as "y op x": y is pushed first and x ends up on top. So "valueOf object -
// number" with five and 1 gives 5 - 1 = 4, not -4. The result is compared in its traced text form.
struct BinaryCase {
    const char* name;
    Operand y, x;
    uint8_t op;
    const char* traced;
};

} // namespace

TEST(ScriptResults, BinaryOperatorsByOperandTypes)
{
    const double inf = INFINITY;
    // The codes are 0x49 for ==, 0x66 for ===, 0x47 for +, 0x0B for -, 0x48 for <, 0x67 for >,
    // 0x60 to 0x62 for and, or and xor, and 0x63 and 0x64 for the shifts. Bit operands wrap modulo
    // 2^32 into a signed 32-bit value: 4294967297 becomes 1, 2^31 becomes -2147483648, and
    // -4294967304 becomes -8, which shifted right by 1 gives -4. A shift count of 4294967297 wraps
    // to 1, so 1 becomes 2.
    const std::vector<BinaryCase> cases = {
        {"number == text", A::i32(1), A::str("1"), 0x49, "true"},
        {"text == number", A::str("1"), A::i32(1), 0x49, "true"},
        {"true == 1", A::boolean(true), A::i32(1), 0x49, "true"},
        {"true == 2", A::boolean(true), A::i32(2), 0x49, "false"},
        {"false == '0'", A::boolean(false), A::str("0"), 0x49, "true"},
        {"undefined == null", A::undef(), A::null(), 0x49, "true"},
        {"null == 0", A::null(), A::i32(0), 0x49, "false"},
        {"undefined == 0", A::undef(), A::i32(0), 0x49, "false"},
        {"NaN == NaN", A::f64(NAN), A::f64(NAN), 0x49, "false"},
        {"valueOf object == number", "five", A::i32(5), 0x49, "true"},
        {"number == valueOf object", A::i32(5), "five", 0x49, "true"},
        {"valueOf object == text", "five", A::str("5"), 0x49, "true"},
        {"toString object == text", "ab", A::str("ab"), 0x49, "true"},
        {"object == itself", "five", "five", 0x49, "true"},
        {"object == other object", "five", "ab", 0x49, "false"},
        {"1 === '1'", A::i32(1), A::str("1"), 0x66, "false"},
        {"1 === 1", A::i32(1), A::f64(1.0), 0x66, "true"},
        {"undefined === null", A::undef(), A::null(), 0x66, "false"},
        {"null === null", A::null(), A::null(), 0x66, "true"},
        {"undefined === undefined", A::undef(), A::undef(), 0x66, "true"},
        {"text === text", A::str("a"), A::str("a"), 0x66, "true"},
        {"true === 1", A::boolean(true), A::i32(1), 0x66, "false"},
        {"object === itself", "five", "five", 0x66, "true"},
        {"object === its value", "five", A::i32(5), 0x66, "false"},
        {"valueOf object + number", "five", A::i32(1), 0x47, "6"},
        {"toString object + number", "ab", A::i32(1), 0x47, "ab1"},
        {"number + toString object", A::i32(1), "ab", 0x47, "1ab"},
        {"text + valueOf object", A::str("a"), "five", 0x47, "a5"},
        {"valueOf object - number", "five", A::i32(1), 0x0B, "4"},
        {"valueOf object < number", "five", A::i32(6), 0x48, "true"},
        {"numeric text < number", A::str("3"), A::i32(5), 0x48, "true"},
        {"text < text by bytes", A::str("10"), A::str("9"), 0x48, "true"},
        {"text < number, NaN", A::str("a"), A::i32(1), 0x48, "false"},
        {"valueOf object > number", "five", A::i32(4), 0x67, "true"},
        {"text > text by bytes", A::str("10"), A::str("9"), 0x67, "false"},
        {"or wraps above 2^32", A::f64(4294967297.0), A::i32(0), 0x61, "1"},
        {"and of -1 and 2^32-1", A::i32(-1), A::f64(4294967295.0), 0x60, "-1"},
        {"xor wraps 2^31", A::f64(2147483648.0), A::i32(0), 0x62, "-2147483648"},
        {"or wraps 1e20", A::f64(1e20), A::i32(0), 0x61, "1661992960"},
        {"or of infinity", A::f64(inf), A::i32(0), 0x61, "0"},
        {"shift count wraps", A::i32(1), A::f64(4294967297.0), 0x63, "2"},
        {"rshift of a wrapped negative", A::f64(-4294967304.0), A::i32(1), 0x64, "-4"},
    };
    for (const BinaryCase& c : cases) {
        // A new rig for each case keeps variables, traces and stack contents of one case out of
        // the next.
        ScriptRig rig;
        A a = prelude();
        pushOperand(a, c.y);
        pushOperand(a, c.x);
        // Trace (0x26) takes the operator's single result, so a correct operator leaves nothing
        // behind.
        a.op(c.op).op(0x26).end();
        rig.run(a);
        EXPECT_EQ((Lines{c.traced}), rig.traces()) << c.name;
        // Catches an operator that takes too few operands or leaves an extra result even though
        // its traced value is right.
        EXPECT_EQ(0, rig.env()->get_stack_size()) << c.name;
    }
}

TEST(ScriptResults, NumbersPrintInfinity)
{
    ScriptRig rig;
    // Divide (0x0D) takes the divisor from the top, so these are 1 / 0 and -1 / 0. The sign of the
    // dividend decides the sign of the infinity.
    rig.run(A().push({A::i32(1), A::i32(0)}).op(0x0D).op(0x26).push({A::i32(-1), A::i32(0)}).op(0x0D).op(0x26).end());
    EXPECT_EQ((Lines{"Infinity", "-Infinity"}), rig.traces());
}

namespace {

// a.method(args...) traced; the array is built from `elements` by InitArray.
A traceArrayCall(const std::vector<A::Item>& elements, const char* method, const std::vector<A::Item>& args)
{
    // CallMethod wants, from the top down, the method name, the object, the argument count and the
    // arguments. The script is built from the bottom of that layout up, so the arguments come
    // first and the array is made on top of them.
    A a;
    // Pushed last to first, so that the first argument lies directly under the count. With args
    // {4, "x"} the stack reads "x", 4, 2 from the bottom up.
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        a.push({*it});
    a.push({A::i32((int32_t)args.size())});
    // The same reversal for InitArray, which takes element 0 from the top: digits are pushed as 3,
    // 2, 1 and then the count 3, giving [1, 2, 3].
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        a.push({*it});
    // InitArray (0x42) uses up the count and the elements and leaves the array where CallMethod
    // expects its object.
    a.push({A::i32((int32_t)elements.size())}).op(0x42);
    // CallMethod (0x52) replaces the name, array, count and arguments with the return value, and
    // Trace converts that to text. This is why the reverse and concat cases, which return arrays,
    // are also seen as comma-separated lists.
    a.push({A::str(method)}).op(0x52).op(0x26).end();
    return a;
}

} // namespace

TEST(ScriptResults, ArrayMethodsConvertAndReturn)
{
    const std::vector<A::Item> digits = {A::i32(1), A::i32(2), A::i32(3)};
    struct Case {
        const char* name;
        A script;
        const char* traced;
    } cases[] = {
        {"join converts numbers", traceArrayCall(digits, "join", {}), "1,2,3"},
        {"join with a separator", traceArrayCall(digits, "join", {A::str("-")}), "1-2-3"},
        {"join converts every type", traceArrayCall({A::boolean(true), A::null(), A::str("s")}, "join", {}),
         "true,null,s"},
        {"reverse returns the array", traceArrayCall(digits, "reverse", {}), "3,2,1"},
        {"concat appends plain values", traceArrayCall(digits, "concat", {A::i32(4), A::str("x")}), "1,2,3,4,x"},
        {"toString converts numbers", traceArrayCall(digits, "toString", {}), "1,2,3"},
    };
    for (const Case& c : cases) {
        ScriptRig rig;
        rig.run(c.script);
        EXPECT_EQ((Lines{c.traced}), rig.traces()) << c.name;
    }
}

TEST(ScriptResults, ArrayJoinOfAnArrayHoldingItselfEnds)
{
    ScriptRig rig;
    // a = [1]; a.push(a); trace(a.join())
    A a;
    // The variable name goes in below the element and the count, so that after InitArray the stack
    // holds the name and [1], ready for SetVariable.
    a.push({A::str("a"), A::i32(1), A::i32(1)}).op(0x42).op(0x1D);
    // The array is read twice, first as the argument and then, above the count of 1, as the object
    // push is called on. Pop (0x17) discards what push returns.
    a.push({A::str("a")}).op(0x1C).push({A::i32(1), A::str("a")}).op(0x1C).push({A::str("push")}).op(0x52).op(0x17);
    a.push({A::i32(0), A::str("a")}).op(0x1C).push({A::str("join")}).op(0x52).op(0x26).end();
    rig.run(a);
    // The element that is the array itself contributes empty text: "1", the separator, then
    // nothing.
    EXPECT_EQ((Lines{"1,"}), rig.traces());
}

// Arrays wrapped in arrays a hundred thousand deep, as a script that wraps its list in a new
// array every frame builds them: printing them, marking them alive and clearing them as garbage
// all end, without exhausting the stack.
TEST(ScriptResults, DeeplyNestedArraysPrintAndAreCollected)
{
    ScriptRig rig;
    player* p = rig.p.get_ptr();
    // The test holds the innermost array itself, so its alive stamp can be read after the
    // collection below.
    smart_ptr<as_array> core(new as_array(p));
    as_value outer((as_object*)core.get_ptr());
    // Each turn builds [outer, "x"], so every level that prints adds ",x" after the text of the
    // level inside it.
    for (int i = 0; i < 100000; i++) {
        as_array* a = new as_array(p);
        a->push(outer);
        a->push(as_value("x"));
        outer = as_value((as_object*)a);
    }
    p->get_global()->set_member(ut_stringi("deep"), outer);
    rig.run(A().push({A::str("deep")}).op(0x1C).op(0x26).end());
    ASSERT_EQ(1u, rig.traces().size());
    const std::string printed = rig.traces()[0];
    // At two characters a level, a text under 2000 characters shows that printing stopped within
    // the first thousand of the hundred thousand levels.
    EXPECT_LT(printed.size(), 2000u) << "the arrays past the nesting bound print nothing";
    EXPECT_EQ(",x,x", printed.substr(printed.size() - 4));
    // The message comes once for the whole print, not once for each level left out.
    EXPECT_EQ(1, rig.log.count("nest deeper"));

    // The two calls make one collection and are used in this order throughout these tests.
    p->set_as_garbage();
    p->clear_garbage();
    // The stamp equals the player's current mark only if this collection's marking got down
    // through every wrapper to the core.
    EXPECT_EQ(p->get_alive_mark(), core->m_alive_stamp) << "the innermost array is reached through all the others";

    // On a cycle through the innermost array, the whole nest is garbage once the variable goes.
    core->push(outer);
    // This local value refers to the outermost array and would keep the nest alive, so it has to
    // go before the collection, as do the global's member and core.
    outer = as_value();
    p->get_global()->set_member(ut_stringi("deep"), as_value());
    // A weak pointer lets the test see whether the innermost array was freed without keeping it
    // alive.
    weak_ptr<as_array> kept(core);
    core = nullptr;
    p->set_as_garbage();
    p->clear_garbage();
    EXPECT_EQ(nullptr, kept.get_ptr()) << "the cycle is cut and the nest freed";
}

// Plain objects a hundred thousand long, linked one to the next through each kind of reference
// an object holds, as `o = {next: o}` in a loop builds them within one frame's budget: marking
// them alive, clearing them as a cycle and freeing them as a plain list all end.
TEST(ScriptResults, LongObjectChainsAreCollected)
{
    // A way of making one object refer to another. The lambdas capture nothing, so they convert to
    // plain function pointers, and the same chain test runs for each kind.
    struct Link {
        const char* kind;
        void (*link)(as_object* from, as_object* to);
    };
    const Link links[] = {
        {"member", [](as_object* from, as_object* to) { from->set_member(ut_stringi("next"), as_value(to)); }},
        {"prototype", [](as_object* from, as_object* to) { from->set_proto(to); }},
        {"constructor", [](as_object* from, as_object* to) { from->set_ctor(as_value(to)); }},
    };
    // Long enough that marking or freeing by one nested call per object would risk running out of
    // stack.
    const int length = 100000;
    for (const Link& l : links) {
        SCOPED_TRACE(l.kind);
        ScriptRig rig;
        player* p = rig.p.get_ptr();
        as_object* global = p->get_global();

        // Each new object holds the one before: the first made is reached through all the others.
        smart_ptr<as_object> first(new as_object(p));
        // Follows the newest object. Within this test only this raw pointer names that object
        // until the next turn links to it or the global takes it.
        as_object* last = first.get_ptr();
        for (int i = 1; i < length; i++) {
            as_object* o = new as_object(p);
            // The link runs from new to old, so marking that starts at the global's member has to
            // walk the full length to reach first.
            l.link(o, last);
            last = o;
        }
        global->set_member(ut_stringi("chain"), as_value(last));
        p->set_as_garbage();
        p->clear_garbage();
        EXPECT_EQ(p->get_alive_mark(), first->m_alive_stamp) << "the far end is marked alive";

        // Closed into a cycle and dropped, the whole chain is garbage.
        l.link(first.get_ptr(), last);
        // Overwriting the member takes away the global's reference; after first is cleared too,
        // the objects are held only by each other.
        global->set_member(ut_stringi("chain"), as_value());
        weak_ptr<as_object> kept(first);
        first = nullptr;
        p->set_as_garbage();
        p->clear_garbage();
        // Reference counts alone can't free this ring, since each object is still held by its
        // neighbour. The collection has to break it.
        EXPECT_EQ(nullptr, kept.get_ptr()) << "the cycle is cut and the chain freed";

        // Each object holding the one made after it: dropping the head frees the list to its end.
        smart_ptr<as_object> head(new as_object(p));
        // Here the links run from old to new, the opposite of the first chain, so head is the one
        // outside holder of the whole list.
        as_object* tail = head.get_ptr();
        for (int i = 1; i < length; i++) {
            as_object* o = new as_object(p);
            l.link(tail, o);
            tail = o;
        }
        // Watches the last object, the one that goes only if freeing passes along every link.
        weak_ptr<as_object> end(tail);
        // Without a cycle, the release of the head can pass from one object to the next, which is
        // where freeing by nested calls would go a hundred thousand deep.
        head = nullptr;
        p->set_as_garbage();
        p->clear_garbage();
        EXPECT_EQ(nullptr, end.get_ptr()) << "the list is freed to its end";

        // A cycle still held when the player goes: its end frees it too.
        as_object* ring = new as_object(p);
        as_object* at = ring;
        for (int i = 1; i < length; i++) {
            as_object* o = new as_object(p);
            l.link(o, at);
            at = o;
        }
        // Closes the ring: at is the newest object and leads back to ring through all the others.
        l.link(ring, at);
        // Unlike the earlier cycle, this one is still reachable from the global when the player
        // goes, so no earlier collection could have taken it.
        global->set_member(ut_stringi("ring"), as_value(at));
        end = weak_ptr<as_object>(ring);
        // The rig's own references are dropped here, before the rig goes out of scope, so the
        // result can be checked. The raw pointers p and global must not be used after this.
        rig.r = nullptr;
        rig.p = nullptr;
        EXPECT_EQ(nullptr, end.get_ptr()) << "the player's end frees the cycle";
    }
}

namespace {

A traceItem(const char* text) { return A().trace(A::str(text)); }

// Throw (0x2A) takes the pushed value. Whatever a test appends after it in the same block must not
// run.
A throwItem(const A::Item& v) { return A().push({v}).op(0x2A); }

} // namespace

TEST(ScriptResults, TryCatchFinallyAndThrow)
{
    // Traces the variable e, so each catch shows which value it received. The blocks that use it
    // must bind the thrown value under that same name.
    const A catchE = A().push({A::str("e")}).op(0x1C).op(0x26);
    const A finallyF = traceItem("finally");
    struct Case {
        const char* name;
        A script;
        Lines traced;
    };
    std::vector<Case> cases;
    {
        A a;
        // The throw jumps over "skipped" into the catch block, and the run then goes on after the
        // whole statement.
        a.tryBlocks(throwItem(A::str("x")).trace(A::str("skipped")), "e", &catchE, nullptr).trace(A::str("after"));
        cases.push_back({"caught", a, {"x", "after"}});
    }
    {
        A a;
        a.tryBlocks(traceItem("try"), "e", &catchE, &finallyF).trace(A::str("after"));
        cases.push_back({"no throw skips the catch block", a, {"try", "finally", "after"}});
    }
    {
        A a;
        // With no catch block the value is still in flight after finally, so the rest of the
        // script is dropped.
        a.tryBlocks(throwItem(A::i32(1)), "e", nullptr, &finallyF).trace(A::str("not reached"));
        cases.push_back({"finally runs, then the throw leaves the run", a, {"finally"}});
    }
    {
        A a;
        a.defineFunction("thrower", {}, throwItem(A::str("inner")).trace(A::str("not reached")));
        A body;
        // Calls thrower with no arguments through CallFunction (0x3D). The Pop and the trace after
        // it are skipped, because the throw goes through the call to the try block around it.
        body.push({A::i32(0), A::str("thrower")}).op(0x3D).op(0x17).trace(A::str("not reached"));
        a.tryBlocks(body, "e", &catchE, nullptr).trace(A::str("after"));
        cases.push_back({"a throw leaves the called function", a, {"inner", "after"}});
    }
    {
        A inner;
        // The inner statement has no catch block, so "a" goes on outward after its finally block
        // has run. That gives "finally" before "a" in the expected list.
        inner.tryBlocks(throwItem(A::str("a")), "", nullptr, &finallyF);
        A a;
        a.tryBlocks(inner, "e", &catchE, nullptr).trace(A::str("after"));
        cases.push_back({"inner finally, then the outer catch", a, {"finally", "a", "after"}});
    }
    {
        const A rethrow = throwItem(A::str("again"));
        A a;
        A outerCatch = catchE;
        A inner;
        // The inner catch block throws without reading e, so "first" is never traced. Its finally
        // block runs before "again" reaches the outer catch.
        inner.tryBlocks(throwItem(A::str("first")), "e", &rethrow, &finallyF);
        a.tryBlocks(inner, "e", &outerCatch, nullptr);
        cases.push_back({"a throw in a catch block runs its finally", a, {"finally", "again"}});
    }
    // Not const, because end() is called on the case's own script.
    for (Case& c : cases) {
        ScriptRig rig;
        rig.run(c.script.end());
        EXPECT_EQ(c.traced, rig.traces()) << c.name;
        // Holds also for the case whose throw leaves the run: unwinding must leave no operands
        // behind.
        EXPECT_EQ(0, rig.env()->get_stack_size()) << c.name;
    }
}

TEST(ScriptResults, AnUncaughtThrowEndsOnlyItsOwnScript)
{
    ScriptRig rig;
    // The second run uses the same rig, so it would show any pending exception left over from the
    // first.
    rig.run(A().push({A::str("lost")}).op(0x2A).trace(A::str("not reached")).end());
    rig.run(A().trace(A::str("next script")).end());
    EXPECT_EQ((Lines{"next script"}), rig.traces());
    EXPECT_EQ(1, rig.log.count("nothing caught it"));
}

TEST(ScriptResults, FrameLevelVarBelongsToTheTimeline)
{
    ScriptRig rig;
    // var v = 1; var w; and inside f: var local = 2.
    A a;
    // DefineLocal (0x3C) takes a name and a value, DefineLocal2 (0x41) only a name. Outside a
    // function both make members of the movie.
    a.push({A::str("v"), A::i32(1)}).op(0x3C).push({A::str("w")}).op(0x41);
    a.defineFunction("f", {}, A().push({A::str("local"), A::i32(2)}).op(0x3C));
    // f has to be called, since the definition alone would not run its var statement and the check
    // on local would prove nothing.
    a.push({A::i32(0), A::str("f")}).op(0x3D).op(0x17).end();
    rig.run(a);
    as_value v, w, local;
    ASSERT_TRUE(rig.movie()->get_member(ut_stringi("v"), &v));
    EXPECT_EQ(1.0, v.to_number());
    EXPECT_TRUE(rig.movie()->get_member(ut_stringi("w"), &w));
    // The lookup succeeds although the value is undefined: a bare var creates the member, it is
    // not merely absent.
    EXPECT_TRUE(w.is_undefined());
    EXPECT_FALSE(rig.movie()->get_member(ut_stringi("local"), &local));
    // A second `var w` keeps the value it has.
    rig.run(A().setVariable("w", A::i32(3)).push({A::str("w")}).op(0x41).trace(A::str("w")).end());
    // Read back in a separate script, which shows the value lasts beyond the run that set it. The
    // previous script's own trace is the text "w", hence the look at only the last line.
    rig.run(A().push({A::str("w")}).op(0x1C).op(0x26).end());
    EXPECT_EQ("3", rig.traces().back());
}

TEST(ScriptResults, CallRunsTheNamedFramesActions)
{
    // Frame 1 has no actions, frame 2 is labelled "second", and each of frames 2 and 3 traces its
    // number, so a trace tells which frame was called.
    const tags::Bytes body = tags::cat({tags::showFrame(), tags::frameLabel("second"),
                                        tags::doAction(A().trace(A::str("frame 2")).end().bytes()), tags::showFrame(),
                                        tags::doAction(A().trace(A::str("frame 3")).end().bytes()), tags::showFrame()});
    ScriptRig rig(body, 3);
    A a;
    // Frame numbers count from 1, and the text "3" works as the number 3. The unknown label "none"
    // and frame 9 of 3 run nothing and don't stop the script, so six calls give four frame traces
    // before "end".
    for (const A::Item& frame : {A::i32(3), A::str("3"), A::str("second"), A::i32(2), A::str("none"), A::i32(9)})
        a.push({frame}).record(0x9E, {});
    a.trace(A::str("end")).end();
    rig.run(a);
    EXPECT_EQ((Lines{"frame 3", "frame 3", "frame 2", "frame 2", "end"}), rig.traces());
    // Each Call (0x9E) must take its frame operand, including the two that find no frame.
    EXPECT_EQ(0, rig.env()->get_stack_size());
    // Calling a frame runs its actions without moving the playhead, which stays on the first
    // frame, index 0.
    EXPECT_EQ(0, rig.movie()->get_current_frame());
}

namespace {

// What one action does to the stack when it is run alone above a known filling.
struct OpcodeCase {
    uint8_t code;
    A::Bytes data;   // the record's data for codes from 0x80
    // The net change, operands taken against results pushed. CallMethod on zeros takes a name, an
    // object and a count of 0 and pushes one result, so it is -2.
    int stackChange; // with ten zeros below; ignored when the action ends the run
    bool endsRun;
    // Pushed above the zeros for an action that needs particular values, as 0x9A does with its two
    // strings.
    std::vector<A::Item> operands = {};
};

const A::Bytes NO_DATA;

} // namespace

// Every action code the interpreter knows, and some it passes over: each runs with its record
// form, leaves the stack as its operands and results say, and the run goes on after it.
TEST(ScriptResults, OpcodeWalk)
{
    // With zeros as operands, counts are 0 and names are "0", so the listed changes hold only for
    // that filling. InitArray, for example, takes a count of 0 and pushes an empty array, a change
    // of 0.
    const std::vector<OpcodeCase> cases = {
        {0x00, NO_DATA, 0, true},   {0x04, NO_DATA, 0, false},  {0x05, NO_DATA, 0, false},
        {0x06, NO_DATA, 0, false},  {0x07, NO_DATA, 0, false},  {0x08, NO_DATA, 0, false},
        {0x09, NO_DATA, 0, false},  {0x0A, NO_DATA, -1, false}, {0x0B, NO_DATA, -1, false},
        {0x0C, NO_DATA, -1, false}, {0x0D, NO_DATA, -1, false}, {0x0E, NO_DATA, -1, false},
        {0x0F, NO_DATA, -1, false}, {0x10, NO_DATA, -1, false}, {0x11, NO_DATA, -1, false},
        {0x12, NO_DATA, 0, false},  {0x13, NO_DATA, -1, false}, {0x14, NO_DATA, 0, false},
        {0x15, NO_DATA, -2, false}, {0x17, NO_DATA, -1, false}, {0x18, NO_DATA, 0, false},
        {0x1C, NO_DATA, 0, false},  {0x1D, NO_DATA, -2, false}, {0x20, NO_DATA, -1, false},
        {0x21, NO_DATA, -1, false}, {0x22, NO_DATA, -1, false}, {0x23, NO_DATA, -3, false},
        {0x24, NO_DATA, -3, false}, {0x25, NO_DATA, -1, false}, {0x26, NO_DATA, -1, false},
        {0x27, NO_DATA, -3, false}, {0x28, NO_DATA, 0, false},  {0x29, NO_DATA, -1, false},
        {0x2A, NO_DATA, 0, true},   {0x2B, NO_DATA, -1, false}, {0x2C, NO_DATA, 0, false},
        {0x30, NO_DATA, 0, false},  {0x31, NO_DATA, 0, false},  {0x32, NO_DATA, 0, false},
        {0x33, NO_DATA, 0, false},  {0x34, NO_DATA, 1, false},  {0x35, NO_DATA, 0, false},
        {0x37, NO_DATA, 0, false},  {0x3A, NO_DATA, -1, false}, {0x3B, NO_DATA, 0, false},
        {0x3C, NO_DATA, -2, false}, {0x3D, NO_DATA, -1, false}, {0x3E, NO_DATA, 0, true},
        {0x3F, NO_DATA, -1, false}, {0x40, NO_DATA, -1, false}, {0x41, NO_DATA, -1, false},
        {0x42, NO_DATA, 0, false},  {0x43, NO_DATA, 0, false},  {0x44, NO_DATA, 0, false},
        {0x45, NO_DATA, 0, false},  {0x46, NO_DATA, 0, false},  {0x47, NO_DATA, -1, false},
        {0x48, NO_DATA, -1, false}, {0x49, NO_DATA, -1, false}, {0x4A, NO_DATA, 0, false},
        {0x4B, NO_DATA, 0, false},  {0x4C, NO_DATA, 1, false},  {0x4D, NO_DATA, 0, false},
        {0x4E, NO_DATA, -1, false}, {0x4F, NO_DATA, -3, false}, {0x50, NO_DATA, 0, false},
        {0x51, NO_DATA, 0, false},  {0x52, NO_DATA, -2, false}, {0x53, NO_DATA, -2, false},
        {0x54, NO_DATA, -1, false}, {0x55, NO_DATA, 0, false},  {0x60, NO_DATA, -1, false},
        {0x61, NO_DATA, -1, false}, {0x62, NO_DATA, -1, false}, {0x63, NO_DATA, -1, false},
        {0x64, NO_DATA, -1, false}, {0x65, NO_DATA, -1, false}, {0x66, NO_DATA, -1, false},
        {0x67, NO_DATA, -1, false}, {0x68, NO_DATA, -1, false}, {0x69, NO_DATA, -2, false},
        {0x81, {0, 0}, 0, false},
        {0x83, {'F', 'S', 'C', 'o', 'm', 'm', 'a', 'n', 'd', ':', 'x', 0, 0}, 0, false},
        {0x87, {0}, 0, false},      {0x88, {0, 0}, 0, false},   {0x8A, {0, 0, 0}, 0, false},
        {0x8B, {0}, 0, false},      {0x8C, {0}, 0, false},      {0x8D, {0}, -1, false},
        {0x8E, {'f', 0, 0, 0, 0, 0, 0, 0, 0}, 0, false},        {0x8F, {0, 0, 0, 0, 0, 0, 0, 0}, 0, false},
        {0x94, {0, 0}, -1, false},  {0x96, NO_DATA, 0, false},  {0x99, {0, 0}, 0, false},
        {0x9A, NO_DATA, -2, false, {A::str("FSCommand:x"), A::str("")}},
        {0x9B, {'f', 0, 0, 0, 0, 0}, 0, false},                 {0x9D, {0, 0}, -1, false},
        {0x9E, NO_DATA, -1, false}, {0x9F, {0}, -1, false},
        // Passed over: a short code and a long one with its data.
        {0x01, NO_DATA, 0, false},  {0x82, {1, 2, 3}, 0, false},
    };
    for (const OpcodeCase& c : cases) {
        ScriptRig rig;
        A a;
        // Ten values are more than any listed action takes, so a wrong change shows up as a
        // difference in size and not as an empty stack.
        for (int i = 0; i < 10; i++)
            a.push({A::i32(0)});
        if (!c.operands.empty())
            a.push(c.operands);
        // In the SWF format, codes from 0x80 are followed by a length and data, while lower codes
        // are a single byte. Written in the wrong form, the interpreter would read the following
        // bytes as actions.
        if (c.code >= 0x80)
            a.record(c.code, c.data);
        else
            a.op(c.code);
        // A marker pushed after the action under test: it is on top of the stack only if the run
        // went on and the action's record was skipped at its right length.
        a.push({A::str("after")});
        rig.run(a);
        // The operands count as part of the filling. For 0x9A that is 10 + 2 = 12, and its change
        // of -2 brings the stack back to 10.
        const int below = 10 + (int)c.operands.size();
        as_environment* env = rig.env();
        const bool ranOn = env->get_stack_size() > 0 && env->top(0).is_string() &&
                           std::string(env->top(0).to_string()) == "after";
        EXPECT_EQ(!c.endsRun, ranOn) << std::hex << int(c.code);
        if (!c.endsRun) {
            // One is taken off for the marker. Add, at -1, leaves 9 values and the marker, so a
            // size of 10 gives 9 on both sides.
            EXPECT_EQ(below + c.stackChange, env->get_stack_size() - 1) << std::hex << int(c.code);
        }
    }
}

TEST(ScriptResults, AConstantPoolAfterAPushKeepsThePushedStrings)
{
    ScriptRig rig;
    // The first string is pushed directly, and the second is pushed as index 0 into the pool
    // declared between them. The buffer is kept in a variable so that the same one can be run
    // twice.
    action_buffer buf = ScriptRig::bufferOf(A().trace(A::str("pushed")).constantPool({"pooled"}).trace(A::c8(0)).end());
    rig.run(buf);
    // By the second run the buffer has already met its constant pool, so this run shows that the
    // pool didn't replace the string pushed before it.
    rig.run(buf);
    EXPECT_EQ((Lines{"pushed", "pooled", "pushed", "pooled"}), rig.traces());
}

TEST(ScriptResults, FramesPastTheHeadersCountArePlayed)
{
    // The actions end with Stop (0x07), which keeps the movie on frame 2. Without it, further
    // advances could loop round and trace the frame again.
    const tags::Bytes body = tags::cat({tags::showFrame(), tags::frameLabel("late"),
                                        tags::doAction(A().trace(A::str("frame 2")).op(0x07).end().bytes()),
                                        tags::showFrame()});
    // The header declares one frame while the body holds two.
    ScriptRig rig(body, 1);
    for (int i = 0; i < 3; i++)
        rig.r->advance(rig.r->get_frame_time());
    EXPECT_EQ((Lines{"frame 2"}), rig.traces());
    // The count follows the frames really found, not the header, and the label on the extra frame
    // can be reached as well.
    EXPECT_EQ(2, rig.movie()->get_frame_count());
    EXPECT_TRUE(rig.movie()->goto_labeled_frame("late"));
}

TEST(ScriptResults, WatchResultsAndNumericKeysAreStored)
{
    ScriptRig rig;
    A a;
    a.push({A::str("o"), A::i32(0), A::str("Object")}).op(0x40).op(0x1D);
    // o.watch("x", function (name, old, value) { return value * 2; })
    A watcher;
    // Returns value * 2 (Multiply is 0x0C), so a stored 10 after assigning 5 proves that the
    // callback's result is kept and not the assigned value.
    watcher.push({A::str("value")}).op(0x1C).push({A::i32(2)}).op(0x0C).op(0x3E);
    // The unnamed function is left on the stack, where it serves as the second argument of watch
    // in the call built next.
    a.defineFunction("", {"name", "old", "value"}, watcher);
    // Adds the first argument "x" above the function, then the count 2, the object and the method
    // name. The Pop drops what watch returns.
    a.push({A::str("x"), A::i32(2), A::str("o")}).op(0x1C).push({A::str("watch")}).op(0x52).op(0x17);
    // o.x = 5; o[1] = "one"; o[1.5] = "half"
    a.push({A::str("o")}).op(0x1C).push({A::str("x"), A::i32(5)}).op(0x4F);
    // The key is the number 1. The loop below reads it back both as the text "1" and as the number
    // 1, and both must find the same member.
    a.push({A::str("o")}).op(0x1C).push({A::i32(1), A::str("one")}).op(0x4F);
    a.push({A::str("o")}).op(0x1C).push({A::f64(1.5), A::str("half")}).op(0x4F);
    // GetMember (0x4E) takes the key and the object and leaves the value for Trace. The fraction
    // 1.5 is read back by its text form, so it must not have been cut to 1.
    for (const A::Item& key : {A::str("x"), A::str("1"), A::i32(1), A::str("1.5")})
        a.push({A::str("o")}).op(0x1C).push({key}).op(0x4E).op(0x26);
    rig.run(a.end());
    EXPECT_EQ((Lines{"10", "one", "one", "half"}), rig.traces());
}

}  // namespace test_ScriptResultsTest
}  // namespace
