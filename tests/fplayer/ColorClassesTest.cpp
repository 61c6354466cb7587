/*
 * Checks the script classes Color, ColorTransform and Transform by calling them as a script would
 * and comparing the results with the clip's own matrix and colour transform. ColorRig provides the
 * clip "mc" and shortcuts for building the script objects. In a cxform the first index is the
 * channel (red, green, blue, alpha) and the second picks the multiply term (0) or the add term
 * (1). Writes through a script object should reach the clip, and wrong arguments, wrong objects
 * and removed clips should leave things as they were.
 */
#include "ScriptCalls.h"
#include "fplayer/src/fplayer/as_color.h"
#include "fplayer/src/fplayer/as_geom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
namespace test_ColorClassesTest {

using namespace scripttest;

namespace {

// A rig with a child clip "mc" under the root movie and a way to call globals and members.
struct ColorRig : CallRig {
    // This reference keeps the clip alive even after it has left the display list, so a test that
    // needs the clip gone must also clear it.
    smart_ptr<sprite_instance> mc{rig.movie()->add_empty_movieclip("mc", 1)};

    // Finds the class through the global flash.geom, as a script would, and returns whatever the
    // constructor gives, which can be null or undefined for bad arguments.
    as_value geom(const char* ctor, std::vector<as_value> args)
    {
        return callMember(rig.env(), member(get("flash"), "geom"), ctor, args);
    }
    // Passes the clip itself, because a path such as "mc" is not accepted.
    as_value color() { return global("Color", {as_value((as_object*)mc.get_ptr())}); }
    // Replaces the whole transform: red gets the two given terms and the other channels go back to
    // identity. Call it before color() when a test depends on the transform that the Color object
    // remembers.
    void setCxform(float rMul, float rAdd)
    {
        cxform cx;
        cx.m_[0][0] = rMul;
        cx.m_[0][1] = rAdd;
        mc->store_cxform(cx);
    }
};

// Serves both as the argument of setTransform and as an object of the wrong class that must be
// turned away.
as_value plainObject(player* p, std::vector<std::pair<const char*, as_value>> members)
{
    as_object* obj = new as_object(p);
    for (auto& m : members)
        obj->set_member(ut_stringi(m.first), m.second);
    return as_value(obj);
}

} // namespace

TEST(ColorClass, SetRgbThenGetRgbReturnsTheValueAndKeepsAddTerms)
{
    ColorRig c;
    c.setCxform(1.0f, 40.0f);
    const as_value color = c.color();
    // Every red and blue level, with green walking a stride through its range.
    for (int v = 0; v < (1 << 24); v += 0x010101 * 3 + 0x100) {
        // A level is stored as a fraction of 255 and read back as an integer, so an error of a
        // single level in any channel shows here.
        c.call(color, "setRGB", {as_value(v)});
        ASSERT_EQ(v, (int)c.call(color, "getRGB").to_number()) << std::hex << v;
    }
    // The three channels give 255 / 255, 128 / 255 and 0 / 255 as their multiply terms.
    c.call(color, "setRGB", {as_value(0xFF8000)});
    EXPECT_EQ(0xFF8000, (int)c.call(color, "getRGB").to_number());
    EXPECT_FLOAT_EQ(128.0f / 255.0f, c.mc->get_cxform()->m_[1][0]);
    EXPECT_EQ(0.0f, c.mc->get_cxform()->m_[2][0]);
    EXPECT_EQ(40.0f, c.mc->get_cxform()->m_[0][1]) << "setRGB leaves the add terms";
    EXPECT_EQ(1.0f, c.mc->get_cxform()->m_[3][0]) << "and the alpha terms";
}

TEST(ColorClass, GetRgbIsNotMaskedSoAMultiplyAboveOneSpills)
{
    ColorRig c;
    c.setCxform(2.0f, 0.0f);
    const int rgb = (int)c.call(c.color(), "getRGB").to_number();
    // Red is 2.0 * 255 = 510, which needs nine bits, so after the shift by 16 its top bit lands on
    // bit 24. Green and blue are still at identity and give 255.
    EXPECT_EQ((510 << 16) | (255 << 8) | 255, rgb);
    EXPECT_NE(0, rgb & (1 << 24));
}

TEST(ColorClass, SetTransformScalesTheTransformTheClipHadWhenTheColorWasMade)
{
    ColorRig c;
    c.setCxform(0.8f, 12.0f);
    const as_value color = c.color();
    player* p = c.rig.p.get_ptr();
    // Both rounds must give 0.8 * 50 % = 0.4. Scaling the clip's current value instead would give
    // 0.2 in the second round.
    for (int round = 0; round < 2; round++) {
        c.call(color, "setTransform", {plainObject(p, {{"ra", as_value(50)}})});
        EXPECT_FLOAT_EQ(0.4f, c.mc->get_cxform()->m_[0][0]) << "round " << round;
        EXPECT_EQ(12.0f, c.mc->get_cxform()->m_[0][1]);
    }
    // Despite the separate name, rb also sets the multiply term, as value / 255, so 255 gives 1.0.
    c.call(color, "setTransform", {plainObject(p, {{"rb", as_value(255)}})});
    EXPECT_FLOAT_EQ(1.0f, c.mc->get_cxform()->m_[0][0]);
    c.call(color, "setTransform", {plainObject(p, {{"ra", as_value(50)}, {"rb", as_value(0)}})});
    EXPECT_FLOAT_EQ(0.4f, c.mc->get_cxform()->m_[0][0]) << "the percentage wins over the value";
    c.call(color, "setTransform", {plainObject(p, {{"ga", as_value(std::numeric_limits<double>::infinity())}})});
    EXPECT_EQ(0.0f, c.mc->get_cxform()->m_[1][0]) << "a result that is not finite is stored as 0";
}

TEST(ColorClass, GetTransformReportsEveryChannelFromItsMultiplyTerm)
{
    ColorRig c;
    const as_value t = c.call(c.color(), "getTransform");
    for (const char* name : {"ra", "ga", "ba", "aa"})
        EXPECT_EQ(100.0, ColorRig::member(t, name).to_number()) << name;
    // The add terms are 0 in this new clip, so 255 can only come from the multiply term 1.0, which
    // is also reported as 100 percent above.
    for (const char* name : {"rb", "gb", "bb", "ab"})
        EXPECT_EQ(255.0, ColorRig::member(t, name).to_number()) << name;
}

TEST(ColorClass, WrongTargetsWrongThisAndDeadTargetsDoNothing)
{
    ColorRig c;
    EXPECT_TRUE(c.global("Color", {as_value("mc")}).is_undefined()) << "a path is not a clip";
    EXPECT_TRUE(c.global("Color", {}).is_undefined());

    // A method copied onto a plain object does nothing.
    const as_value color = c.color();
    // The method is the real one, but this is now an object that is not a Color, and the native
    // must notice that before using it.
    const as_value other = plainObject(c.rig.p.get_ptr(), {{"getRGB", ColorRig::member(color, "getRGB")}});
    EXPECT_TRUE(c.call(other, "getRGB").is_undefined());

    // Once the clip is gone the natives find no target.
    weak_ptr<sprite_instance> gone(c.mc.get_ptr());
    // The clip has to leave the display list and lose the rig's reference before the collection.
    // Then all objects are marked as garbage, those reached from the root movie are marked alive,
    // and the rest are cleared; the weak pointer confirms that the clip is gone.
    c.rig.movie()->remove_display_object(c.mc.get_ptr());
    c.mc = nullptr;
    c.rig.p->set_as_garbage();
    c.rig.movie()->this_alive();
    c.rig.p->clear_garbage();
    ASSERT_EQ(nullptr, gone.get_ptr());
    for (as_c_function_ptr f : {as_color_getRGB, as_color_gettransform, as_color_setRGB}) {
        as_value result;
        as_value arg(0x123456);
        // The natives are called directly, so the test manages the stack itself: it pushes the
        // argument, passes a count of 1 with the index of the top, and drops the argument
        // afterwards to keep the stack balanced.
        c.rig.env()->push(arg);
        f(fn_call(&result, color.to_object(), color, c.rig.env(), 1, c.rig.env()->get_top_index()));
        c.rig.env()->drop(1);
        EXPECT_TRUE(result.is_undefined());
    }
}

TEST(ColorTransformClass, ConstructorTakesUpToEightNumbersInMultiplierThenOffsetOrder)
{
    struct Case {
        std::vector<as_value> args;
        cxform expected;
    };
    cxform half;
    half.m_[0][0] = 0.5f;
    cxform all;
    const float values[8] = {0.1f, 0.2f, 0.3f, 0.4f, 5, 6, 7, 8};
    // The first four numbers are multipliers and the last four offsets, so green (i = 1) gets 0.2
    // and 6.
    for (int i = 0; i < 4; i++) {
        all.m_[i][0] = values[i];
        all.m_[i][1] = values[i + 4];
    }
    std::vector<as_value> eight, nine;
    for (float v : values)
        eight.push_back(as_value((double)v));
    // With a ninth argument the constructor ignores them all and gives identity; it does not use
    // the first eight.
    nine = eight;
    nine.push_back(as_value(9));
    const std::vector<Case> cases = {
        {{}, cxform::identity}, {{as_value(0.5)}, half}, {eight, all}, {nine, cxform::identity}};
    ColorRig c;
    for (const Case& k : cases) {
        as_object* obj = c.geom("ColorTransform", k.args).to_object();
        // The type check must come first, because the static_cast below checks nothing itself.
        ASSERT_TRUE(obj && obj->is(28));
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 2; j++)
                EXPECT_FLOAT_EQ(k.expected.m_[i][j], static_cast<as_color_transform*>(obj)->m_cxform.m_[i][j])
                    << k.args.size() << " arguments, term " << i << "," << j;
    }
}

