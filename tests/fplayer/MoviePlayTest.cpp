/*
 * Exercises movie playback end to end with small SWF movies assembled in memory. Tag helpers build
 * the byte body, Fixture wraps it in a movie header, registers it as a file and has a player load
 * it, and the tests then step the root with advance() or jump with goto_frame() before inspecting
 * the display list, script members or recorded render calls. A log recorder has to exist before
 * the load whose messages it counts, and a render recorder before display(). Positions in tags and
 * matrices are twips, 20 to a pixel, while script properties such as _x are pixels. A few tests
 * build the player by hand because they need several files or must control when the player dies.
 */
#include "fplayer/src/fplayer/as_environment.h"
#include "fplayer/src/fplayer/display_tags.h"
#include "fplayer/src/fplayer/generic_character.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/fplayer_font.h"
#include "fplayer/src/fplayer/edit_text_def.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "fplayer/src/fplayer/standard_members.h"
#include "support/PlayerTestKit.h"
#include "support/RecordingRenderHandler.h"
#include "authoring/SwfTags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
namespace test_MoviePlayTest {

using namespace fplayer;
using authoring::SwfWriter;
namespace tags = authoring::swftags;

namespace {

// Takes twips, so at(100, 0) shifts by 5 pixels.
SwfWriter::Matrix at(int x, int y)
{
    SwfWriter::Matrix m;
    m.translateX = x;
    m.translateY = y;
    return m;
}

// Leaves hasMatrix unset, so a test that needs a start position has to set the matrix itself;
// ReverseJumpRestoresTheEarlierMatrixOrIdentity relies on the difference.
tags::Place placing(uint16_t id, uint16_t depth, const std::string& name = "")
{
    tags::Place p;
    p.hasCharacter = true;
    p.character = id;
    p.depth = depth;
    p.name = name;
    return p;
}

// Carries no character, which makes it a change to whatever already stands at the depth. An
// earlier tag must have placed something there.
tags::Place moving(uint16_t depth, int x, int y)
{
    tags::Place p;
    p.move = true;
    p.depth = depth;
    p.hasMatrix = true;
    p.matrix = at(x, y);
    return p;
}

// A player with an in-memory movie "m.swf" made of the given tags.
struct Fixture {
    // The in-memory files are declared before the player, so they are built before it and
    // destroyed after it.
    testkit::MemoryMovies files;
    smart_ptr<player> p{new player(nullptr)};
    smart_ptr<root> r;

