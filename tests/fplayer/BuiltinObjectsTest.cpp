/*
 * Checks the player's built-in script objects: Math, Stage, and the flash package with its event
 * names and its Matrix and Point classes. Values are reached in two ways: native code walks member
 * names from the global object and calls what it finds, or a small bytecode script runs and its
 * trace lines are compared. Expected results are mostly kept as text, so number formatting is part
 * of what is checked. Names are spelled in varying case on purpose, since lookup ignores case.
 */
#include "ScriptCalls.h"
#include "fplayer/src/fplayer/as_geom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace test_BuiltinObjectsTest {

using namespace scripttest;

namespace {

typedef std::vector<std::string> Lines;

const double kNaN = std::nan("");

// The value at a dotted path from the global object, e.g. "flash.geom.Point".
as_value globalPath(player* p, const std::string& path)
{
    as_value v(p->get_global());
    size_t start = 0;
    while (start <= path.size()) {
        const size_t dot = path.find('.', start);
        const std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // A fresh value for each step, so a failed lookup does not leave the parent object
        // standing in for the missing member. For "flash.geom.Point" the steps are flash, geom and
        // Point.
        as_value next;
        v.get_member(part.c_str(), &next);
        v = next;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return v;
}

// new flash.geom.<cls>(args) from native code.
as_value construct(ScriptRig& rig, const char* cls, std::vector<as_value> args)
{
    // The class is called like an ordinary member function of the package object, and the call's
    // result is the new object.
    return callMember(rig.env(), globalPath(rig.p.get_ptr(), "flash.geom"), cls, args);
}

// Prints the two rows as "x from x, x from y, x offset / y from x, y from y, y offset". The cast
// is unchecked, so the value must hold a Matrix. Negative zero prints as "-0", which one
// expectation below depends on.
std::string matrixText(const as_value& v)
{
    const as_matrix* m = static_cast<const as_matrix*>(v.to_object());
    char buf[128];
    std::snprintf(buf, sizeof(buf), "%g %g %g / %g %g %g", m->m_matrix.m_[0][0], m->m_matrix.m_[0][1],
                  m->m_matrix.m_[0][2], m->m_matrix.m_[1][0], m->m_matrix.m_[1][1], m->m_matrix.m_[1][2]);
    return buf;
}

std::string pointText(ScriptRig& rig, const as_value& v)
{
    // Reads through script members rather than the native fields, once in upper case, so each use
    // also covers case-insensitive access.
    as_value x, y;
    as_value(v).get_member("X", &x);
    as_value(v).get_member("y", &y);
    (void)rig;
    return text(x) + "," + text(y);
}

} // namespace

TEST(MathObject, FunctionsAndTheirEdgeRules)
{
    ScriptRig rig;
    as_value math = globalPath(rig.p.get_ptr(), "Math");
    // Rounding sends halves upward, as floor(x + 0.5) does: -2.5 gives -2 and 2.5 gives 3. For max
    // and min a NaN matters by position: a comparison with NaN is false and the second argument
    // wins, so (1, NaN) gives NaN and (NaN, 1) gives 1. A third argument is ignored, a numeric
    // string is converted, and a missing argument gives NaN.
    const struct {
        const char* function;
        std::vector<as_value> args;
        const char* expected;
    } cases[] = {
        {"round", {as_value(-0.5)}, "0"},
        {"round", {as_value(-2.5)}, "-2"},
        {"round", {as_value(2.5)}, "3"},
        {"round", {as_value(1.49999)}, "1"},
        {"max", {as_value(1), as_value(kNaN)}, "NaN"},
        {"max", {as_value(kNaN), as_value(1)}, "1"},
        {"min", {as_value(1), as_value(kNaN)}, "NaN"},
        {"min", {as_value(kNaN), as_value(1)}, "1"},
        {"max", {as_value(1), as_value(5), as_value(9)}, "5"},
        {"min", {as_value(4), as_value(-3)}, "-3"},
        {"atan2", {as_value(1), as_value(0)}, "1.5707963267949"},
        {"pow", {as_value(2), as_value(10)}, "1024"},
        {"ABS", {as_value(-3)}, "3"},
        {"floor", {as_value("2.7")}, "2"},
        {"sqrt", {}, "NaN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, text(callMember(rig.env(), math, c.function, c.args))) << c.function;
    for (int i = 0; i < 20; i++) {
        const double r = callMember(rig.env(), math, "random", {}).to_number();
        // Both ends are accepted, so a result of exactly 1 is not a failure.
        EXPECT_TRUE(r >= 0.0 && r <= 1.0) << r;
    }
}

TEST(MathObject, ScriptsReachItInAnyCaseAndItIsHiddenFromEnumeration)
{
    ScriptRig rig;
    // trace(Math.PI); trace(math.pi == MATH.Pi); trace(Math.SQRT2);
    A s;
    traceMember(s, "Math", "PI");
    // Leaves the first value on the stack while the next line fetches the second; then 0x0E
    // compares the two and 0x26 traces the result. The three spellings must reach the same object
    // and member.
    getVar(s, "math").push({A::str("pi")}).op(0x4E);
    getVar(s, "MATH").push({A::str("Pi")}).op(0x4E).op(0x0E).op(0x26);
    traceMember(s, "Math", "SQRT2");
    s.end();
    rig.run(s);
    EXPECT_EQ((Lines{"3.1415926535898", "true", "1.4142135623731"}), rig.traces());
    // None of the built-in globals shows in a for..in over _global.
    rig.p->get_global()->enumerate(rig.env());
    // enumerate pushes the member names onto the environment's stack, so popping until it is empty
    // visits them all.
    while (rig.env()->get_stack_size() > 0) {
        const std::string name = text(rig.env()->pop());
        for (const char* builtin : {"math", "String", "Number", "Boolean", "parseInt", "parseFloat", "isNaN",
                                    "AsBroadcaster", "flash", "setInterval", "clearInterval"})
            EXPECT_NE(builtin, name);
    }
}

TEST(Stage, SizeFollowsTheRootMovieAndNothingElseAnswers)
{
    // Movie sizes are stored in twips, 20 to a pixel: 550 * 20 = 11000 twips, which the stage
    // reports as 550.
    authoring::SwfWriter::MovieHeader h;
    h.width = 550 * 20;
    h.height = 400 * 20;
    ScriptRig rig(tags::showFrame(), 1, h);
    // trace(Stage.width); trace(Stage.HEIGHT); Stage.extra = 5; trace(Stage.extra); trace(Stage.addListener);
    A s;
    traceMember(s, "Stage", "width");
    traceMember(s, "Stage", "HEIGHT");
    // Object, name and value are pushed in that order for the member assignment. Reading extra
    // back gives undefined, yet the enumeration below lists it.
    getVar(s, "Stage").push({A::str("extra"), A::i32(5)}).op(0x4F);
    traceMember(s, "Stage", "extra");
    traceMember(s, "Stage", "addListener");
    s.end();
    rig.run(s);
    EXPECT_EQ((Lines{"550", "400", "undefined", "undefined"}), rig.traces());

    rig.p->get_stage()->enumerate(rig.env());
    std::vector<std::string> names;
    while (rig.env()->get_stack_size() > 0)
        names.push_back(text(rig.env()->pop()));
    // Sorted so that the comparison does not depend on the order of enumeration.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((Lines{"extra", "height", "width"}), names);

    // Another movie becomes the player's root: the stage answers with its size.
    authoring::SwfWriter::MovieHeader small;
    small.width = 100 * 20;
    rig.files.add("small.swf", authoring::SwfWriter::movie(small, tags::showFrame(), false));
    // Loading the second movie replaces the root without rebuilding the stage, so the size has to
    // be looked up on each read instead of being kept from the first movie.
    smart_ptr<root> other = rig.p->load_file("small.swf");
    as_value w;
    rig.p->get_stage()->get_member(ut_stringi("width"), &w);
    EXPECT_EQ(100, w.to_number());
}

TEST(Stage, WithoutARootTheSizeIsZero)
{
    smart_ptr<player> p(new player(nullptr));
    as_value w;
    // The member is still found without a root: the lookup returns true and the value is 0, not
    // undefined.
    ASSERT_TRUE(p->get_stage()->get_member(ut_stringi("Width"), &w));
    EXPECT_EQ(0, w.to_number());
}

TEST(FlashPackage, EventsAndGeometryClasses)
{
    ScriptRig rig;
    player* p = rig.p.get_ptr();
    EXPECT_EQ("click", text(globalPath(p, "flash.Events.MouseEvent.CLICK")));
    // Compares object identity: both spellings must lead to one package object, not to two with
    // equal contents.
    EXPECT_EQ(globalPath(p, "flash.Events").to_object(), globalPath(p, "flash.events").to_object());
    EXPECT_TRUE(globalPath(p, "flash.Events").to_object()->is(39));
    EXPECT_TRUE(globalPath(p, "flash.Events.MouseEvent").to_object()->is(40));
    // trace(new flash.geom.Point(1, 2).x)
    A s;
    // Arguments go on the stack last one first, followed by their count: 2, then 1, then the count
    // 2. The script then reads y, so the trace shows 2.
    s.push({A::i32(2), A::i32(1), A::i32(2)});
    getVar(s, "flash").push({A::str("geom")}).op(0x4E).push({A::str("Point")}).op(0x53);
    s.push({A::str("y")}).op(0x4E).op(0x26).end();
    rig.run(s);
    EXPECT_EQ((Lines{"2"}), rig.traces());
}

TEST(GeomMatrix, ConstructorOrderAndOperationsApplyAfterTheCurrentTransform)
{
    ScriptRig rig;
    as_environment* env = rig.env();
    EXPECT_EQ("1 0 0 / 0 1 0", matrixText(construct(rig, "Matrix", {})));
    // Arguments that are left out keep their identity values.
    EXPECT_EQ("2 0 0 / 0 1 0", matrixText(construct(rig, "Matrix", {as_value(2)})));
    // The first two arguments fill the first row, the next two the second, and the last pair is
    // the offset; the seventh is ignored.
    EXPECT_EQ("1 2 5 / 3 4 6",
              matrixText(construct(rig, "Matrix", {as_value(1), as_value(2), as_value(3), as_value(4), as_value(5),
                                                   as_value(6), as_value(7)})));
    // The second argument feeds y into x: for the point (0, 2), x = 1 * 0 + 0.5 * 2 = 1 and y
    // stays 2.
    const as_value half = construct(rig, "Matrix", {as_value(1), as_value(0.5)});
    const as_value moved = callMember(env, half, "transformPoint", {construct(rig, "Point", {as_value(0), as_value(2)})});
    EXPECT_EQ("1,2", pointText(rig, moved));

    // Scaling first leaves the later offset at 10. In the reverse order below, the scale also
    // applies to the offset, giving 10 * 2 = 20.
    as_value a = construct(rig, "Matrix", {});
    callMember(env, a, "scale", {as_value(2), as_value(2)});
    callMember(env, a, "translate", {as_value(10), as_value(0)});
    EXPECT_EQ("2 0 10 / 0 2 0", matrixText(a));
    as_value b = construct(rig, "Matrix", {});
    callMember(env, b, "translate", {as_value(10), as_value(0)});
    callMember(env, b, "scale", {as_value(2), as_value(2)});
    EXPECT_EQ("2 0 20 / 0 2 0", matrixText(b));
    // One infinite argument cancels the whole call: the x offset stays 20 although its own
    // argument was a finite 1.
    callMember(env, b, "translate", {as_value(1), as_value(INFINITY)});
    EXPECT_EQ("2 0 20 / 0 2 0", matrixText(b));

    as_value r = construct(rig, "Matrix", {});
    callMember(env, r, "rotate", {as_value(M_PI / 2)});
    const as_matrix* rm = static_cast<const as_matrix*>(r.to_object());
    // The cosine of a quarter turn is not exactly zero after rounding, hence the tolerance, while
    // the sine entries come out as exactly -1 and 1.
    EXPECT_NEAR(0, rm->m_matrix.m_[0][0], 1e-6);
    EXPECT_EQ(-1, rm->m_matrix.m_[0][1]);
    EXPECT_EQ(1, rm->m_matrix.m_[1][0]);

    as_value c = construct(rig, "Matrix", {as_value(1), as_value(0), as_value(0), as_value(1), as_value(3)});
    // The argument is applied after the current transform, so the offset 3 is doubled to 6.
    callMember(env, c, "concat", {construct(rig, "Matrix", {as_value(2), as_value(0), as_value(0), as_value(2)})});
    EXPECT_EQ("2 0 6 / 0 2 0", matrixText(c));
    // Cloned before the inversion, so the unchanged text at the end shows that the copy shares no
    // state with the original.
    const as_value copy = callMember(env, c, "clone", {});
    callMember(env, c, "invert", {});
    // The inverse scale is 1 / 2 = 0.5 and the offset is -(0.5 * 6) = -3; the zero entries come
    // out negative.
    EXPECT_EQ("0.5 -0 -3 / -0 0.5 -0", matrixText(c));
    EXPECT_EQ("2 0 6 / 0 2 0", matrixText(copy));
}

TEST(GeomMatrix, SingularInverseKeepsTheNegatedTranslationAndWrongThisDoesNothing)
{
    ScriptRig rig;
    // All four scale and skew entries are zero, so no inverse exists. The result is an identity
    // matrix with the offset negated, from (5, 7) to (-5, -7).
    as_value m = construct(rig, "Matrix", {as_value(0), as_value(0), as_value(0), as_value(0), as_value(5), as_value(7)});
    callMember(rig.env(), m, "invert", {});
    EXPECT_EQ("1 0 -5 / 0 1 -7", matrixText(m));
    // A Matrix method moved onto a plain object, or called without its arguments.
    as_value method;
    m.get_member("translate", &method);
    smart_ptr<as_object> plain(new as_object(rig.p.get_ptr()));
    plain->set_member(ut_stringi("translate"), method);
    EXPECT_TRUE(callMember(rig.env(), as_value(plain.get_ptr()), "translate", {as_value(1), as_value(1)}).is_undefined());
    // Translate with one argument and concat with an object that is not a Matrix must both leave
    // the matrix as it was.
    callMember(rig.env(), m, "translate", {as_value(1)});
    callMember(rig.env(), m, "concat", {as_value(plain.get_ptr())});
    EXPECT_EQ("1 0 -5 / 0 1 -7", matrixText(m));
}

TEST(GeomPoint, LengthIsReadOnlyAndNormalizeScales)
{
    ScriptRig rig;
    as_environment* env = rig.env();
    // A single argument is not enough: the point falls back to 0,0 instead of taking x = 3.
    EXPECT_EQ("0,0", pointText(rig, construct(rig, "Point", {as_value(3)})));
    as_value p = construct(rig, "Point", {as_value(3), as_value(4)});
    as_value len;
    p.get_member("length", &len);
    EXPECT_EQ(5, len.to_number());
    // The write is ignored under another spelling too, and the length is still sqrt(9 + 16) = 5.
    p.to_object()->set_member(ut_stringi("LENGTH"), as_value(10));
    p.get_member("length", &len);
    EXPECT_EQ(5, len.to_number());
    p.to_object()->set_member(ut_stringi("X"), as_value(6));
    EXPECT_EQ("6,4", pointText(rig, p));
    EXPECT_EQ("7,5", pointText(rig, callMember(env, p, "add", {construct(rig, "Point", {as_value(1), as_value(1)})})));
    // Starts from 6,4 again, so the add above returned a new point and did not change this one.
    EXPECT_EQ("5,3",
              pointText(rig, callMember(env, p, "subtract", {construct(rig, "Point", {as_value(1), as_value(1)})})));
    EXPECT_TRUE(callMember(env, p, "add", {as_value(3)}).is_undefined());

    as_value n = construct(rig, "Point", {as_value(3), as_value(4)});
    // A target length of 0 leaves the point alone instead of collapsing it to the origin.
    callMember(env, n, "normalize", {as_value(0)});
    EXPECT_EQ("3,4", pointText(rig, n));
    // Each coordinate is multiplied by 1 / 5, so 3,4 becomes 0.6,0.8, within the tolerance for
    // rounding.
    callMember(env, n, "normalize", {as_value(1)});
    const as_point* np = static_cast<const as_point*>(n.to_object());
    EXPECT_NEAR(0.6, np->m_point.m_x, 1e-6);
    EXPECT_NEAR(0.8, np->m_point.m_y, 1e-6);
    // A zero-length point has no direction: dividing by its length gives NaN in both coordinates.
    as_value zero = construct(rig, "Point", {as_value(0), as_value(0)});
    callMember(env, zero, "normalize", {as_value(1)});
    EXPECT_EQ("NaN,NaN", pointText(rig, zero));
}

}  // namespace test_BuiltinObjectsTest
}  // namespace
