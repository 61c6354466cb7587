/*
 * Assembles ActionScript byte code with ActionAssembler, runs it on a ScriptRig and judges it by
 * the trace output, the log, and the stack and target of the environment. Most tests run a buffer
 * directly on the root clip; those on frame scripts and tag ends put the actions in a movie and
 * advance it, and one feeds hand-built tag bytes to action_buffer::read. A buffer changes when it
 * runs, as pushed strings are moved to a table, so some tests run the same buffer twice. The last
 * test maps event numbers to handler names.
 */
#include "ScriptRig.h"
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/as_environment.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "fplayer/src/fplayer/stream.h"
#include "authoring/ActionAssembler.h"
#include "support/PlayerTestKit.h"
#include "authoring/SwfTags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include <string>
#include <vector>

namespace {
namespace test_ActionTest {

using namespace fplayer;
using authoring::ActionAssembler;
using authoring::SwfWriter;
namespace tags = authoring::swftags;
typedef ActionAssembler A;

using scripttest::ScriptRig;

namespace {

// One row: the operands are pushed in order, so the last is on top, then the opcodes run one after
// the other, and a trace prints what is left on top.
struct OpCase {
    const char* name;
    std::vector<A::Item> operands;
    std::vector<uint8_t> ops;
    const char* traced;
};

} // namespace

TEST(Actions, OperatorsLeaveTheirResultOnTheStack)
{
    // The first value pushed is the left operand: 1 and 4 divide to 0.25. Swap turns 1, 2 into 2,
    // 1, so the subtraction gives 1 and not -1. Unsigned shift treats -3 as 4294967293 and halves
    // it to 2147483646, while a shift by 0 still prints as a signed number. Extraction counts from
    // 1, and lower indexes act as 1. Conversion to integer rounds down, so -2.5 gives -3, and
    // character code 321 keeps its low byte, 65, which is "A".
    const std::vector<OpCase> cases = {
        {"add", {A::i32(2), A::f32(0.5f)}, {0x0A}, "2.5"},
        {"divide", {A::i32(1), A::i32(4)}, {0x0D}, "0.25"},
        {"modulo", {A::i32(7), A::i32(3)}, {0x3F}, "1"},
        {"modulo by zero", {A::i32(7), A::i32(0)}, {0x3F}, "undefined"},
        {"add2 strings", {A::str("a"), A::i32(1)}, {0x47}, "a1"},
        {"add2 bool", {A::boolean(true), A::i32(1)}, {0x47}, "2"},
        {"less2 string vs number", {A::str("10"), A::i32(5)}, {0x48}, "false"},
        {"less2 numbers", {A::i32(5), A::str("10")}, {0x48}, "true"},
        {"greater", {A::i32(5), A::i32(3)}, {0x67}, "true"},
        {"string equals mixed", {A::i32(5), A::str("5")}, {0x13}, "false"},
        {"string equals numbers", {A::i32(5), A::i32(6)}, {0x13}, "true"},
        {"urshift -1", {A::i32(-1), A::i32(0)}, {0x65}, "-1"},
        {"urshift wraps a negative", {A::i32(-3), A::i32(1)}, {0x65}, "2147483646"},
        {"urshift big", {A::f64(4294967295.0), A::i32(0)}, {0x65}, "-1"},
        {"bit and", {A::i32(12), A::i32(10)}, {0x60}, "8"},
        {"rshift sign", {A::i32(-8), A::i32(1)}, {0x64}, "-4"},
        {"extract from 0", {A::str("hello"), A::i32(0), A::i32(2)}, {0x15}, "he"},
        {"extract tail", {A::str("hello"), A::i32(4), A::i32(10)}, {0x15}, "lo"},
        {"extract negative count", {A::str("hello"), A::i32(2), A::i32(-3)}, {0x15}, ""},
        {"extract from the lowest index", {A::str("hello"), A::i32(INT32_MIN), A::i32(2)}, {0x15}, "he"},
        {"char to ascii", {A::str("\xE4")}, {0x32}, "-28"},
        {"ascii to char", {A::i32(321)}, {0x33}, "A"},
        {"utf8 length", {A::str("a\xC3\xA4")}, {0x14}, "2"},
        {"to integer", {A::f64(-2.5)}, {0x18}, "-3"},
        {"not", {A::i32(0)}, {0x12}, "true"},
        {"and short", {A::i32(0), A::i32(1)}, {0x10}, "false"},
        {"swap", {A::i32(1), A::i32(2)}, {0x4D, 0x0B}, "1"},
        {"duplicate", {A::str("x")}, {0x4C, 0x47}, "xx"},
        {"string add", {A::str("ab"), A::str("cd")}, {0x21}, "abcd"},
        {"missing operand", {A::i32(1)}, {0x0B}, "NaN"},
        {"equals", {A::str("1"), A::i32(1)}, {0x0E}, "true"},
    };
    for (const OpCase& c : cases) {
        // A fresh rig for each row keeps leftovers on the stack or in the log from reaching the
        // next one.
        ScriptRig rig;
        A a;
        a.push(c.operands);
        for (uint8_t op : c.ops)
            a.op(op);
        a.op(0x26).end();
        rig.run(a);
        ASSERT_EQ(1u, rig.traces().size()) << c.name;
        EXPECT_EQ(c.traced, rig.traces()[0]) << c.name;
        // Every operator must consume exactly its operands, and this holds for the row with a
        // missing operand as well.
        EXPECT_EQ(0, rig.env()->get_stack_size()) << c.name;
    }
}

TEST(Actions, PushRewritesStringItemsToTableIndexes)
{
    ScriptRig rig;
    action_buffer buf = ScriptRig::bufferOf(A().trace(A::str("abc")).trace(A::str("q")).end());
    // The buffer is rewritten while it runs, so the bytes are inspected only after this first run.
    rig.run(buf);
    // Type 0 "abc" became type 10 with index 0 over "ab"; "q" got index 1 over its terminator.
    const unsigned char* b = buf.data();
    EXPECT_EQ(10, b[3]);
    EXPECT_EQ(0, b[4]);
    EXPECT_EQ(0, b[5]);
    EXPECT_EQ('c', b[6]);
    // Offset 12 is the type byte of the second item: a 3-byte record header, 5 bytes for the item
    // "abc" (type, three letters, terminator), 1 byte for the trace action and another 3-byte
    // header. The index takes two bytes, which is exactly the space that "q" and its terminator
    // offer.
    EXPECT_EQ(10, b[3 + 5 + 1 + 3]);
    EXPECT_EQ(1, b[3 + 5 + 1 + 4]);
    // This run meets items that are already rewritten. It must print the same text and add
    // nothing, so the table stays at two entries.
    rig.run(buf);
    EXPECT_EQ((std::vector<std::string>{"abc", "q", "abc", "q"}), rig.traces());
    EXPECT_EQ(2u, buf.store()->string_table().size());
}

TEST(Actions, ConstantPoolIsReadOnceAndBadEntriesReadInvalid)
{
    ScriptRig rig;
    // The three values are traced from the top of the stack down: entry 9 first, then 0, then 1.
    // Entry 9 does not exist and prints as "0".
    action_buffer buf = ScriptRig::bufferOf(
        A().constantPool({"zero", "one"}).push({A::c8(1), A::c16(0), A::c8(9)}).op(0x26).op(0x26).op(0x26).end());
    rig.run(buf);
    // The second run has to find the same pool again; the bad entry is reported once in each run,
    // which makes two messages.
    rig.run(buf);
    EXPECT_EQ((std::vector<std::string>{"0", "zero", "one", "0", "zero", "one"}), rig.traces());
    EXPECT_EQ(2, rig.log.count("dict_lookup(9) is out of bounds"));

    // With two pools in one buffer the first one stays in force, so entry 0 is still "a" after the
    // second is refused.
    ScriptRig second;
    second.run(A().constantPool({"a"}).constantPool({"b"}).trace(A::c8(0)).end());
    EXPECT_EQ(1, second.log.count("decl_dict was already processed"));
    EXPECT_EQ((std::vector<std::string>{"a"}), second.traces());

    ScriptRig shortPool;
    // Count 3, two terminated strings.
    shortPool.run(A().record(0x88, {3, 0, 'x', 0, 'y', 0}).trace(A::c8(2)).trace(A::c8(1)).end());
    // Entry 2 was promised by the count but has no string, so it reads "<invalid>", unlike an
    // index beyond the count, which printed "0" above. The strings that were present remain
    // usable.
    EXPECT_EQ((std::vector<std::string>{"<invalid>", "y"}), shortPool.traces());
    EXPECT_EQ(1, shortPool.log.count("dict length exceeded"));
}

TEST(Actions, BranchesAndRegisters)
{
    // Storing to a register leaves the value on the stack, so each store is followed by a pop
    // (0x17); without it the stack would grow with every pass. The comparison is negated (0x12)
    // because the branch leaves the loop when it is true.
    ScriptRig rig;
    // i = 0; while (i < 3) { trace(i); i++ } with the counter in register 1.
    rig.run(A()
                .push({A::i32(0)})
                .storeRegister(1)
                .op(0x17)
                .label("top")
                .push({A::reg(1), A::i32(3)})
                .op(0x0F)
                .op(0x12)
                .ifTrue("done")
                .trace(A::reg(1))
                .push({A::reg(1)})
                .op(0x50)
                .storeRegister(1)
                .op(0x17)
                .jump("top")
                .label("done")
                .trace(A::reg(7))
                .end());
    // The final undefined comes from register 7, which is out of range: the push still supplies a
    // value, so the trace has something to print.
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2", "undefined"}), rig.traces());
    EXPECT_EQ(1, rig.log.count("push register[7] -- register out of bounds!"));
}

TEST(Actions, MalformedCodeStaysInBounds)
{
    struct Case {
        const char* name;
        A::Bytes bytes;
        const char* logged;
    };
    // The jump offset 0x8000 is -32768 as a signed 16-bit number, and the long record claims 64
    // bytes but has two. In the unterminated push, the record's length of 2 covers only the type
    // and the letter; the zero behind it is the next action and must not be accepted as the
    // string's terminator.
    const std::vector<Case> cases = {
        {"jump before the buffer", A().record(0x99, {0x00, 0x80}).end().bytes(), "outside the action buffer"},
        {"record longer than the buffer", A::Bytes{0x96, 0x40, 0x00, 0x00, 'a'}, "runs past the action buffer"},
        {"push string without terminator", A::Bytes{0x96, 0x02, 0x00, 0x00, 'a', 0x00}, "push item runs past"},
        {"endless loop", A().label("l").jump("l").bytes(), "ran past"},
        // One budget for the whole nest, or the two bounds multiply into a hang.
        {"endless function called from an endless loop",
         A().defineFunction("spin", {}, A().label("l").jump("l"))
             .label("o")
             .callFunction("spin", {})
             .op(0x17)
             .jump("o")
             .bytes(),
         "ran past"},
    };
    for (const Case& c : cases) {
        ScriptRig rig;
        action_buffer buf;
        buf.append(c.bytes.data(), (int)c.bytes.size());
        rig.run(buf);
        // Exactly one message is required. In the nested loops, a separate budget for each call
        // would report again every time the outer loop called the function.
        EXPECT_EQ(1, rig.log.count(c.logged)) << c.name;
    }
}

TEST(Actions, EndKeepsASetTargetAndTheNormalExitRestoresIt)
{
    // A one-frame sprite placed on the root as "child" gives the target actions something to find.
    const tags::Bytes body = tags::cat({tags::defineSprite(2, 1, tags::showFrame()), [] {
                                            tags::Place p;
                                            p.hasCharacter = true;
                                            p.character = 2;
                                            p.name = "child";
                                            return tags::place(p);
                                        }(),
                                        tags::showFrame()});
    ScriptRig rig(body);
    character* root_clip = rig.movie();
    rig.run(A().setTarget("child").op(0x07).end());
    ASSERT_NE(root_clip, rig.env()->get_target());
    EXPECT_STREQ("child", rig.env()->get_target()->get_name().c_str());
    // The run above left the child as target, so it is reset by hand before the next part.
    rig.env()->set_target(root_clip);
    rig.run(A().setTarget("child").setTarget("").end());
    EXPECT_EQ(root_clip, rig.env()->get_target());
    // Without an End the run ends at the buffer's end and restores the entry target.
    rig.run(A().setTarget("child"));
    EXPECT_EQ(root_clip, rig.env()->get_target());
    // A name that matches no clip must leave the target on the root clip, even though this run
    // finishes with an End.
    rig.run(A().setTarget("nothing").end());
    EXPECT_EQ(root_clip, rig.env()->get_target());
}

TEST(Actions, WithBlocksAnswerFirstAndNestAtMostEight)
{
    ScriptRig rig;
    // The same name gets two values, so the traced text tells which place answered: the clip
    // inside a With block, the local variable outside.
    rig.movie()->set_member(ut_stringi("x"), as_value("root"));
    rig.env()->set_local("x", as_value("local"));
    A a;
    a.push({A::str("_root")}).op(0x1C).with("w1").push({A::str("x")}).op(0x1C).op(0x26).label("w1");
    // Eight Withs on undefined fill the stack; the ninth (on _root) is not entered.
    for (int i = 0; i < 8; i++)
        a.push({A::undef()}).with("all");
    // All the blocks end at one label, so none of them closes before the ninth is reached. Its
    // body still runs, but x is looked up without _root and gives "local".
    a.push({A::str("_root")}).op(0x1C).with("all").push({A::str("x")}).op(0x1C).op(0x26).label("all").end();
    rig.run(a);
    EXPECT_EQ((std::vector<std::string>{"root", "local"}), rig.traces());
    // The refused With has to take its object off the stack too, or one value would remain.
    EXPECT_EQ(0, rig.env()->get_stack_size());
}

TEST(Actions, FrameScriptsRunAsTheMoviePlays)
{
    const tags::Bytes body = tags::cat({tags::doAction(A().trace(A::str("first")).end().bytes()), tags::showFrame(),
                                        tags::doAction(A().trace(A::str("second")).op(0x07).end().bytes()),
                                        tags::showFrame()});
    ScriptRig rig(body, 2);
    const float frame = rig.r->get_frame_time();
    // Four advances on a two-frame movie: if the stop action (0x07) in the second frame did not
    // work, playback would wrap round and trace "first" again. Frames count from 0, so the movie
    // rests on frame 1.
    for (int i = 0; i < 4; i++)
        rig.r->advance(frame);
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), rig.traces());
    EXPECT_EQ(1, rig.movie()->get_current_frame());
}