TEST(ColorTransformClass, RgbWriteSetsOffsetsAndZeroesEveryMultiplier)
{
    ColorRig c;
    as_value ct = c.geom("ColorTransform", {});
    // With every multiplier at 0 and the alpha offset at 255, the written colour replaces the
    // clip's own colours completely and is opaque.
    ct.to_object()->set_member(ut_stringi("rgb"), as_value((51 << 16) | (102 << 8) | 153));
    const char* const names[] = {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                                 "redOffset",     "greenOffset",     "blueOffset",     "alphaOffset"};
    const double expected[] = {0, 0, 0, 0, 51, 102, 153, 255};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(expected[i], ColorRig::member(ct, names[i]).to_number()) << names[i];
    // Starts as 1 so that the test can tell an undefined result from an untouched one: the member
    // is found, but it has no readable value.
    as_value rgb(1);
    EXPECT_TRUE(ct.to_object()->get_member(ut_stringi("rgb"), &rgb));
    EXPECT_TRUE(rgb.is_undefined());

    ct.to_object()->set_member(ut_stringi("REDMULTIPLIER"), as_value(0.25));
    EXPECT_EQ(0.25, ColorRig::member(ct, "redMultiplier").to_number()) << "names match without case";
    ct.to_object()->set_member(ut_stringi("blueOffset"), as_value(std::nan("")));
    EXPECT_EQ(0.0, ColorRig::member(ct, "blueOffset").to_number());
    ct.to_object()->set_member(ut_stringi("note"), as_value("x"));
    EXPECT_EQ("x", text(ColorRig::member(ct, "note"))) << "other names are ordinary members";
}

