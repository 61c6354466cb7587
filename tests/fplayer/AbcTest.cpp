/*
 * Builds ActionScript 3 bytecode blocks with AbcWriter, loads them inside a small movie and checks
 * what the player made of them. AbcRig supplies the tags that tie a block to the root clip. The
 * AbcReader tests look into the parsed abc_def, or expect the block to be dropped with a logged
 * message. Two Avm2 tests execute code, one by advancing the movie and one by calling execute with
 * hand-made registers and stack, and the last checks that functions die with their movie. Indexes
 * handed out by the writer are used directly on the loaded pools.
 */
#include "ScriptRig.h"
#include "fplayer/src/fplayer/abc_def.h"
#include "fplayer/src/fplayer/as_3_function.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "authoring/AbcWriter.h"
#include "authoring/SwfMedia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
namespace test_AbcTest {

using namespace fplayer;
using authoring::AbcWriter;
using scripttest::ScriptRig;
namespace tags = authoring::swftags;
typedef std::vector<uint8_t> Bytes;

namespace {

// The default argument allows op(0x47) for opcodes without operands. Operands given here are
// uint32_t values for the writer to encode; an operand that is one raw byte, such as that of
// pushbyte (0x24), is appended with cat instead.
const auto op = [](uint8_t code, std::initializer_list<uint32_t> operands = {}) {
    return AbcWriter::op(code, operands);
};
const auto& cat = AbcWriter::cat;

// A movie whose root is bound to class "Main" of the block.
struct AbcRig : ScriptRig {
    // The name "main" given to the block is the one the malformed-block test looks for in the log
    // message.
    explicit AbcRig(const Bytes& block)
        : ScriptRig(tags::cat({tags::symbolClass({{0, "Main"}}), tags::doAbc(1, "main", block), tags::showFrame()}))
    {
    }
    // Null means either that the movie has no root or that its block was dropped, so tests assert
    // on the result before using it.
    abc_def* abc() { return r ? r->get_movie_definition()->get_abc() : nullptr; }
    as_value member(const char* name)
    {
        as_value v;
        movie()->get_member(ut_stringi(name), &v);
        return v;
    }
};

} // namespace

TEST(AbcReader, PoolCountsOfZeroAndOneReadNoEntries)
{
    for (bool one : {false, true}) {
        SCOPED_TRACE(one);
        AbcWriter w;
        // Selects which of the two encodings of an empty pool the writer emits. Both must leave
        // the reader at the same position, or the tables after the pools would be misread.
        w.emptyPoolCountOne = one;
        AbcRig rig(w.bytes());
        ASSERT_NE(nullptr, rig.abc());
        const abc_def& a = *rig.abc();
        // A stored count includes the implicit entry 0, which has no bytes in the block. Count 1
        // therefore gives a pool of size 1 without reading an entry, and count 0 gives size 0.
        const int expected = one ? 1 : 0;
        EXPECT_EQ(expected, a.m_int_pool.size());
        EXPECT_EQ(expected, a.m_uint_pool.size());
        EXPECT_EQ(expected, a.m_double_pool.size());
        EXPECT_EQ(expected, a.m_string_pool.size());
        EXPECT_EQ(expected, a.m_namespace_pool.size());
        EXPECT_EQ(expected, a.m_ns_set_pool.size());
        EXPECT_EQ(expected, a.m_multiname_pool.size());
        // Entry 0 exists only in the count-one form; indexing the empty pools of the other form
        // would be out of bounds.
        if (one) {
            EXPECT_EQ(0, a.m_int_pool[0]);
            EXPECT_EQ(0.0, a.m_double_pool[0]);
            EXPECT_STREQ("", a.m_string_pool[0].c_str());
            EXPECT_EQ(0, a.m_multiname_pool[0].m_name);
        }
        EXPECT_EQ(0, rig.log.errors());
    }
}

TEST(AbcReader, VariableLengthValuesAreUnsignedFiveByteForms)
{
    AbcWriter w;
    // As unsigned 32 bits, -1 is 0xFFFFFFFF: four groups of seven bits plus four more bits, hence
    // the fifth byte.
    const int negative = w.integer(-1);                                   // five bytes
    const int short_form = w.integerRaw({0x7F});                          // sign-extended seven bits
    // The first four bytes carry 28 zero bits. The fifth, 0x1F, is cut to 0x0F and shifted left by
    // 28, giving 0xF0000000.
    const int fifth = w.integerRaw({0x80, 0x80, 0x80, 0x80, 0x1F});       // only the low four bits count
    const int d = w.number(2.5);
    AbcRig rig(w.bytes());
    ASSERT_NE(nullptr, rig.abc());
    EXPECT_EQ(-1, rig.abc()->m_int_pool[negative]);
    // The top bit of the seven is not taken as a sign, so 0x7F reads as 127 and not as -1.
    EXPECT_EQ(127, rig.abc()->m_int_pool[short_form]);
    EXPECT_EQ((int32_t)0xF0000000u, rig.abc()->m_int_pool[fifth]);
    EXPECT_EQ(2.5, rig.abc()->m_double_pool[d]);
}

TEST(AbcReader, SkipsMetadataParameterNamesAndReadsRtqNames)
{
    AbcWriter w;
    // Kind 0x0F stores a name index and no namespace, and kind 0x11 below stores nothing at all.
    // Reading a byte too many for either would shift the qname "Main" that follows, which is why
    // its text is checked too.
    const int rtq = w.multinameRaw(0x0F, AbcWriter::u30((uint32_t)w.string("rtq")));
    const int rtql = w.multinameRaw(0x11, {});
    const int name = w.qname("Main");
    AbcWriter::Method m;
    m.paramTypes = {name, name};
    m.paramNames = {w.string("a"), w.string("b")};
    // One default for two parameters: the option list has its own count, so the loaded method must
    // show two parameter types but a single default.
    m.options = {{1, 3}};
    const int init = w.method(m);
    // The second pair has key 0, the implicit empty string, and must be read like the first
    // without shifting what follows.
    w.metadata(w.string("Meta"), {{w.string("k"), w.string("v")}, {0, w.string("w")}});
    AbcWriter::Trait slot;
    slot.name = name;
    // A trait with metadata is followed by a count and indexes, which the reader has to step over
    // to reach the next record.
    slot.metadata = {0};
    AbcWriter::Instance i;
    i.name = name;
    // Flag 0x08 announces the protected namespace index set on the next line. The index is present
    // in the block only with this flag, so a reader that ignored it would take it for the
    // following field.
    i.flags = 0x08;
    i.protectedNs = 1;
    i.iinit = init;
    i.traits = {slot};
    w.instance(i);
    w.script(init);
    AbcRig rig(w.bytes());
    ASSERT_NE(nullptr, rig.abc());
    const abc_def& a = *rig.abc();
    EXPECT_STREQ("rtq", a.get_multiname_text(rtq));
    EXPECT_EQ(0, a.m_multiname_pool[rtql].m_name);
    EXPECT_EQ(0, a.m_multiname_pool[rtql].m_ns);
    EXPECT_STREQ("Main", a.get_multiname_text(name));
    ASSERT_EQ(1, a.m_metadata.size());
    ASSERT_EQ(1, a.m_instances.size());
    EXPECT_EQ(name, a.m_instances[0]->m_name);
    EXPECT_EQ(1, a.m_classes.size());
    EXPECT_EQ(1, a.m_scripts.size());
    EXPECT_EQ(2, a.m_methods[init]->m_param_types.size());
    EXPECT_EQ(1, a.m_methods[init]->m_optional_defaults.size());
    EXPECT_EQ(0, rig.log.errors());
}

TEST(AbcReader, LaterBodiesReplaceEarlierOnesAndTheFirstClassIsTheConstructor)
{
    AbcWriter w;
    const int first = w.method();
    const int second = w.method();
    AbcWriter::Instance a, b;
    a.name = w.qname("A");
    // The initialisers are crossed on purpose: class A, added first, uses the second method. A
    // lookup that simply returned the first method would fail below.
    a.iinit = second;
    b.name = w.qname("B");
    b.iinit = first;
    w.instance(a);
    w.instance(b);
    // Both bodies belong to one method. The later one has to win as a whole: three locals instead
    // of one, and two code bytes instead of one.
    w.body(first, 1, {0x47});
    w.body(first, 3, {0x47, 0x47});
    AbcRig rig(w.bytes());
    abc_def* abc = rig.abc();
    ASSERT_NE(nullptr, abc);
    EXPECT_EQ(2, abc->m_classes.size());
    EXPECT_EQ(3, abc->m_methods[first]->m_local_count);
    EXPECT_EQ(2, abc->m_methods[first]->m_code.size());
    // A method without a body stays valid and has empty code.
    EXPECT_EQ(0, abc->m_methods[second]->m_code.size());
    for (const char* name : {"A", "B", "anything"})
        EXPECT_EQ(abc->m_methods[second].get_ptr(), abc->get_class_constructor(ut_string(name)));
    // An empty block still loads, but with no class there is no constructor to return.
    AbcRig none(AbcWriter().bytes());
    ASSERT_NE(nullptr, none.abc());
    EXPECT_EQ(nullptr, none.abc()->get_class_constructor(ut_string("A")));
}

TEST(AbcReader, MalformedBlocksAreDroppedWithAMessage)
{
    struct Case {
        const char* what;
        Bytes block;
    };
    // This writer declares no methods, so a body for method 5 refers to nothing. The same bytes
    // also serve, cut short by three, as the truncated case.
    AbcWriter body_of_nothing;
    body_of_nothing.body(5, 1, {0x47});
    const Bytes whole = body_of_nothing.bytes();
    AbcWriter bad_kind;
    bad_kind.multinameRaw(0x42, {});
    // The first case is a bare header, minor version 16 and major version 46 in little-endian
    // order, followed by an integer pool count of 100000 with no data behind it.
    const std::vector<Case> cases = {
        {"count beyond the tag", cat({Bytes{16, 0, 46, 0}, AbcWriter::u30(100000)})},
        {"truncated", Bytes(whole.begin(), whole.end() - 3)},
        {"body of a missing method", whole},
        {"unknown multiname kind", bad_kind.bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AbcRig rig(c.block);
        // Needed because abc() also returns null when the movie itself failed to load. Only the
        // block may be lost, not the movie.
        ASSERT_TRUE(rig.r);
        EXPECT_EQ(nullptr, rig.abc());
        EXPECT_EQ(1, rig.log.count("define_abc_loader: ABC block 'main' is malformed; dropped"));
    }
}

TEST(Avm2, ClassConstructorBindsTraitsAndRunsOnTheRootClip)
{
    AbcWriter w;
    const int main = w.qname("Main");
    const int trace = w.qname("trace");
    const int title = w.qname("title");
    const int score = w.qname("score");
    const int on_press = w.qname("onPress");
    const int built = w.string("built");
    const int hello = w.string("hello");
    const int ctor = w.method();
    const int press = w.method();
    AbcWriter::Trait method_trait;
    method_trait.name = on_press;
    // Kind 1 makes this a method trait whose index selects the function; the slot trait below
    // keeps the writer's default kind.
    method_trait.kind = 1;
    method_trait.index = press;
    AbcWriter::Trait slot_trait;
    slot_trait.name = score;
    AbcWriter::Instance i;
    i.name = main;
    i.iinit = ctor;
    i.traits = {method_trait, slot_trait};
    w.instance(i);
    // Pushes the instance as scope, runs the super constructor with no arguments, traces "built"
    // and sets title to "hello". The two instructions after returnvoid (0x47) would store "built"
    // in title, so the later check on title also proves that execution stopped there.
    w.body(ctor, 1,
           cat({op(0xD0), op(0x30), op(0xD0), op(0x49, {0}), op(0x5D, {(uint32_t)trace}), op(0x2C, {(uint32_t)built}),
                 op(0x4F, {(uint32_t)trace, 1}), op(0xD0), op(0x2C, {(uint32_t)hello}), op(0x68, {(uint32_t)title}),
                op(0x47), op(0x2C, {(uint32_t)built}), op(0x68, {(uint32_t)title})}));
    // Pushes no scope of its own, so finding trace must not depend on one.
    w.body(press, 1,
           cat({op(0x5D, {(uint32_t)trace}), op(0x2C, {(uint32_t)hello}), op(0x4F, {(uint32_t)trace, 1}), op(0x47)}));
    AbcRig rig(w.bytes());
    rig.r->advance(rig.r->get_frame_time());
    EXPECT_EQ(std::vector<std::string>{"built"}, rig.traces());
    ut_string text;
    EXPECT_STREQ("hello", rig.member("title").to_string(text).c_str());
    // The slot was given no value, yet it has to convert to 0 and not to NaN.
    EXPECT_EQ(0.0, rig.member("score").to_number());
    as_object* fn = rig.member("onPress").to_object();
    ASSERT_NE(nullptr, fn);
    EXPECT_TRUE(fn->is(7));
    // Methods stored on the clip run when called by name.
    rig.movie()->call_method("onPress", nullptr, 0);
    EXPECT_EQ((std::vector<std::string>{"built", "hello"}), rig.traces());
    EXPECT_EQ(0, rig.log.errors());
}

TEST(Avm2, OpcodesLeaveTheExpectedStack)
{
    AbcWriter w;
    const int minus_one = w.integer(-1);
    const int pi = w.number(3.25);
    const int text = w.string("text");
    const int missing = w.qname("nowhere");
    const int known = w.qname("known");
    const int method = w.method();
    w.body(method, 1, {0x47});
    AbcRig rig(w.bytes());
    ASSERT_NE(nullptr, rig.abc());
    as_3_function* f = rig.abc()->m_methods[method].get_ptr();
    as_object* holder = new as_object(rig.p.get_ptr());
    holder->set_member(ut_stringi("known"), as_value(7.0));

    struct Case {
        const char* what;
        Bytes code;
        std::vector<as_value> before;
        std::vector<const char*> after; // values as text
        const char* message;            // null: none
    };
    // Stacks are listed bottom first. Calls must remove receiver and arguments even if the method
    // is missing, and failed lookups leave a null or undefined placeholder so that later code
    // finds the stack at its usual depth. The rows that push 2 after a bad instruction show that
    // execution stops there, since the 2 never appears.
    const std::vector<Case> cases = {
        {"pushbyte", cat({op(0x24), Bytes{5}, op(0x24), Bytes{0xFF}}), {}, {"5", "-1"}, nullptr},
        {"pushint -1", op(0x2D, {(uint32_t)minus_one}), {}, {"-1"}, nullptr},
        {"pushdouble and pushstring", cat({op(0x2F, {(uint32_t)pi}), op(0x2C, {(uint32_t)text})}), {}, {"3.25", "text"},
         nullptr},
        {"findpropstrict without a scope that has it", op(0x5D, {(uint32_t)missing}), {}, {"null"}, nullptr},
        {"getlex without a scope that has it", op(0x60, {(uint32_t)missing}), {}, {"undefined"}, nullptr},
        {"getproperty on a number", op(0x66, {(uint32_t)known}), {as_value(4.0)}, {"undefined"}, nullptr},
        {"getproperty on an object without it", op(0x66, {(uint32_t)missing}), {as_value(holder)}, {"undefined"}, nullptr},
        {"getproperty on an object with it", op(0x66, {(uint32_t)known}), {as_value(holder)}, {"7"}, nullptr},
        {"constructsuper 2", op(0x49, {2}), {as_value(holder), as_value(1.0), as_value(2.0)}, {}, nullptr},
        {"callpropvoid 2 without the method", op(0x4F, {(uint32_t)missing, 2}),
         {as_value(holder), as_value(1.0), as_value(2.0)}, {}, nullptr},
        {"nothing after returnvoid", cat({op(0x47), op(0x24), Bytes{1}}), {}, {}, nullptr},
        {"unknown opcode", cat({op(0x24), Bytes{1}, op(0x48), op(0x24), Bytes{2}}), {}, {"1"}, "TODO opcode 0x48\n"},
        {"stack underflow", op(0x30), {}, {}, "stack underflow"},
        {"pool index out of range", cat({op(0x2C, {99}), op(0x24), Bytes{2}}), {}, {}, "constant 99 is not in its pool"},
        {"operand past the end", Bytes{0x2C, 0x80}, {}, {}, "operand runs past the end of the code"},
        {"register beyond the file", op(0xD3), {}, {"undefined"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rig is shared by the cases, so old lines would spoil the exact count below.
        rig.log.lines().clear();
        // Replaces the code of one loaded function in place, so that every case resolves its
        // operands against the pools of the same block.
        f->m_code.resize((int)c.code.size());
        std::copy(c.code.begin(), c.code.end(), f->m_code.data());
        array<as_value> registers, stack, scope;
        // A single register, which puts register 3, read by opcode 0xD3, outside the file.
        registers.resize(1);
        for (const as_value& v : c.before)
            stack.push_back(v);
        // A marker value: if it is still 42 afterwards, execution did not write a result.
        as_value result(42.0);
        f->execute(registers, stack, scope, &result);
        std::vector<std::string> got;
        for (int i = 0; i < stack.size(); i++) {
            ut_string s;
            got.push_back(stack[i].is_undefined() ? "undefined"
                          : stack[i].is_null()    ? "null"
                                                  : stack[i].to_string(s).c_str());
        }
        EXPECT_EQ(std::vector<std::string>(c.after.begin(), c.after.end()), got);
        EXPECT_EQ(c.message ? 1 : 0, (int)rig.log.lines().size());
        if (c.message) {
            EXPECT_EQ(1, rig.log.count(c.message));
        }
        // Only returnvoid touches the result.
        EXPECT_EQ(c.code.size() && c.code[0] == 0x47 ? 0.0 : 42.0, result.is_undefined() ? 0.0 : result.to_number());
    }
}

TEST(Avm2, TheBlockAndItsFunctionsGoWithTheMovie)
{
    AbcWriter w;
    const int m = w.method();
    w.method();
    w.body(m, 1, {0x47});
    // Declared outside the inner block so that it outlives the rig and can show whether anything
    // still holds the function.
    weak_ptr<as_3_function> fn;
    {
        AbcRig rig(w.bytes());
        ASSERT_NE(nullptr, rig.abc());
        fn = rig.abc()->m_methods[m].get_ptr();
        // Without this, a pointer that was null from the start would pass the final check.
        ASSERT_NE(nullptr, fn.get_ptr());
    }
    EXPECT_EQ(nullptr, fn.get_ptr());
}

}  // namespace test_AbcTest
}  // namespace