TEST(Actions, RecordsAreReadOnlyToTheirTagsEnd)
{
    // A DoAction without its End: the next tag is not taken for actions.
    const tags::Bytes body =
        tags::cat({tags::doAction(A().trace(A::str("only")).bytes()), tags::frameLabel("x"), tags::showFrame()});
    // The frame label tag directly follows the unfinished actions. They must still run, with a
    // single message about the lacking End.
    ScriptRig rig(body);
    rig.r->advance(rig.r->get_frame_time());
    EXPECT_EQ((std::vector<std::string>{"only"}), rig.traces());
    EXPECT_EQ(1, rig.log.count("run past their tag"));
}

TEST(Actions, ReadCopiesTheRecordsOfOneTag)
{
    // A tag of code 12 around `body`; the input may end before the tag does (a header claiming more
    // bytes than the file has), where the missing bytes read as zeros.
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        int claimed; // tag length in the header; -1: the body's size
        std::vector<uint8_t> expected;
    };
    const std::vector<uint8_t> longPush = [] {
        std::vector<uint8_t> b{0x96, 0xC8, 0x00, 0x00, 'a', 'b'};
        return b;
    }();
    std::vector<uint8_t> paddedPush = longPush;
    paddedPush.resize(3 + 200, 0);
    paddedPush.push_back(0);
    // Each expected buffer finishes with a zero, so later execution meets an End even if the tag
    // had none. Actions after an End are not copied, as the two trailing 0x06 bytes show. A record
    // whose length field is cut off keeps its opcode but loses the partial length: 0x07, 0x96,
    // 0x02 becomes 0x07, 0x96, 0x00.
    const Case cases[] = {
        {"records up to the End", {0x07, 0x96, 0x02, 0x00, 0x00, 'x', 0x00, 0x06, 0x06}, -1,
         {0x07, 0x96, 0x02, 0x00, 0x00, 'x', 0x00}},
        {"no End", {0x07, 0x06}, -1, {0x07, 0x06, 0x00}},
        {"a record longer than the tag", {0x96, 0x10, 0x00, 0x00, 'y'}, -1, {0x96, 0x10, 0x00, 0x00, 'y', 0x00}},
        {"a length cut by the tag", {0x07, 0x96, 0x02}, -1, {0x07, 0x96, 0x00}},
        {"an empty tag", {}, -1, {0x00}},
        {"input ending inside the tag", longPush, 8, paddedPush},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int length = c.claimed < 0 ? int(c.body.size()) : c.claimed;
        // A tag header is a little-endian 16-bit word with the code above six length bits. For
        // code 12 that is 12 * 64 + 63 = 0x033F, so the bytes are 0x3F and 0x03. The length bits
        // being all ones means that a 32-bit length follows, of which the upper two bytes are zero
        // here.
        std::vector<uint8_t> bytes{uint8_t(12 << 6 | 0x3F), uint8_t(12 >> 2), uint8_t(length), uint8_t(length >> 8), 0,
                                   0};
        bytes.insert(bytes.end(), c.body.begin(), c.body.end());
        // A heap block of exactly the bytes, so a sanitizer sees any read past them.
        std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), block.get());
        ut_file file(ut_file::memory_buffer, int(bytes.size()), block.get());
        stream in(&file, false);
        // With a claimed length, the declared file end is put beyond the real bytes, so that it
        // does not cut the tag before the input runs out.
        in.set_file_end(int(bytes.size()) + (c.claimed < 0 ? 0 : c.claimed));
        ASSERT_EQ(12, in.open_tag());
        action_buffer buf;
        buf.read(&in);
        in.close_tag();
        // The length reported by the buffer includes the zero added at the end.
        EXPECT_EQ(c.expected, std::vector<uint8_t>(buf.data(), buf.data() + buf.get_length()));
    }
}

TEST(Actions, EventHandlerNames)
{
    EXPECT_STREQ("onEnterFrame", event_id(12).get_function_name().c_str());
    EXPECT_STREQ("onReleaseOutside", event_id(3).get_function_name().c_str());
    EXPECT_STREQ("onRollOver", event_id(4).get_function_name().c_str());
    EXPECT_STREQ("onDragOut", event_id(7).get_function_name().c_str());
    // The next lookup comes after the cached names are dropped, so it must be able to build them
    // again.
    clear_standard_fnames();
    EXPECT_STREQ("onLoadStart", event_id(26).get_function_name().c_str());
}

}  // namespace test_ActionTest
}  // namespace