    // The frame count goes into the header as given and is not derived from the body, so callers
    // pass the number of ShowFrame tags they wrote.
    Fixture(const tags::Bytes& body, uint16_t frames)
    {
        SwfWriter::MovieHeader h;
        h.width = 960 * 20;
        h.height = 640 * 20;
        h.frameCount = frames;
        files.add("m.swf", SwfWriter::movie(h, body, false));
        r = p->load_file("m.swf");
    }
    // Drops the root before the player it was loaded by, instead of leaving it to the order of the
    // members.
    ~Fixture()
    {
        r = nullptr;
        p = nullptr;
    }
    sprite_instance* movie() { return static_cast<sprite_instance*>(r->get_root_movie()); }
    character* at_depth(int depth) { return movie()->get_display_list().get_character_at_depth(depth); }
    // Ignores the result of get_member, so a missing property shows up only through the number the
    // caller compares.
    double member(character* ch, const char* name)
    {
        as_value v;
        ch->get_member(ut_stringi(name), &v);
        return v.to_number();
    }
};

// 200 by 100 twips, which is 10 by 5 pixels; the expected _width, _height and scissor bounds below
// come from this size.
const tags::Bytes kShape = tags::defineShape(1, 0, 200, 0, 100);

// "name@depth" for every character below a clip, depth first, children in braces.
std::string tree(sprite_instance* clip)
{
    std::string out;
    display_list& dl = clip->get_display_list();
    for (int i = 0; i < dl.size(); i++) {
        character* ch = dl.get_character(i);
        // The separator goes before every entry but the first, so the text has no trailing space
        // to match.
        out += (i ? " " : "") + std::string(ch->get_name().c_str()) + "@" + std::to_string(ch->m_depth);
        // The is(2) check guards the downcast. A clip gets braces even when it has no children,
        // giving "inner@5{}", while a shape gets none.
        if (ch->is(2))
            out += "{" + tree(static_cast<sprite_instance*>(ch)) + "}";
    }
    return out;
}

// The two flags together select the placement: character with move replaces, move alone moves, and
// both remaining combinations place. With neither flag set the tag still loads as a PLACE with
// character id 0.
TEST(MoviePlay, PlaceFlagCombinationsChooseTheKindOfPlacement)
{
    struct Case {
        bool character, move;
        int type;
    } cases[] = {{true, false, place_object_2::PLACE}, {false, true, place_object_2::MOVE},
                 {true, true, place_object_2::REPLACE}, {false, false, place_object_2::PLACE}};
    for (const Case& c : cases) {
        tags::Place p;
        p.hasCharacter = c.character;
        p.character = c.character ? 7 : 0;
        p.move = c.move;
        p.depth = 3;
        p.hasMatrix = true;
        p.matrix = at(40, 60);
        Fixture f(tags::cat({kShape, tags::place(p), tags::showFrame()}), 1);
        const frame_tags list = f.r->get_movie_definition()->get_playlist(0);
        ASSERT_EQ(1, list.size());
        const place_object_2* t = static_cast<const place_object_2*>(list[0]);
        EXPECT_EQ(c.type, t->get_place_type());
        EXPECT_EQ(c.character ? 7 : 0, t->get_character_id());
        ASSERT_NE(nullptr, t->get_matrix());
        // The tag keeps the translation in twips, so the 40 written is read back as 40 and not as
        // 2 pixels.
        EXPECT_EQ(40, t->get_matrix()->m_[0][2]);
        EXPECT_EQ(nullptr, t->get_cxform()); // only what the tag carries
        EXPECT_EQ(nullptr, t->get_name());
    }
}

// The extra fields of the version 3 tag are variable in length. If the class name or a trailing
// field were misread, the id, name or blend mode read after it would come out wrong. The filter
// flag is set here with an empty filter list, so the effect exists but holds no filters.
TEST(MoviePlay, PlaceObject3SkipsClassNameAndTrailingFields)
{
    tags::Place p = placing(1, 2, "clip");
    p.version3 = true;
    p.className = "some.Class";
    p.hasBlendMode = true;
    p.blendMode = 3;
    p.hasFilters = true;
    p.hasCacheAsBitmap = true;
    p.hasVisible = true;
    p.hasBackground = true;
    Fixture f(tags::cat({kShape, tags::place(p), tags::showFrame()}), 1);
    const place_object_2* t = static_cast<const place_object_2*>(f.r->get_movie_definition()->get_playlist(0)[0]);
    EXPECT_EQ(1, t->get_character_id());
    ASSERT_NE(nullptr, t->get_name());
    EXPECT_STREQ("clip", t->get_name()->c_str());
    ASSERT_NE(nullptr, t->get_effect());
    EXPECT_EQ(3, t->get_effect()->m_blend_mode);
    EXPECT_EQ(0, t->get_effect()->m_filters.size());
    ASSERT_NE(nullptr, f.at_depth(2));
}

TEST(MoviePlay, ReverseJumpRestoresTheEarlierMatrixOrIdentity)
{
    // frame 0: place at depth 1 (with a matrix) and depth 2 (without); frame 1: move both.
    tags::Place with = placing(1, 1);
    with.hasMatrix = true;
    with.matrix = at(100, 0);
    Fixture f(tags::cat({kShape, tags::place(with), tags::place(placing(1, 2)), tags::showFrame(),
                         tags::place(moving(1, 500, 0)), tags::place(moving(2, 700, 0)), tags::showFrame()}),
              2);
    sprite_instance* m = f.movie();
    ASSERT_TRUE(m->goto_frame(1));
    EXPECT_EQ(500, f.at_depth(1)->get_matrix()->m_[0][2]);
    EXPECT_EQ(700, f.at_depth(2)->get_matrix()->m_[0][2]);
    // The tags of frame 0 cannot simply be replayed over the moved characters: depth 2 was placed
    // without a matrix, so nothing in its tag says where to return to. Depth 1 goes from 500 back
    // to its placed 100, and depth 2 from 700 to identity.
    ASSERT_TRUE(m->goto_frame(0));
    EXPECT_EQ(100, f.at_depth(1)->get_matrix()->m_[0][2]);
    EXPECT_TRUE(*f.at_depth(2)->get_matrix() == matrix::identity);
}

// Frame n places a character at depth n + 1, so the list size tells which frames are in effect: 5
// after the jump to frame 4, and 2 after the jump back to frame 1, where depths 3 to 5 must be
// gone. A jump also leaves the clip stopped.
TEST(MoviePlay, GotoBackwardsUndoesEveryLaterFrame)
{
    std::vector<tags::Bytes> body{kShape};
    for (int frame = 0; frame < 5; frame++) {
        body.push_back(tags::place(placing(1, (uint16_t)(frame + 1))));
        body.push_back(tags::showFrame());
    }
    Fixture f(tags::cat(body), 5);
    sprite_instance* m = f.movie();
    ASSERT_TRUE(m->goto_frame(4));
    EXPECT_EQ(5, m->get_display_list().size());
    ASSERT_TRUE(m->goto_frame(1));
    EXPECT_EQ(2, m->get_display_list().size());
    EXPECT_NE(nullptr, f.at_depth(1));
    EXPECT_NE(nullptr, f.at_depth(2));
    EXPECT_EQ(nullptr, f.at_depth(3));
    EXPECT_EQ(character::STOP, m->get_play_state());
    EXPECT_FALSE(m->goto_frame(1)); // the current frame: nothing runs
}

// The first advance runs frame 0, the second frame 1, and the third wraps. The pointer comparison
// matters: the character at depth 1 must be the same instance after the wrap, not a new one placed
// by the replayed tag, while the one from frame 1 is removed.
TEST(MoviePlay, WrapKeepsFrameZeroChildrenAndDropsTheRest)
{
    Fixture f(tags::cat({kShape, tags::place(placing(1, 1, "keep")), tags::showFrame(),
                         tags::place(placing(1, 2, "later")), tags::showFrame()}),
              2);
    const float frame = f.r->get_frame_time();
    f.r->advance(frame);
    character* kept = f.at_depth(1);
    f.r->advance(frame);
    ASSERT_NE(nullptr, f.at_depth(2));
    f.r->advance(frame); // wraps to frame 0
    EXPECT_EQ(0, f.movie()->get_current_frame());
    EXPECT_EQ(kept, f.at_depth(1));
    EXPECT_EQ(nullptr, f.at_depth(2));
}

TEST(MoviePlay, OneFramePerUpdateAndTheRemainderBelowAFrame)
{
    std::vector<tags::Bytes> body{kShape};
    for (int i = 0; i < 6; i++)
        body.push_back(tags::showFrame());
    Fixture f(tags::cat(body), 6);
    const float frame = f.r->get_frame_time();
    f.r->advance(frame); // first frame: load
    // Three frames' worth of time moves the clip only from frame 0 to 1. The surplus must not pile
    // up, or later updates would race to catch up, hence the check that the remainder is under one
    // frame.
    f.r->advance(frame * 3.0f);
    EXPECT_EQ(1, f.movie()->get_current_frame());
    EXPECT_LT(f.r->get_time_remainder(), frame);
    // With the second argument true the call does catch up: 2.5 frames of time contain two whole
    // frames, so the clip goes from 1 to 3.
    f.r->advance(frame * 2.5f, true);
    EXPECT_EQ(3, f.movie()->get_current_frame());
}

// 40000 is above 32767, so a frame number held in a signed 16-bit value would turn negative here.
TEST(MoviePlay, FramesBeyondSixteenBitsPlayAndWrap)
{
    std::vector<tags::Bytes> body{kShape, tags::place(placing(1, 1))};
    for (int i = 0; i < 40000; i++)
        body.push_back(tags::showFrame());
    Fixture f(tags::cat(body), 40000);
    sprite_instance* m = f.movie();
    f.r->advance(f.r->get_frame_time());
    ASSERT_TRUE(m->goto_frame(39998));
    as_value v;
    ASSERT_TRUE(m->get_member(ut_stringi("_currentframe"), &v));
    // The script property counts from one, so index 39998 reads as 39999.
    EXPECT_EQ(39999, v.to_number());
    // The jump left the clip stopped, so it has to be set playing again. The two advances then go
    // to 39999, the last index, and around to 0.
    m->set_play_state(character::PLAY);
    f.r->advance(f.r->get_frame_time());
    f.r->advance(f.r->get_frame_time());
    EXPECT_EQ(0, m->get_current_frame());
    EXPECT_NE(nullptr, f.at_depth(1));
}

TEST(MoviePlay, TargetFrameStopsPlayingAndRecycleForgetsIt)
{
    std::vector<tags::Bytes> body{kShape};
    for (int i = 0; i < 4; i++)
        body.push_back(tags::showFrame());
    Fixture f(tags::cat(body), 4);
    sprite_instance* m = f.movie();
    // Only indexes 0 to 3 exist, so the request for 9 is dropped and the target stays at -1,
    // meaning none.
    m->set_target_frame(9);
    EXPECT_EQ(-1, m->get_target_frame());
    m->set_target_frame(2);
    // Without a target, five advances would load frame 0, play 1, 2 and 3, and wrap to 0. Ending
    // on 2 shows that the clip stopped when it got there.
    for (int i = 0; i < 5; i++)
        f.r->advance(f.r->get_frame_time());
    EXPECT_EQ(2, m->get_current_frame());
    EXPECT_EQ(character::STOP, m->get_play_state());
    // Sets a target that is still pending, along with a register and a transform object, so that
    // recycle() has state to clear.
    m->set_target_frame(3);
    m->get_environment()->global_register(0) = as_value(7.0);
    as_value before;
    ASSERT_TRUE(m->get_member(ut_stringi("transform"), &before));
    // Keeps the old transform object alive across recycle(). If it were freed, the new one could
    // be allocated at the same address and the pointer comparison at the end would fail by chance.
    smart_ptr<as_object> held(before.to_object());
    m->recycle(nullptr, -1);
    EXPECT_EQ(-1, m->get_target_frame());
    // Nothing of the old life's script state reaches the new one.
    EXPECT_TRUE(m->get_environment()->global_register(0).is_undefined());
    as_value after;
    ASSERT_TRUE(m->get_member(ut_stringi("transform"), &after));
    EXPECT_NE(held.get_ptr(), after.to_object());
}

// The inner clip has three frames: "dot" is placed at 0, moved to 300 twips, then removed at the
// label "end". Each jump is therefore visible in the tree text or in the _x of "dot".
TEST(MoviePlay, NestedClipsPlayLabelsAndDrawTheirTree)
{
    const tags::Bytes sprite = tags::defineSprite(
        2, 3,
        tags::cat({tags::place(placing(1, 1, "dot")), tags::frameLabel("start"), tags::showFrame(),
                   tags::place(moving(1, 300, 0)), tags::showFrame(), tags::frameLabel("end"),
                   tags::removeObject2(1), tags::showFrame(), tags::end()}));
    Fixture f(tags::cat({kShape, sprite, tags::place(placing(2, 5, "inner")), tags::showFrame()}), 1);
    testkit::RecordingRenderHandler rh;
    as_value v;
    ASSERT_TRUE(f.movie()->get_member(ut_stringi("INNER"), &v));
    sprite_instance* inner = static_cast<sprite_instance*>(v.to_object());
    ASSERT_NE(nullptr, inner);
    ASSERT_TRUE(inner->is(2));
    EXPECT_EQ(3, f.member(inner, "_totalframes"));
    f.r->advance(f.r->get_frame_time());
    f.r->advance(f.r->get_frame_time());
    EXPECT_EQ(1, inner->get_current_frame());
    as_value dot;
    ASSERT_TRUE(inner->get_member(ut_stringi("dot"), &dot));
    // 300 twips are 15 pixels. If "dot" is not an object, the inner clip is read instead; its own
    // _x is 0, so the check fails rather than dereferencing null.
    EXPECT_EQ(15, f.member(dot.to_object() ? static_cast<character*>(dot.to_object()) : inner, "_x"));
    EXPECT_EQ("inner@5{dot@1}", tree(f.movie()));
    // Labels match without regard to case, as does the member lookup of "INNER" above.
    ASSERT_TRUE(inner->goto_labeled_frame("END"));
    EXPECT_EQ("inner@5{}", tree(f.movie()));
    // A frame given as a string counts from one, so "1" is index 0. There "dot" is back at its
    // original position; index 1 would have given 15.
    ASSERT_TRUE(inner->goto_frame(ut_string("1")));
    EXPECT_EQ("inner@5{dot@1}", tree(f.movie()));
    as_value back;
    ASSERT_TRUE(inner->get_member(ut_stringi("dot"), &back));
    EXPECT_EQ(0, f.member(static_cast<character*>(back.to_object()), "_x"));
    f.r->display();
    // The stage edges are in twips: 960 * 20 = 19200 and 640 * 20 = 12800. The whole recording is
    // compared, so an additional recorded call fails the test too.
    const std::vector<std::string> expected{"blend 0", "begin_display 0,0,960,640 0 19200 0 12800 bg=255",
                                            "end_display"};
    EXPECT_EQ(expected, rh.calls);
}

// Sprite 2 places itself in its own first frame, so creating one instance would create another
// without end. The nesting bound has to cut this off during the load, report it once, and leave a
// movie that can still advance.
TEST(MoviePlay, ClipsPlacingThemselvesStopAtTheNestingBound)
{
    testkit::PlayerLog log;
    const tags::Bytes self = tags::defineSprite(2, 1, tags::cat({tags::place(placing(2, 1)), tags::showFrame()}));
    Fixture f(tags::cat({self, tags::place(placing(2, 1)), tags::showFrame()}), 1);
    ASSERT_TRUE(f.r);
    EXPECT_EQ(1, log.count("too deeply nested"));
    f.r->advance(f.r->get_frame_time());
}

TEST(MoviePlay, StandardProperties)
{
    Fixture f(tags::cat({kShape, tags::place(placing(1, 1, "s")), tags::showFrame()}), 1);
    character* s = f.at_depth(1);
    struct Read {
        const char* name;
        double value;
    } reads[] = {{"_x", 0}, {"_xscale", 100}, {"_alpha", 100}, {"_rotation", 0}, {"_width", 10}, {"_height", 5}};
    for (const Read& r : reads)
        EXPECT_DOUBLE_EQ(r.value, f.member(s, r.name)) << r.name;
    as_value v;
    ASSERT_TRUE(s->get_member(ut_stringi("_visible"), &v));
    EXPECT_TRUE(v.to_bool());
    ASSERT_TRUE(s->get_member(ut_stringi("_target"), &v));
    EXPECT_STREQ("/s", v.to_string());
    ASSERT_TRUE(f.movie()->get_member(ut_stringi("_target"), &v));
    EXPECT_STREQ("/", v.to_string());

    // A negative x scale reads back with its sign. The negative y scale written next reads back as
    // positive 50, so a script cannot count on getting the sign it wrote.
    s->set_member(ut_stringi("_xscale"), as_value(-50.0));
    EXPECT_NEAR(-50, f.member(s, "_xscale"), 1e-4);
    s->set_member(ut_stringi("_yscale"), as_value(-50.0));
    EXPECT_NEAR(50, f.member(s, "_yscale"), 1e-4);
    // NaN must not reach the matrix, where it would spoil every position computed from it; _x
    // stays 0.
    s->set_member(ut_stringi("_x"), as_value(std::nan("")));
    EXPECT_EQ(0, f.member(s, "_x"));
    s->set_member(ut_stringi("_x"), as_value(12.5));
    EXPECT_EQ(12.5, f.member(s, "_x"));
    // A negative width is refused, so the width set by the earlier scaling remains.
    s->set_member(ut_stringi("_width"), as_value(-3.0));
    EXPECT_NEAR(5, f.member(s, "_width"), 1e-4); // 10 pixels at -50%
    s->set_member(ut_stringi("_alpha"), as_value(30.0));
    EXPECT_NEAR(30, f.member(s, "_alpha"), 1e-4);
}

// Setting a size means scaling by wanted size over current size, which for a zero width would be
// 50 / 0. The write still reports success, since the member exists, but the matrix stays identity.
TEST(MoviePlay, SizeWrittenWhileTheSizeIsZeroIsIgnored)
{
    Fixture f(tags::cat({tags::defineShape(1, 0, 0, 0, 0), tags::place(placing(1, 1)), tags::showFrame()}), 1);
    character* s = f.at_depth(1);
    EXPECT_TRUE(s->set_member(ut_stringi("_width"), as_value(50.0)));
    EXPECT_TRUE(*s->get_matrix() == matrix::identity);
    EXPECT_EQ(0, f.member(s, "_width"));
}

// The world matrix of the child is read once before the parent moves, so a result remembered from
// that read would show up as stale. Moving the parent to 20 pixels must give the child 400 twips.
TEST(MoviePlay, WorldMatrixFollowsALaterParentMove)
{
    const tags::Bytes sprite = tags::defineSprite(2, 1, tags::cat({tags::place(placing(1, 1)), tags::showFrame()}));
    tags::Place outer = placing(2, 1, "outer");
    outer.hasMatrix = true;
    outer.matrix = at(100, 0);
    Fixture f(tags::cat({kShape, sprite, tags::place(outer), tags::showFrame()}), 1);
    sprite_instance* clip = static_cast<sprite_instance*>(f.at_depth(1));
    character* child = clip->get_display_list().get_character_at_depth(1);
    EXPECT_EQ(100, child->get_world_matrix().m_[0][2]);
    clip->set_member(ut_stringi("_x"), as_value(20.0));
    EXPECT_EQ(400, child->get_world_matrix().m_[0][2]);
}

// Lookup ignores case, so "a" and "A" compete for one name and the character at the lower depth
// wins. Renaming or removing the winner has to bring the lookup up to date, or it would return a
// character that no longer has the name or no longer exists.
TEST(MoviePlay, NameIndexFollowsRenameAndRemoval)
{
    Fixture f(tags::cat({kShape, tags::place(placing(1, 1, "a")), tags::place(placing(1, 2, "A")),
                         tags::showFrame()}),
              1);
    display_list& dl = f.movie()->get_display_list();
    character* first = f.at_depth(1);
    character* second = f.at_depth(2);
    EXPECT_EQ(first, dl.get_character_by_name_i(ut_stringi("a")));
    first->set_member(ut_stringi("_name"), as_value("b"));
    EXPECT_EQ(first, dl.get_character_by_name_i(ut_stringi("B")));
    EXPECT_EQ(second, dl.get_character_by_name_i(ut_stringi("a"))); // the sibling takes the name over
    dl.remove_display_object(2, -1);
    EXPECT_EQ(nullptr, dl.get_character_by_name_i(ut_stringi("a")));
    EXPECT_EQ(first, dl.get_character_by_name_i(ut_stringi("b")));
    // Even a name that is not a string must release the old one, so "b" finds nothing afterwards.
    first->set_member(ut_stringi("_name"), as_value(3.0));
    EXPECT_EQ(nullptr, dl.get_character_by_name_i(ut_stringi("b")));
}

// The two masks are set up alike apart from name and depths, yet the one named "my_scissor" is
// drawn as a rectangle in pixels, 10 by 5 from the shape, and the other through the submit-mask
// calls. The first covers depth 2 and must end before depth 3; the second covers depth 5 and must
// be disabled again.
TEST(MoviePlay, MasksAreRecorded)
{
    tags::Place scissor = placing(1, 1, "my_scissor");
    scissor.hasClipDepth = true;
    scissor.clipDepth = 2;
    tags::Place stencil = placing(1, 4, "mask");
    stencil.hasClipDepth = true;
    stencil.clipDepth = 5;
    Fixture f(tags::cat({kShape, tags::place(scissor), tags::place(placing(1, 2)), tags::place(placing(1, 3)),
                         tags::place(stencil), tags::place(placing(1, 5)), tags::place(placing(1, 6)),
                         tags::showFrame()}),
              1);
    testkit::RecordingRenderHandler rh;
    f.r->display();
    // display() records other calls as well, such as the blend and begin_display lines, so only
    // the mask and scissor lines are kept.
    std::vector<std::string> masks;
    for (const std::string& c : rh.calls)
        if (c.find("mask") != std::string::npos || c.find("scissor") != std::string::npos)
            masks.push_back(c);
    const std::vector<std::string> expected{"begin_scissor 0,0,10,5", "end_scissor", "begin_submit_mask",
                                            "end_submit_mask", "disable_mask"};
    EXPECT_EQ(expected, masks);
}

// A scissor clips the depths up to its clip depth: when what it clips is hidden, the clip after it
// is drawn whole (a list's hidden tab must not cut the panel below the list).
TEST(MoviePlay, AScissorOverAHiddenClipLeavesTheNextClipWhole)
{
    // Remembers the x translation of the latest matrix and logs it with the next draw, which
    // identifies the clip being drawn by its position in twips.
    struct Handler : testkit::RecordingRenderHandler {
        float x = 0;
        void set_matrix(const matrix& m) override { x = m.m_[0][2]; }
        void draw_mesh_strip(const void*, int) override { add_draw(); }
        void draw_triangle_list(const void*, int, const unsigned short*, int) override { add_draw(); }
        void add_draw()
        {
            const std::string line = "draw at " + std::to_string(int(x));
            // One shape may take several draw calls; repeats at the same position are folded into
            // one line so that the expected list does not depend on how the shape is split up.
            if (calls.empty() || calls.back() != line)
                calls.push_back(line);
        }
    };
    tags::Place scissor = placing(1, 1, "list_scissor");
    scissor.hasClipDepth = true;
    scissor.clipDepth = 2;
    tags::Place list = placing(1, 2, "list");
    list.hasMatrix = true;
    list.matrix = at(100, 0);
    tags::Place panel = placing(1, 3, "panel");
    panel.hasMatrix = true;
    panel.matrix = at(300, 0);
    Fixture f(tags::cat({kShape, tags::place(scissor), tags::place(list), tags::place(panel), tags::showFrame()}), 1);
    const std::vector<std::string> shown{"begin_scissor", "draw at 100", "end_scissor", "draw at 300"};
    const std::vector<std::string> hidden{"begin_scissor", "end_scissor", "draw at 300"};
    for (bool listShown : {true, false}) {
        f.at_depth(2)->m_visible = listShown;
        // A new handler for each pass starts with an empty call list, so the hidden case does not
        // inherit lines from the shown one.
        Handler rh;
        f.r->display();
        std::vector<std::string> seen;
        for (const std::string& c : rh.calls)
            if (c.rfind("draw", 0) == 0)
                seen.push_back(c);
            else if (c.find("scissor") != std::string::npos)
                seen.push_back(c.substr(0, c.find(' ')));
        EXPECT_EQ(listShown ? shown : hidden, seen) << listShown;
    }
}

// The stage is scaled by the smaller of the two ratios and centred. For 1024 by 768 that is 1024 /
// 960 = 1.0667 against 768 / 640 = 1.2, so the height becomes 682 and y is (768 - 682) / 2 = 43.
// For 1136 by 640 the scale is 1 and x is (1136 - 960) / 2 = 88.
TEST(MoviePlay, DisplayBoundsFitTheStage)
{
    struct Case {
        int w, h, x, y, bw, bh;
        float scale;
    } cases[] = {{1024, 768, 0, 43, 1024, 682, 1.0667f}, {1136, 640, 88, 0, 960, 640, 1.0f},
                 {480, 320, 0, 0, 480, 320, 0.5f}};
    Fixture f(tags::cat({tags::showFrame()}), 1);
    for (const Case& c : cases) {
        f.r->set_display_viewport(0, 0, c.w, c.h);
        int x, y, w, h;
        f.r->get_display_bounds(&x, &y, &w, &h);
        EXPECT_EQ(c.x, x) << c.w;
        EXPECT_EQ(c.y, y) << c.w;
        EXPECT_EQ(c.bw, w) << c.w;
        EXPECT_EQ(c.bh, h) << c.w;
        EXPECT_NEAR(c.scale, f.r->get_pixel_scale(), 1e-3);
        as_value vp, x_max;
        ASSERT_TRUE(f.p->get_global()->get_member(ut_stringi("Viewport"), &vp));
        ASSERT_TRUE(vp.to_object()->get_member(ut_stringi("xMax"), &x_max));
        // The script Viewport gives the right screen edge in stage pixels, side margin included:
        // at 1136 wide it is (1136 - 88) / 1 = 1048, beyond the stage's own 960.
        EXPECT_NEAR((c.w - c.x) / ((float)c.bw / 960.0f), x_max.to_number(), 0.01);
    }
}

TEST(MoviePlay, CollectorFreesAnUnreachableCycle)
{
    Fixture f(tags::cat({tags::showFrame()}), 1);
    const int before = f.p->get_heap_size();
    weak_ptr<as_object> watch;
    {
        as_object* a = new as_object(f.p.get_ptr());
        as_object* b = new as_object(f.p.get_ptr());
        // The two objects refer to each other, and once the block ends nothing else leads to them.
        // The weak pointer can watch one of them without keeping it alive.
        a->set_member(ut_stringi("other"), as_value(b));
        b->set_member(ut_stringi("other"), as_value(a));
        watch = a;
    }
    as_object* kept = new as_object(f.p.get_ptr());
    f.p->get_global()->set_member(ut_stringi("kept"), as_value(kept));
    // The order matters: everything is first marked as garbage, then this_alive() clears the mark
    // on what can be reached, and only then are the remaining objects freed. The object stored in
    // the global must survive, which accounts for the heap growing by exactly one.
    f.p->set_as_garbage();
    f.r->get_root_movie()->this_alive();
    f.p->clear_garbage();
    EXPECT_EQ(nullptr, watch.get_ptr());
    EXPECT_EQ(before + 1, f.p->get_heap_size());
}

// a.swf imports b.swf, which imports a.swf again under the name "A.SWF". The cycle is recognised
// despite the different case while a.swf is still loading; only the inner import fails and the
// outer movie loads. A later request for "A.swf" returns the same definition without opening the
// file again.
TEST(MoviePlay, PlayerLibraryAndImportCycle)
{
    testkit::PlayerLog log;
    testkit::MemoryMovies files;
    SwfWriter::MovieHeader h;
    files.add("a.swf", SwfWriter::movie(h, tags::cat({tags::importAssets("b.swf", {{3, "x"}})}), true));
    files.add("b.swf", SwfWriter::movie(h, tags::cat({tags::importAssets("A.SWF", {{4, "y"}})}), false));
    smart_ptr<player> p(new player(nullptr));
    smart_ptr<movie_definition> a(p->create_movie("a.swf"));
    ASSERT_TRUE(a);
    EXPECT_EQ(1, log.count("import cycle"));
    EXPECT_EQ(1, log.count("can't import movie from url A.SWF"));
    EXPECT_EQ(a.get_ptr(), p->create_movie("A.swf"));
    EXPECT_EQ(1, files.opens("a.swf"));
    EXPECT_EQ(nullptr, p->create_movie("missing.swf"));
    // The first three bytes are not a standard SWF signature, and load_file returns null for it.
    files.add("bad.swf", {'G', 'W', 'S', 8, 8, 0, 0, 0});
    EXPECT_FALSE(p->load_file("bad.swf"));
    EXPECT_EQ(1, log.count("the movie has no frames"));
    EXPECT_EQ(1, log.count("failed to open 'missing.swf'"));
}

TEST(MoviePlay, DefinitionHeldElsewhereOutlivesItsPlayer)
{
    testkit::PlayerLog log;
    testkit::MemoryMovies files;
    SwfWriter::MovieHeader h;
    h.frameCount = 3;
    files.add("k.swf", SwfWriter::movie(h, tags::cat({kShape}), false));
    smart_ptr<movie_definition> kept;
    {
        smart_ptr<player> p(new player(nullptr));
        // The definition is still held when the player is destroyed at the end of the block. The
        // player reports it as a leak, and the definition must lose its link to the player instead
        // of keeping a dangling pointer, while its frame count and characters stay usable.
        kept = p->create_movie("k.swf");
    }
    EXPECT_EQ(1, log.count("memory leaks is found out"));
    EXPECT_EQ(3, kept->get_frame_count());
    EXPECT_NE(nullptr, kept->get_character_def(1));
    EXPECT_EQ(nullptr, kept->get_player());
}

// A definition tag inside a sprite is logged and refused, so id 9 does not reach the movie's
// dictionary either. The sprite header declares 0 frames, yet with one ShowFrame inside the count
// is 1.
TEST(MoviePlay, SpriteRefusesDefinitionsAndReadsToItsTagEnd)
{
    testkit::PlayerLog log;
    const tags::Bytes sprite =
        tags::defineSprite(2, 0, tags::cat({tags::defineShape(9, 0, 10, 0, 10), tags::showFrame(), tags::end(),
                                            tags::frameLabel("after_end")}));
    Fixture f(tags::cat({kShape, sprite, tags::showFrame()}), 1);
    movie_definition* def = f.r->get_movie_definition();
    EXPECT_EQ(nullptr, def->get_character_def(9));
    EXPECT_EQ(1, log.count("add_character tag appears in sprite tags!"));
    character_def* s = def->get_character_def(2);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(1, static_cast<movie_definition*>(s)->get_frame_count());
    // The End inside the sprite does not end its timeline: the label after it names the next frame.
    int frame = 0;
    EXPECT_TRUE(static_cast<movie_definition*>(s)->get_labeled_frame(ut_stringi("after_end"), &frame));
    EXPECT_EQ(1, frame);
}

// DefineFontName follows the font with the same id and replaces its name. Export names are found
// without regard to case, and id 77, which nothing defines, is logged instead of being exported.
TEST(MoviePlay, DefinitionTagsFillTheDictionary)
{
    const tags::Bytes body = tags::cat(
        {tags::defineFont2(4, "Sans", true, true), tags::defineFontName(4, "Renamed", "(c)"), kShape,
         tags::exportAssets({{4, "F"}, {1, "S"}, {77, "none"}}), tags::symbolClass({{1, "pkg.Shape"}}),
         tags::sceneAndFrameLabels({}, {{0, "one"}, {1, "two"}}), tags::soundStreamBlock({1, 2, 3}),
         tags::soundStreamHead(2, 10), tags::setBackgroundColor(1, 2, 3), tags::showFrame()});
    // Has to be created before the fixture, since the messages counted below are written during
    // loading.
    testkit::PlayerLog log;
    Fixture f(body, 1);
    movie_def_impl* def = f.r->get_movie_definition();
    font* fnt = def->get_font(4);
    ASSERT_NE(nullptr, fnt);
    EXPECT_STREQ("Renamed", fnt->m_name.c_str());
    EXPECT_FALSE(fnt->m_is_bold);
    EXPECT_EQ(fnt, def->get_exported_resource(ut_string("f")));
    EXPECT_EQ(def->get_character_def(1), def->get_exported_resource(ut_string("S")));
    EXPECT_EQ(1, log.count("don't know how to export resource 'none'"));
    EXPECT_EQ(0, log.count("no tag loader"));
    // The background colour tag has only red, green and blue, so alpha must be filled in as
    // opaque.
    EXPECT_EQ(255, f.r->get_background_color().m_a);
    EXPECT_EQ(3, f.r->get_background_color().m_b);
}

// Names are matched in any case, but the underscore counts: "_X" is a standard member and "x" is
// not.
TEST(MoviePlay, StandardMemberCodesAndPropertyIndexes)
{
    EXPECT_EQ(M_X, get_standard_member(ut_stringi("_X")));
    EXPECT_EQ(M_ALPHA, get_standard_member(ut_stringi("_ALPHA")));
    EXPECT_EQ(M_STAGE, get_standard_member(ut_stringi("STAGE")));
    EXPECT_EQ(MDOT2, get_standard_member(ut_stringi("..")));
    EXPECT_EQ(M_INVALID_MEMBER, get_standard_member(ut_stringi("x")));
    testkit::PlayerLog log;
    smart_ptr<as_object> obj(new as_object());
    obj->set_member(ut_stringi("@@ mystery"), as_value(7.0));
    // Index 19 reads the member stored under the odd name above, so the position in the property
    // table has to stay tied to that exact text. Indexes 22 and -1 fall outside the table and give
    // undefined with one log line each.
    EXPECT_EQ(7.0, get_property(obj.get_ptr(), 19).to_number());
    EXPECT_TRUE(get_property(obj.get_ptr(), 22).is_undefined());
    EXPECT_TRUE(get_property(obj.get_ptr(), -1).is_undefined());
    EXPECT_EQ(2, log.count("invalid property query"));
}

} // namespace

}  // namespace test_MoviePlayTest
}  // namespace
