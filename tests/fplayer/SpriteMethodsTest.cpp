/*
 * Runs the script methods of movie clips against a small movie built in memory and checks results,
 * clip state, traces and logged errors. Each test makes a ClipRig, which loads the movie, advances
 * it once and empties the log, so what is logged afterwards comes from the test itself. Most calls
 * go through the member lookup and argument stack that a script would use; a few tests run
 * assembled bytecode or call the host interface directly. Script values are in pixels and script
 * depths, while the player's matrices and canvases use twips, 20 to a pixel, and its display list
 * has depths 16384 higher.
 */
#include "support/RecordingRenderHandler.h"
#include "ScriptRig.h"
#include "support/TestTexture.h"
#include "fplayer/src/fplayer/generic_character.h"
#include "fplayer/src/fplayer/tag_loader.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/fplayer_canvas.h"
#include "fplayer/src/fplayer/listener.h"
#include "fplayer/src/fplayer/sprite_instance.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>
#include <vector>

namespace {
namespace test_SpriteMethodsTest {

using namespace fplayer;
using scripttest::ScriptRig;
using authoring::SwfWriter;
namespace tags = authoring::swftags;
typedef authoring::ActionAssembler A;

namespace {

typedef std::vector<std::string> Lines;

// The offsets are twips: x 2000 puts the clip at _x 100. The depth is that of the display list, so
// 2 here reads as -16382 from a script.
tags::Bytes placeNamed(uint16_t id, uint16_t depth, const std::string& name, int32_t x, int32_t y)
{
    tags::Place p;
    p.depth = depth;
    p.hasCharacter = true;
    p.character = id;
    p.hasMatrix = true;
    p.matrix.translateX = x;
    p.matrix.translateY = y;
    p.name = name;
    return tags::place(p);
}

// "anim": four empty frames at depth 1; "box" and "other": 50 x 30 pixel clips at (100, 50)
// and (120, 60); "holder" with a child "inner" of the same symbol. The symbol is exported as
// "sym" and traces "loaded" in its first frame.
tags::Bytes clipMovie()
{
    const tags::Bytes symFrame = tags::cat({tags::placeObject(1, 1, SwfWriter::Matrix{}),
                                            tags::doAction(A().trace(A::str("loaded")).end().bytes()),
                                            tags::showFrame(), tags::end()});
    const tags::Bytes animFrames =
        tags::cat({tags::showFrame(), tags::showFrame(), tags::showFrame(), tags::showFrame(), tags::end()});
    // Definitions come before the tags that refer to their ids. The shape is 1000 x 600 twips,
    // which gives the 50 x 30 pixels; depths 1 to 4 are taken by the placed clips, so tests put
    // new ones elsewhere.
    return tags::cat({tags::defineShape(1, 0, 1000, 0, 600), tags::defineSprite(2, 1, symFrame),
                      tags::defineSprite(3, 4, animFrames),
                      tags::defineSprite(4, 1, tags::cat({placeNamed(2, 1, "inner", 0, 0), tags::showFrame(), tags::end()})),
                      tags::exportAssets({{2, "sym"}}), placeNamed(3, 1, "anim", 0, 0),
                      placeNamed(2, 2, "box", 2000, 1000), placeNamed(2, 3, "other", 2400, 1200),
                      placeNamed(4, 4, "holder", 0, 4000), tags::showFrame()});
}

struct ClipRig : ScriptRig {
    ClipRig() : ScriptRig(clipMovie())
    {
        // Lets the placed clips run their first frame here. Their "loaded" traces are then cleared
        // with the rest of the log, so a test that expects one sees only those of clips it made.
        r->advance(1.0f);
        log.lines().clear();
    }
    // Takes a dotted path such as "holder.inner". Returns null both when nothing is found and when
    // the target is not a clip, so a null result alone does not prove that the name is free.
    sprite_instance* clip(const char* path)
    {
        as_object* o = movie()->find_target(path);
        return o && o->is(2) ? static_cast<sprite_instance*>(o) : nullptr;
    }
    // Calls the method the object answers for the name, as a script's CallMethod does.
    as_value invoke(as_object* self, const char* method, const std::vector<as_value>& args = {})
    {
        as_environment* e = env();
        // Remembered so that the stack can be brought back to this height whatever the call leaves
        // on it. The arguments are pushed last to first, which puts the first one on top, where
        // the top index passed to call_method points.
        const int depth = e->get_stack_size();
        for (int i = (int)args.size() - 1; i >= 0; i--)
            e->push(args[i]);
        as_value fn;
        self->get_member(ut_stringi(method), &fn);
        const as_value out = call_method(fn, e, as_value(self), (int)args.size(), e->get_top_index(), method);
        e->drop(e->get_stack_size() - depth);
        return out;
    }
    // The text is copied into the returned string while the local buffer that to_string() works
    // with is still alive.
    std::string call(as_object* self, const char* method, const std::vector<as_value>& args = {})
    {
        ut_string text;
        return invoke(self, method, args).to_string(text).c_str();
    }
    // Returns a bare pointer that nothing here holds on to. Wrap it in a value for a single call,
    // or keep a smart_ptr when it is used over several, as the test of points between spaces does.
    as_object* object(const std::vector<std::pair<const char*, as_value>>& members)
    {
        as_object* o = new as_object(p.get_ptr());
        for (const auto& m : members)
            o->set_member(ut_stringi(m.first), m.second);
        return o;
    }
    // Reads through get_member(), so built-in properties such as _x work like plain members. A
    // name the object lacks gives "undefined".
    std::string member(as_object* o, const char* name)
    {
        as_value v;
        o->get_member(ut_stringi(name), &v);
        ut_string text;
        return v.to_string(text).c_str();
    }
    // Strips the two-character "E:" mark but keeps the line break, which is why expected messages
    // end in \n. Nothing is consumed: each call returns all errors since the rig was made, so a
    // test usually compares them once, in order.
    Lines errors() const
    {
        Lines out;
        for (const std::string& l : testkit::PlayerLog::lines())
            if (l.rfind("E:", 0) == 0)
                out.push_back(l.substr(2));
        return out;
    }
};

} // namespace

TEST(MovieClipMethods, DepthsAreDisplayListDepthsMinus16384)
{
    ClipRig rig;
    // "anim" sits at list depth 1, and 1 - 16384 = -16383.
    EXPECT_EQ("-16383", rig.call(rig.clip("anim"), "getDepth"));
    rig.call(rig.movie(), "createEmptyMovieClip", {as_value("a"), as_value(5)});
    EXPECT_EQ("5", rig.call(rig.clip("a"), "getDepth"));
    EXPECT_EQ("6", rig.call(rig.movie(), "getNextHighestDepth"));
    EXPECT_EQ("a", rig.member(rig.clip("a"), "_name"));
    // getInstanceAtDepth reads the same depths back.
    EXPECT_EQ(rig.clip("a"), rig.invoke(rig.movie(), "getInstanceAtDepth", {as_value(5)}).to_object());
    // An unused depth gives null without an error; the full error list checked below has no line
    // for it.
    EXPECT_EQ("null", rig.call(rig.movie(), "getInstanceAtDepth", {as_value(7)}));
    // An empty clip has no room for a second one at its depth.
    rig.call(rig.movie(), "createEmptyMovieClip", {as_value("b"), as_value(5)});
    // The clip made first is gone: creating "b" at depth 5 replaced "a".
    EXPECT_EQ(nullptr, rig.clip("a"));
    rig.call(rig.movie(), "createEmptyMovieClip", {as_value("c")});
    EXPECT_EQ(Lines{"createEmptyMovieClip needs 2 args\n"}, rig.errors());
    // The largest script depth does not wrap around to a negative list depth.
    rig.call(rig.movie(), "createEmptyMovieClip", {as_value("top"), as_value(2147483647.0)});
    // 2147483647 + 16384 does not fit in 32 bits and would wrap to -2147467265.
    EXPECT_NE(nullptr, rig.clip("top"));
}

TEST(MovieClipMethods, GotoAndFrameStepping)
{
    ClipRig rig;
    sprite_instance* anim = rig.clip("anim");
    anim->set_play_state(character::PLAY);
    // No frame has this label. The call leaves the clip playing, unlike the undefined argument
    // further down, which leaves it stopped.
    rig.call(anim, "gotoAndPlay", {as_value("intro")});
    EXPECT_EQ(character::PLAY, anim->get_play_state());
    rig.call(anim, "gotoAndStop", {as_value(3)});
    // Scripts count frames from 1 and get_current_frame() from 0, so frame 3 is index 2.
    EXPECT_EQ(2, anim->get_current_frame());
    EXPECT_EQ(character::STOP, anim->get_play_state());
    rig.call(anim, "gotoAndPlay", {as_value()});
    EXPECT_EQ(character::STOP, anim->get_play_state());
    // A string holding a number is taken as a frame number, not as a label: "2" goes to index 1.
    rig.call(anim, "gotoAndPlay", {as_value("2")});
    EXPECT_EQ(1, anim->get_current_frame());
    EXPECT_EQ(character::PLAY, anim->get_play_state());
    rig.call(anim, "gotoAndPlay");
    EXPECT_EQ(Lines{"error: sprite_goto_and_play needs one arg\n"}, rig.errors());
    // Frame numbers beyond any int name no frame: the clip stops where it is.
    for (const char* frame : {"99999999999", "-99999999999", "nan"}) {
        // Set to playing before each round, so that the stop seen afterwards is the work of this
        // call and not left from the round before.
        anim->set_play_state(character::PLAY);
        rig.call(anim, "gotoAndPlay", {as_value(frame)});
        EXPECT_EQ(1, anim->get_current_frame()) << frame;
        EXPECT_EQ(character::STOP, anim->get_play_state()) << frame;
    }

    // Frame 4 is the last. nextFrame has nowhere to go and prevFrame on frame 1 likewise; the
    // index stays put, but the clip stops all the same.
    rig.call(anim, "gotoAndStop", {as_value(4)});
    anim->set_play_state(character::PLAY);
    rig.call(anim, "nextFrame");
    EXPECT_EQ(3, anim->get_current_frame());
    EXPECT_EQ(character::STOP, anim->get_play_state());
    rig.call(anim, "gotoAndStop", {as_value(1)});
    anim->set_play_state(character::PLAY);
    rig.call(anim, "prevFrame");
    EXPECT_EQ(0, anim->get_current_frame());
    EXPECT_EQ(character::STOP, anim->get_play_state());
    rig.call(anim, "play");
    EXPECT_EQ(character::PLAY, anim->get_play_state());
    rig.call(anim, "stop");
    EXPECT_EQ(character::STOP, anim->get_play_state());
}

TEST(MovieClipMethods, HitTestForms)
{
    ClipRig rig;
    sprite_instance* box = rig.clip("box"); // 100..150 x 50..80 pixels
    struct Case {
        std::vector<as_value> args;
        const char* result;
    };
    // The point (10, 20) would lie inside the clip's own 50 x 30 content, so its "false" shows
    // that points are taken in the movie's space. "other" covers 120..170 x 60..90 and shares
    // 120..150 x 60..80 with the box; the content of "holder" begins at y 200, below it.
    const Case cases[] = {
        {{as_value(110), as_value(60)}, "true"},
        {{as_value(10), as_value(20)}, "false"},
        {{as_value("110"), as_value("60")}, "false"},            // strings test (0, 0)
        {{as_value(110), as_value(60), as_value(true), as_value(1)}, "true"}, // shape flag ignored
        {{as_value(110), as_value(60), as_value(true)}, "true"},
        {{as_value("other")}, "true"},                            // bounds overlap
        {{as_value("holder")}, "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, rig.call(box, "hitTest", c.args));
    EXPECT_EQ("false", rig.call(box, "hitTest", {as_value("nothing")}));
    EXPECT_EQ("false", rig.call(box, "hitTest"));
    // An unknown target and a call without arguments both answer "false", and only the logged
    // message tells them apart.
    EXPECT_EQ((Lines{"hitTest: can't find target\n", "hitTest() wrong parameters\n"}), rig.errors());
}

TEST(MovieClipMethods, SwapDepths)
{
    ClipRig rig;
    sprite_instance* box = rig.clip("box");
    sprite_instance* other = rig.clip("other");
    rig.call(box, "swapDepths", {as_value(static_cast<as_object*>(other))});
    // The two clips trade list depths 2 and 3, so the box now reads 3 - 16384 = -16381.
    EXPECT_EQ("-16381", rig.call(box, "getDepth"));
    EXPECT_EQ("-16382", rig.call(other, "getDepth"));
    EXPECT_EQ(other, rig.movie()->get_display_list().get_character_at_depth(2));
    rig.call(box, "swapDepths", {as_value(10)}); // a free depth: moved there
    EXPECT_EQ("10", rig.call(box, "getDepth"));
    // Script depth 10 is list depth 10 + 16384 = 16394.
    EXPECT_EQ(box, rig.movie()->get_display_list().get_character_at_depth(16394));
    // "other" holds list depth 2 since the first swap, which is -16382 to a script, so it receives
    // the box's depth 10 in exchange.
    rig.call(box, "swapDepths", {as_value(-16382)}); // occupied by "other": swapped
    EXPECT_EQ("10", rig.call(other, "getDepth"));

    // From here on each call is refused, for a different reason each time: the root, a clip with
    // another parent, a string that is no depth, no argument, and a null object. The errors must
    // come in this order.
    rig.call(rig.movie(), "swapDepths", {as_value(3)});
    rig.call(box, "swapDepths", {as_value(static_cast<as_object*>(rig.clip("holder.inner")))});
    rig.call(box, "swapDepths", {as_value("x")});
    rig.call(box, "swapDepths");
    rig.call(box, "swapDepths", {as_value(static_cast<as_object*>(nullptr))});
    EXPECT_EQ((Lines{"can't do _root.swapDepths\n", "MovieClips should have the same parent\n",
                     "swapDepths has received invalid arg\n", "swapDepths needs one arg\n",
                     "It is impossible to swap NULL character\n"}),
              rig.errors());
}

TEST(MovieClipMethods, DuplicateAndAttachCopyTheirInitObjects)
{
    ClipRig rig;
    sprite_instance* box = rig.clip("box");
    rig.call(box, "duplicateMovieClip", {as_value("b"), as_value(20), as_value(rig.object({{"x", as_value(5)}}))});
    ASSERT_NE(nullptr, rig.clip("b"));
    // "x" is an ordinary member copied from the init object; it has nothing to do with the
    // position in "_x".
    EXPECT_EQ("5", rig.member(rig.clip("b"), "x"));
    EXPECT_EQ("100", rig.member(rig.clip("b"), "_x")); // the source's transform
    rig.call(box, "duplicateMovieClip",
             {as_value("c"), as_value(21), as_value(rig.object({{"x", as_value(5)}})), as_value(1)});
    // With a fourth argument of 1 the duplicate does not get the init object's members.
    // attachMovie below also receives an extra 1 but still copies them.
    EXPECT_EQ("undefined", rig.member(rig.clip("c"), "x"));

    rig.call(rig.movie(), "attachMovie",
             {as_value("sym"), as_value("d"), as_value(22), as_value(rig.object({{"y", as_value(7)}})), as_value(1)});
    sprite_instance* d = rig.clip("d");
    ASSERT_NE(nullptr, d);
    EXPECT_EQ("7", rig.member(d, "y"));
    EXPECT_EQ("22", rig.call(d, "getDepth"));
    // The attached clip has run its first advance, and so its frame script, before the call
    // returns; duplicates run theirs with the next frame.
    EXPECT_EQ(Lines{"loaded"}, rig.traces());

    // An unknown symbol name gives null and logs nothing, as the error list at the end of the test
    // shows.
    EXPECT_EQ("null", rig.call(rig.movie(), "attachMovie", {as_value("nosuch"), as_value("e"), as_value(23)}));
    rig.call(rig.movie(), "duplicateMovieClip", {as_value("f"), as_value(24)});
    rig.call(rig.movie(), "attachMovie", {as_value("sym"), as_value("g")});
    EXPECT_EQ((Lines{"can't clone _root\n", "attachMovie needs 3 or 4 args\n"}), rig.errors());
}

TEST(MovieClipMethods, AttachedClipCopiesTheParentsTransformsInsteadOfSharingThem)
{
    ClipRig rig;
    sprite_instance* box = rig.clip("box");
    rig.call(box, "attachMovie", {as_value("sym"), as_value("child"), as_value(1)});
    sprite_instance* child = rig.clip("box.child");
    ASSERT_NE(nullptr, child);
    // Compares the pointers: parent and child must not refer to the same matrix object, or moving
    // one would move the other.
    EXPECT_NE(box->get_matrix(), child->get_matrix());
    // The x offset in twips: the box stands at 100 pixels, and the new child starts with a copy of
    // that.
    EXPECT_FLOAT_EQ(2000, child->get_matrix()->m_[0][2]);
    // The parent changes and goes away; the child keeps its own copy.
    box->set_member(ut_stringi("_x"), as_value(300));
    EXPECT_FLOAT_EQ(2000, child->get_matrix()->m_[0][2]);
    // Keeps the child alive after its parent is removed, so that its matrix can still be read.
    smart_ptr<sprite_instance> keep(child);
    rig.call(box, "removeMovieClip");
    EXPECT_EQ(nullptr, rig.clip("box"));
    EXPECT_FLOAT_EQ(2000, keep->get_matrix()->m_[0][2]);
}

TEST(MovieClipMethods, BoundsAndPointsBetweenSpaces)
{
    ClipRig rig;
    sprite_instance* inner = rig.clip("holder.inner"); // content 0..50 x 0..30, holder at (0, 200)
    // Doubles the holder's width only. A point of "inner" reaches the root as (2x, y + 200), so
    // the content 0..50 x 0..30 becomes 0..100 x 200..230.
    rig.clip("holder")->set_member(ut_stringi("_xscale"), as_value(200));
    auto bounds = [&](const std::vector<as_value>& args) {
        as_object* o = rig.invoke(inner, "getBounds", args).to_object();
        std::string s;
        for (const char* n : {"xMin", "yMin", "xMax", "yMax"})
            s += rig.member(o, n) + " ";
        return s;
    };
    // Without an argument the bounds are in the clip's own space, so the holder's scale and offset
    // do not show.
    EXPECT_EQ("0 0 50 30 ", bounds({}));
    EXPECT_EQ("0 200 100 230 ", bounds({as_value(static_cast<as_object*>(rig.movie()))}));

    as_object* pt = rig.object({{"x", as_value(1)}, {"y", as_value(2)}});
    smart_ptr<as_object> hold(pt);
    // The point object is changed in place: (1, 2) becomes (2 * 1, 2 + 200) = (2, 202), and the
    // reverse call must bring it back to (1, 2).
    rig.call(inner, "localToGlobal", {as_value(pt)});
    EXPECT_EQ("2", rig.member(pt, "x"));
    EXPECT_EQ("202", rig.member(pt, "y"));
    rig.call(inner, "globalToLocal", {as_value(pt)});
    EXPECT_EQ("1", rig.member(pt, "x"));
    EXPECT_EQ("2", rig.member(pt, "y"));
}

TEST(MovieClipMethods, StartDragConstrainsWithDefaultsAndStopDragEndsItOnlyForTheDraggedClip)
{
    ClipRig rig;
    sprite_instance* box = rig.clip("box");
    rig.call(box, "startDrag", {as_value(true), as_value(0), as_value(0)});
    const character::drag_state& d = rig.r->m_drag_state;
    EXPECT_EQ(box, d.m_character);
    EXPECT_TRUE(d.m_lock_center);
    EXPECT_TRUE(d.m_constrained);
    EXPECT_FLOAT_EQ(0, d.m_left);
    EXPECT_FLOAT_EQ(0, d.m_top);
    // The right and bottom limits were not passed. The default is 9999 pixels, or 199980 twips.
    EXPECT_FLOAT_EQ(199980, d.m_right);
    EXPECT_FLOAT_EQ(199980, d.m_bottom);
    // Another clip's stopDrag must leave the current drag alone.
    rig.call(rig.clip("other"), "stopDrag");
    EXPECT_EQ(box, rig.r->m_drag_state.m_character);
    rig.call(box, "stopDrag");
    EXPECT_EQ(nullptr, rig.r->m_drag_state.m_character);
    rig.call(box, "startDrag");
    // The limits of the earlier drag must not carry over to one started without arguments.
    EXPECT_FALSE(rig.r->m_drag_state.m_constrained);
}

TEST(MovieClipMethods, FillAndLineStylesFromScriptArguments)
{
    struct Case {
        const char* method;
        std::vector<as_value> args;
        uint8_t r, g, b, a;
        uint16_t width; // lineStyle only
    };
    const double nan = std::nan("");
    // Alpha is a percentage: 50 gives 127.5, cut to 127, and 150 is held at 255. Width is held at
    // 255 pixels, 255 * 20 = 5100 twips. NaN differs by method and argument: it gives alpha 0 in
    // beginFill, but alpha 255 and the full width in lineStyle.
    const Case cases[] = {
        {"beginFill", {as_value(0xFF0000), as_value(50)}, 255, 0, 0, 127, 0},
        {"beginFill", {as_value(0xFF0000), as_value(150)}, 255, 0, 0, 255, 0},
        {"beginFill", {}, 0, 0, 0, 255, 0},
        {"beginFill", {as_value(0x123456), as_value(nan)}, 0x12, 0x34, 0x56, 0, 0},
        {"lineStyle", {as_value(300)}, 0, 0, 0, 255, 5100},
        {"lineStyle", {as_value(nan), as_value(0x00FF00), as_value(nan)}, 0, 255, 0, 255, 5100},
        {"lineStyle", {as_value(2), as_value(0x0000FF), as_value(50)}, 0, 0, 255, 127, 40},
    };
    for (const Case& c : cases) {
        // A fresh rig for each case keeps the canvas empty, so the style under test is the only
        // one, at index 0.
        ClipRig rig;
        sprite_instance* box = rig.clip("box");
        rig.call(box, c.method, c.args);
        canvas* cv = box->get_canvas();
        ASSERT_NE(nullptr, cv);
        rgba got;
        if (std::string(c.method) == "beginFill") {
            ASSERT_EQ(1, cv->get_fill_styles().size()) << c.method;
            got = cv->get_fill_styles()[0].m_color;
        } else {
            ASSERT_EQ(1, cv->get_line_styles().size()) << c.method;
            got = cv->get_line_styles()[0].m_color;
            EXPECT_EQ(c.width, cv->get_line_styles()[0].m_width);
        }
        EXPECT_EQ(c.r, got.m_r);
        EXPECT_EQ(c.g, got.m_g);
        EXPECT_EQ(c.b, got.m_b);
        EXPECT_EQ(c.a, got.m_a) << c.method << " " << c.args.size();
    }
}

TEST(MovieClipMethods, DrawingCanvasIsMadeOnFirstUseAndDroppedByClear)
{
    ClipRig rig;
    sprite_instance* box = rig.clip("box");
    // Clearing a clip that has drawn nothing must not create a canvas.
    rig.call(box, "clear");
    EXPECT_FALSE(box->has_canvas());
    // One argument is too few for a move, yet the call still creates the canvas; it just adds no
    // path.
    rig.call(box, "moveTo", {as_value(1)});
    EXPECT_TRUE(box->has_canvas());
    EXPECT_EQ(0, box->get_canvas()->get_paths().size());
    rig.call(box, "lineStyle");
    // Without arguments lineStyle selects style 0.
    EXPECT_EQ(0, box->get_canvas()->m_current_line);
    rig.call(box, "moveTo", {as_value(10), as_value(10)});
    rig.call(box, "lineTo", {as_value(20), as_value(10)});
    rig.call(box, "curveTo", {as_value(25), as_value(15), as_value(20), as_value(20)});
    // The curve ends at x 20 pixels, 400 twips; its last two arguments are the end point, the
    // first two the control point.
    EXPECT_FLOAT_EQ(400, box->get_canvas()->m_current_x);
    // A duplicate draws the same.
    rig.call(box, "duplicateMovieClip", {as_value("copy"), as_value(30)});
    sprite_instance* copy = rig.clip("copy");
    ASSERT_TRUE(copy && copy->has_canvas());
    EXPECT_EQ(box->get_canvas()->get_paths().size(), copy->get_canvas()->get_paths().size());
    // Taken before clear() for its address only. The loop below compares it with what is left in
    // the display list and must not read through it, as the object may be gone by then.
    character* drawn = box->get_canvas_character();
    rig.call(box, "clear");
    EXPECT_FALSE(box->has_canvas());
    display_list& list = box->get_display_list();
    for (int i = 0; i < list.size(); i++)
        EXPECT_NE(drawn, list.get_character(i));
}

TEST(MovieClipMethods, TextFieldsAndTheMovieClipConstructor)
{
    ClipRig rig;
    rig.call(rig.movie(), "createTextField",
             {as_value("t"), as_value(40), as_value(10), as_value(20), as_value(100), as_value(30)});
    as_object* t = rig.movie()->find_target("t");
    ASSERT_TRUE(t && t->is(32));
    edit_text_character* field = static_cast<edit_text_character*>(t);
    // The arguments are name, depth, x, y, width and height; 10 and 20 pixels become 200 and 400
    // twips.
    EXPECT_FLOAT_EQ(200, field->get_matrix()->m_[0][2]);
    EXPECT_FLOAT_EQ(400, field->get_matrix()->m_[1][2]);
    field->set_member(ut_stringi("text"), as_value("hi"));
    EXPECT_EQ("hi", rig.member(field, "text"));
    EXPECT_EQ("null", rig.call(rig.movie(), "createTextField", {as_value("u"), as_value(41)}));
    // The field has no glyph source here: its layout logs the missing glyphs too.
    const Lines errors = rig.errors();
    EXPECT_EQ(1, std::count(errors.begin(), errors.end(), "createTextField: the number of arguments must be 6\n"));

    // new MovieClip(): a clip under the root movie in no display list.
    A a;
    a.push({A::i32(0), A::str("MovieClip")}).op(0x40).push({A::str("_parent")}).op(0x4E).push({A::str("_name")});
    a.op(0x4E).op(0x26);
    a.push({A::i32(0), A::str("MovieClip")}).op(0x40).push({A::str("getDepth")}).op(0x4E).op(0x44).op(0x26);
    // An unplaced clip has no depth to swap: nothing happens.
    a.push({A::str("m"), A::i32(0), A::str("MovieClip")}).op(0x40).op(0x1D);
    a.push({A::i32(5), A::i32(1), A::str("m")}).op(0x1C).push({A::str("swapDepths")}).op(0x52).op(0x17);
    a.push({A::i32(0), A::str("m")}).op(0x1C).push({A::str("getDepth")}).op(0x52).op(0x26).end();
    rig.run(a);
    // The first line is the empty name of the new clip's parent, the root. The second is the type
    // of its getDepth member. The third is 0 - 16384, still list depth 0 after the attempted swap
    // to 5.
    EXPECT_EQ((Lines{"", "function", "-16384"}), rig.traces());
}

TEST(MovieClipMethods, HostVariablesAndMethodsOnTheRootMovie)
{
    ClipRig rig;
    sprite_instance* m = rig.movie();
    m->set_variable("score", "12");
    // UTF-16 in, UTF-8 out: the unit 0xE4 comes back as the two bytes C3 A4. The final 0 ends the
    // string.
    const uint16_t wide[] = {0x48, 0xE4, 0};
    m->set_variable("name", wide);
    // Kept on purpose to show that the next get_variable() overwrites it. A host that needs a
    // value for longer must copy it.
    const char* first = m->get_variable("score");
    EXPECT_STREQ("12", first);
    EXPECT_STREQ("H\xC3\xA4", m->get_variable("name"));
    EXPECT_STREQ("H\xC3\xA4", first); // one buffer for every result
    m->set_variable(nullptr, "1");
    // The cast chooses the narrow-string overload; a bare nullptr would fit the 16-bit one just as
    // well.
    m->set_variable("x", static_cast<const char*>(nullptr));
    EXPECT_EQ((Lines{"error: NULL path_to_var passed to set_variable()\n",
                     "error: NULL passed to set_variable('x', NULL)\n"}),
              rig.errors());

    // The root forwards to its movie.
    rig.r->set_variable("score", "3");
    EXPECT_STREQ("3", rig.r->get_variable("score"));
    A define;
    define.defineFunction("greet", {"who"}, A().push({A::str("hi "), A::str("who")}).op(0x1C).op(0x47).op(0x3E));
    rig.run(define.end());
    // Two ways to pass arguments: a printf-like format with its values, or an array of script
    // values with a count. Both reach the same script function.
    EXPECT_STREQ("hi bob", rig.r->call_method("greet", "%s", "bob"));
    const as_value arg("ann");
    EXPECT_EQ(std::string("hi ann"), rig.r->call_method("greet", &arg, 1).c_str());

    // The callback captures nothing, so its counter has to be static. It is zeroed apart from its
    // definition, so that a repeated run of the test starts from 0 again.
    static int calls;
    calls = 0;
    m->attach_display_callback("box", [](render_state&, void*) { calls++; }, nullptr);
    rig.clip("box")->do_display_callback();
    EXPECT_EQ(1, calls);
}

TEST(MovieClipMethods, LoadMovieReplacesTheClipKeepingItsPlace)
{
    ClipRig rig;
    const tags::Bytes other = tags::cat({tags::doAction(A().trace(A::str("other here")).end().bytes()), tags::showFrame()});
    rig.files.add("other.swf", SwfWriter::movie(SwfWriter::MovieHeader(), other, false));
    sprite_instance* box = rig.clip("box");
    rig.call(box, "loadMovie", {as_value("other.swf")});
    sprite_instance* loaded = rig.clip("box");
    ASSERT_NE(nullptr, loaded);
    // The name now leads to a new object, so pointers to the old clip must be looked up again
    // after a load.
    EXPECT_NE(box, loaded);
    EXPECT_EQ("-16382", rig.call(loaded, "getDepth"));
    EXPECT_EQ("100", rig.member(loaded, "_x"));
    rig.r->advance(1.0f);
    EXPECT_EQ(Lines{"other here"}, rig.traces());
    // unloadMovie removes the clip.
    rig.call(loaded, "unloadMovie");
    EXPECT_EQ(nullptr, rig.clip("box"));
    // Loaded over the root movie, the movie becomes the player's root.
    rig.call(rig.movie(), "loadMovie", {as_value("other.swf")});
    EXPECT_TRUE(rig.errors().empty());
    // The rig's `r` still refers to the old root. The new one has to be fetched from the player
    // and advanced by itself before its script runs.
    root* taken = rig.p->get_root();
    ASSERT_NE(nullptr, taken);
    EXPECT_NE(rig.r.get_ptr(), taken);
    taken->advance(1.0f);
    EXPECT_EQ((Lines{"other here", "other here"}), rig.traces());
}

TEST(MovieClipMethods, AnEmptyClipAttachesTheMoviesSymbolsAndHasFarBounds)
{
    ClipRig rig;
    as_object* empty = rig.invoke(rig.movie(), "createEmptyMovieClip", {as_value("e"), as_value(30)}).to_object();
    ASSERT_NE(nullptr, empty);
    // The empty clip has no symbols of its own, yet "sym" is found among the movie's exports.
    rig.call(empty, "attachMovie", {as_value("sym"), as_value("inner"), as_value(1)});
    EXPECT_NE(nullptr, rig.clip("e.inner"));

    as_object* other = rig.invoke(rig.movie(), "createEmptyMovieClip", {as_value("f"), as_value(31)}).to_object();
    ASSERT_NE(nullptr, other);
    other->set_member(ut_stringi("_x"), as_value(40)); // the far edges are not carried through transforms
    as_object* bounds = rig.invoke(other, "getBounds").to_object();
    ASSERT_NE(nullptr, bounds);
    for (const char* edge : {"xMin", "yMin", "xMax", "yMax"})
        EXPECT_EQ("6710886.35", rig.member(bounds, edge)) << edge;
    // All four edges have the same far value, so they span nothing and the width is 0.
    EXPECT_EQ("0", rig.member(other, "_width"));
}

TEST(MovieClipMethods, ClipsEnumerateMembersThenChildrenAndAreMovieClips)
{
    ClipRig rig;
    sprite_instance* holder = rig.clip("holder");
    holder->set_member(ut_stringi("mark"), as_value(1));
    as_environment* e = rig.env();
    const int depth = e->get_stack_size();
    action_buffer::enumerate(e, holder);
    Lines names;
    // Walks down from the top of the stack, where top(0) is the newest entry, and stops at the
    // null that ends the names or at the old height. Names therefore arrive in reverse of the
    // order they were pushed.
    for (int i = e->get_stack_size() - 1; i >= depth && !e->top(e->get_stack_size() - 1 - i).is_null(); i--) {
        ut_string text;
        names.push_back(e->top(e->get_stack_size() - 1 - i).to_string(text).c_str());
    }
    e->drop(e->get_stack_size() - depth);
    EXPECT_EQ((Lines{"inner", "mark"}), names); // the last pushed first

    rig.run(A()
                .push({A::str("_root")}).op(0x1C).push({A::str("MovieClip")}).op(0x1C).op(0x54).op(0x26)
                .push({A::str("_root")}).op(0x1C).push({A::str("Object")}).op(0x1C).op(0x54).op(0x26)
                .push({A::i32(0), A::str("Object")}).op(0x40).push({A::str("MovieClip")}).op(0x1C).op(0x54).op(0x26)
                .end());
    // The root movie is an instance of both MovieClip and Object, while a plain Object is not a
    // MovieClip.
    EXPECT_EQ((Lines{"true", "true", "false"}), rig.traces());
}

TEST(MovieClipMethods, AClipWithOnKeyPressHearsKeyPresses)
{
    ClipRig rig;
    sprite_instance* box = rig.clip("box");
    // The handler is assigned by a script, as an ordinary member of the clip; that is enough for
    // the clip to hear keys.
    rig.run(A().push({A::str("box")}).op(0x1C).push({A::str("onKeyPress")})
                .defineFunction("", {}, A().trace(A::str("key"))).op(0x4F).end());
    event_id ev(event_id::KEY_PRESS);
    ev.m_key_code = 'a';
    rig.r->get_keypress_listener().notify(ev);
    EXPECT_EQ(Lines{"key"}, rig.traces());
    EXPECT_TRUE(box->has_keypress_event());
    EXPECT_FALSE(rig.clip("other")->has_keypress_event());
}

namespace {
// The loader is a plain function without a context argument, so the test sets its result and reads
// the requested name through these globals.
std::string s_loaded_image;
eng::video::ITexture* s_image = nullptr;
eng::video::ITexture* image_loader(const char* name, int, int)
{
    s_loaded_image = name;
    return s_image;
}
} // namespace

TEST(MovieClipMethods, LoadMovieOfAnImageReplacesTheClipByABitmap)
{
    ClipRig rig;
    testkit::RecordingRenderHandler handler;
    // The false tells the pointer to take over the reference the new texture starts with instead
    // of adding another, which would never be released.
    boost::intrusive_ptr<eng::video::ITexture> texture(
        new testkit::TestTexture("pic", eng::video::STextureDesc(eng::video::ETT_2D, eng::video::EPF_R8G8B8A8,
                                                                 eng::video::ETL_LINEAR, 0, 4, 4, 1, false, true)),
        false);
    s_image = nullptr;
    register_texture_loader_callback(image_loader);
    // No texture: nothing changes.
    sprite_instance* box = rig.clip("box");
    rig.call(box, "loadMovie", {as_value("pic.png")});
    EXPECT_EQ("pic.png", s_loaded_image);
    EXPECT_EQ(box, rig.clip("box"));

    s_image = texture.get();
    // Read before the load, because the clip may not survive being replaced.
    const int depth = box->m_depth;
    rig.call(box, "loadMovie", {as_value("pic.png")});
    as_value v;
    // clip() would return null here, since it accepts only movie clips and the name now leads to a
    // bitmap character.
    ASSERT_TRUE(rig.movie()->get_member(ut_stringi("box"), &v));
    character* image = static_cast<character*>(v.to_object());
    ASSERT_NE(nullptr, image);
    EXPECT_FALSE(image->is(2));
    EXPECT_TRUE(image->get_character_def()->is(33));
    // The bitmap keeps the clip's place and transforms.
    EXPECT_EQ(depth, image->m_depth);
    EXPECT_EQ("100", rig.member(image, "_x"));
    // The root movie cannot be replaced by an image.
    rig.call(rig.movie(), "loadMovie", {as_value("pic.png")});
    EXPECT_EQ(Lines{"character can't replace _root\n"}, rig.errors());
    // Takes the loader out again, so that later tests in the same process do not load through it.
    register_texture_loader_callback(nullptr);
}

}  // namespace test_SpriteMethodsTest
}  // namespace