TEST(TransformClass, ConstructorWantsExactlyOneCharacter)
{
    ColorRig c;
    // One argument of the wrong kind gives null, while a wrong number of arguments gives
    // undefined.
    EXPECT_TRUE(c.geom("Transform", {as_value(5)}).is_null());
    EXPECT_TRUE(c.geom("Transform", {}).is_undefined());
    as_object* t = c.geom("Transform", {as_value((as_object*)c.mc.get_ptr())}).to_object();
    ASSERT_TRUE(t && t->is(27));
}

TEST(TransformClass, KeptConcatenatedMatrixIsStaleWhileTheClipsTransformReadIsFresh)
{
    ColorRig c;
    // Made before the root movie moves, so the matrix it holds is the old one.
    const as_value kept = c.geom("Transform", {as_value((as_object*)c.mc.get_ptr())});
    matrix moved;
    moved.m_[0][2] = 100;
    // The parent is moved and not the clip, since a concatenated matrix also takes in the
    // transforms above the clip.
    c.rig.movie()->store_matrix(moved);
    cxform tinted;
    tinted.m_[0][0] = 0.5f;
    c.rig.movie()->store_cxform(tinted);

    // Works only on a value that holds an as_matrix; the cast is unchecked.
    auto tx = [](const as_value& m) { return static_cast<as_matrix*>(m.to_object())->m_matrix.m_[0][2]; };
    EXPECT_EQ(0.0f, tx(ColorRig::member(kept, "concatenatedMatrix"))) << "a snapshot of the last init";
    // Reading the clip's transform member brings its matrices up to date, and every read returns
    // the same object.
    const as_value fresh = ColorRig::member(as_value((as_object*)c.mc.get_ptr()), "transform");
    EXPECT_EQ(100.0f, tx(ColorRig::member(fresh, "concatenatedMatrix")));
    EXPECT_EQ(fresh, ColorRig::member(as_value((as_object*)c.mc.get_ptr()), "transform")) << "one per clip";

    const as_value world = ColorRig::member(kept, "concatenatedColorTransform");
    EXPECT_EQ(0.5, ColorRig::member(world, "redMultiplier").to_number()) << "always read up to date";
}

TEST(TransformClass, AssigningAMatrixMovesTheClipAndAPlainObjectDoesNot)
{
    ColorRig c;
    const as_value t = ColorRig::member(as_value((as_object*)c.mc.get_ptr()), "transform");
    // Stored on the root movie, the object has a holder that remains when the clip is removed
    // further down.
    c.rig.movie()->set_member(ut_stringi("t"), t);
    // A member called tx does not make an object a matrix, so the clip stays at 0.
    t.to_object()->set_member(ut_stringi("matrix"), plainObject(c.rig.p.get_ptr(), {{"tx", as_value(40)}}));
    EXPECT_EQ(0.0f, c.mc->get_matrix()->m_[0][2]);

    // The last two arguments are the translation: 40 ends up in m_[0][2] and 7 in m_[1][2].
    const as_value m = c.geom("Matrix", {as_value(1), as_value(0), as_value(0), as_value(1), as_value(40),
                                         as_value(7)});
    t.to_object()->set_member(ut_stringi("matrix"), m);
    EXPECT_EQ(40.0f, c.mc->get_matrix()->m_[0][2]);
    EXPECT_EQ(7.0f, c.mc->get_matrix()->m_[1][2]);

    const as_value ct = c.geom("ColorTransform", {as_value(0.5)});
    t.to_object()->set_member(ut_stringi("colorTransform"), ct);
    EXPECT_EQ(0.5f, c.mc->get_cxform()->m_[0][0]);
    t.to_object()->set_member(ut_stringi("concatenatedMatrix"), m);
    EXPECT_NE(m, ColorRig::member(t, "concatenatedMatrix")) << "read-only";

    // With the clip gone the object keeps what it is given and touches nothing.
    c.rig.movie()->remove_display_object(c.mc.get_ptr());
    c.mc = nullptr;
    // No clip is left to receive the matrix, so reading it back must return the assigned object
    // itself.
    t.to_object()->set_member(ut_stringi("matrix"), m);
    EXPECT_EQ(m, ColorRig::member(t, "matrix"));
    EXPECT_TRUE(ColorRig::member(t, "concatenatedColorTransform").to_object() != nullptr);
}

TEST(TransformClass, AssigningATransformToAClipCopiesItsMatrixAndColour)
{
    ColorRig c;
    smart_ptr<sprite_instance> other(c.rig.movie()->add_empty_movieclip("other", 2));
    matrix m;
    m.m_[1][2] = 33;
    other->store_matrix(m);
    const as_value t = ColorRig::member(as_value((as_object*)other.get_ptr()), "transform");
    // The assigned object belongs to the other clip; its values are copied, so mc takes the
    // vertical offset 33 from it.
    c.mc->set_member(ut_stringi("transform"), t);
    EXPECT_EQ(33.0f, c.mc->get_matrix()->m_[1][2]);
    // The 33 from the previous assignment must survive, which shows that the number neither
    // changes nor resets the matrix.
    c.mc->set_member(ut_stringi("transform"), as_value(5));
    EXPECT_EQ(33.0f, c.mc->get_matrix()->m_[1][2]) << "anything but a Transform is ignored";
}

}  // namespace test_ColorClassesTest
}  // namespace
