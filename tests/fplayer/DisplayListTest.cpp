/*
 * Builds small SWF movies in memory, plays them through a player and root, and checks how placed
 * children are ordered, replaced, moved, pooled, hit-tested, drawn and unloaded. Many tests start
 * from a Stage, which loads a one-frame movie; they then place children by character id and depth
 * and read back the display list, the log or the recorded render calls. Others cover root
 * settings, the tag loader table and sprite frame labels. The last group places shapes that run a
 * callback from their own unload event, so the list is changed while it is already removing or
 * replacing a child. Geometry passed in matrices and hit tests is in twips, 20 to a pixel, while
 * the script members _x and _alpha take pixels and percent.
 */
#include "Common/screen/ScreenMetrics.h"
#include "fplayer/src/fplayer/display_tags.h"
#include "fplayer/src/fplayer/generic_character.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/edit_text_def.h"
#include "fplayer/src/fplayer/sprite_definition.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "fplayer/src/fplayer/tag_loader.h"
#include "support/PlayerTestKit.h"
#include "support/RecordingRenderHandler.h"
#include "authoring/SwfTags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace test_DisplayListTest {

using namespace fplayer;
using authoring::SwfWriter;
namespace tags = authoring::swftags;

namespace {

// A player playing a one-frame movie whose dictionary holds shape 1 (10 x 5 pixels) and an
// empty sprite 2; children are placed from the tests.
struct Stage {
    testkit::MemoryMovies files;
    // Members are destroyed in reverse order, so the root goes before the player and the player
    // before the movie files they were loaded from.
    smart_ptr<player> p{new player(nullptr)};
    smart_ptr<root> r;

    // The extra tags land after the two definitions and before the showFrame, so they belong to
    // the movie's first frame and run or register as it loads and plays.
    explicit Stage(const tags::Bytes& extra = {})
    {
        SwfWriter::MovieHeader h;
        // The header takes twips: 960 x 640 pixels become 19200 x 12800.
        h.width = 960 * 20;
        h.height = 640 * 20;
        files.add("s.swf", SwfWriter::movie(h,
                                            tags::cat({tags::defineShape(1, 0, 200, 0, 100),
                                                       tags::defineSprite(2, 1, tags::showFrame()), extra,
                                                       tags::showFrame()}),
                                            false));
        // The movie has to be in files under this name before load_file asks for it.
        r = p->load_file("s.swf");
    }
    sprite_instance* movie() { return static_cast<sprite_instance*>(r->get_root_movie()); }
    display_list& list() { return movie()->get_display_list(); }
    // With replace left true, a child already at that depth gives way to the new one; false lets
    // both stay. A null matrix means that no placement is given.
    character* add(int id, int depth, const char* name = "", bool replace = true, const matrix* m = nullptr)
    {
        return movie()->add_display_object(id, ut_string(name), nullptr, depth, replace, nullptr, m, nullptr, 0, 0);
    }
};

matrix translated(float x, float y)
{
    // Column 2 of the matrix holds the translation, in twips: translated(200, 0) moves a child 10
    // pixels to the right.
    matrix m;
    m.m_[0][2] = x;
    m.m_[1][2] = y;
    return m;
}

TEST(DisplayList, AddWithoutReplaceKeepsBothAndTheNewComesFirst)
{
    Stage s;
    character* old = s.add(1, 3, "old");
    character* fresh = s.add(1, 3, "new", false);
    ASSERT_EQ(2, s.list().size());
    EXPECT_EQ(fresh, s.list().get_character(0));
    EXPECT_EQ(old, s.list().get_character(1));
    // With two children at the same depth, the depth search returns the first of them in list
    // order, which is the newer one.
    EXPECT_EQ(fresh, s.list().get_character_at_depth(3));
}

TEST(DisplayList, MovingAnEmptyDepthIsLoggedAndChangesNothing)
{
    Stage s;
    testkit::PlayerLog log;
    s.list().move_display_object(4, nullptr, &matrix::identity, nullptr, 0, 0);
    // An empty list gets a message of its own; once a child exists, a miss is reported with the
    // depth that was asked for.
    EXPECT_EQ(1, log.count("no objects on display list"));
    s.add(1, 1);
    s.list().move_display_object(4, nullptr, &matrix::identity, nullptr, 0, 0);
    s.list().move_display_object(0, nullptr, &matrix::identity, nullptr, 0, 0);
    EXPECT_EQ(1, log.count("no object at depth 0"));
}

TEST(DisplayList, ReplaceWithoutMatrixKeepsAScriptPosition)
{
    Stage s;
    character* old = s.add(1, 2);
    // Setting _x from script gives the child a position that the replacement, called with a null
    // matrix, has to carry over.
    old->set_member(ut_stringi("_x"), as_value(33.0));
    s.movie()->replace_display_object(2, ut_string("n"), 2, nullptr, nullptr, nullptr, 0, 0);
    character* now = s.list().get_character_at_depth(2);
    ASSERT_NE(old, now);
    // 33 pixels * 20 = 660 twips.
    EXPECT_EQ(660, now->get_matrix()->m_[0][2]);
    // The new child must hold its own matrix, not point at one that belongs to the replaced child.
    EXPECT_TRUE(now->owns(now->get_matrix()));
}

TEST(DisplayList, HighestDepthStartsAtTheScriptRange)
{
    Stage s;
    // 16384 is the floor of the result: an empty list and a child at depth 100 both give it. Above
    // that the answer is one past the highest child, so 16390 gives 16391.
    EXPECT_EQ(16384, s.list().get_highest_depth());
    s.add(1, 100);
    EXPECT_EQ(16384, s.list().get_highest_depth());
    s.add(1, 16390);
    EXPECT_EQ(16391, s.list().get_highest_depth());
}

TEST(DisplayList, RemovedInstancesComeBackFromThePool)
{
    Stage s;
    character* clip = s.add(2, 5, "c");
    // A state left on the clip on purpose, to show below that reuse resets it to -1.
    static_cast<sprite_instance*>(clip)->set_target_frame(0);
    weak_ptr<character> old_link(clip);
    s.list().remove_display_object(5, -1);
    // The weak link must read null although the object's memory lives on in the pool; otherwise
    // old references would reach whichever clip is made from it next.
    EXPECT_EQ(nullptr, old_link.get_ptr());
    character* again = s.add(2, 6);
    // Only the address is compared: the same object has been handed out again for the same
    // character id.
    EXPECT_EQ(clip, again);
    EXPECT_EQ(s.p->get_alive_mark(), again->m_alive_stamp);
    EXPECT_EQ(-1, static_cast<sprite_instance*>(again)->get_target_frame());
    EXPECT_EQ(6, again->m_depth);
}

TEST(DisplayList, HitzoneHidesLowerChildren)
{
    Stage s;
    s.add(1, 1, "below");
    sprite_instance* button = static_cast<sprite_instance*>(s.add(2, 2, "btn"));
    button->add_display_object(1, ut_string(""), nullptr, 1, true, nullptr, nullptr, nullptr, 0, 0);
    button->set_member(ut_stringi("onRelease"), as_value(true));
    // (50, 50) is inside the 200 x 100 twip shape, and the onRelease member makes the sprite
    // around it a mouse target.
    EXPECT_EQ(button, s.movie()->get_topmost_mouse_entity(50, 50));
    character* zone = s.add(1, 3, "hitzone");
    // The zone covers 4000..4200 by 4000..4100, far from the tested point, yet its presence above
    // the button is enough to stop the mouse search from reaching it. The plain hit test still
    // finds the shapes at (50, 50).
    const matrix far = translated(4000, 4000);
    zone->set_matrix_ptr(&far);
    EXPECT_EQ(nullptr, s.movie()->get_topmost_mouse_entity(50, 50));
    EXPECT_TRUE(s.movie()->hit_test(50, 50));
    EXPECT_TRUE(s.movie()->hit_test(4100, 4050, false)); // by bound: the zone counts
    EXPECT_FALSE(s.movie()->hit_test(5000, 5000, false));
}

TEST(DisplayList, DisplayCallbackSkippedOffScreen)
{
    Stage s;
    testkit::RecordingRenderHandler rh;
    SetScreenMetrics(480, 320, 1.0f); // 960 x 640 movie pixels visible
    int calls = 0;
    character* shape = s.add(1, 1);
    // The lambda captures nothing, so that it converts to a plain function pointer; the counter
    // travels through the user argument.
    shape->set_display_callback([](render_state& st, void* user) { ++*static_cast<int*>(user); (void)st; }, &calls);
    s.r->display();
    EXPECT_EQ(1, calls);
    // 2000 pixels is past the 960 visible ones, so the second display must leave the count at 1.
    shape->set_member(ut_stringi("_x"), as_value(2000.0));
    s.r->display();
    EXPECT_EQ(1, calls);
}

TEST(DisplayList, BitmapsDrawWithTheWorldTransform)
{
    Stage s;
    testkit::RecordingRenderHandler rh;
    smart_ptr<bitmap_character> bc(new bitmap_character(s.p.get_ptr(), new bitmap_info(4, 2), nullptr));
    smart_ptr<character> inst(bc->create_character_instance(s.movie(), 7));
    const matrix m = translated(200, 0);
    s.list().add_display_object(inst.get_ptr(), 9, true, nullptr, &m, nullptr, 0, 0);
    inst->set_member(ut_stringi("_alpha"), as_value(50.0));
    s.r->display();
    // The 4 x 2 pixel bitmap measures 80 x 40 twips, and 50 percent of 255 is 127.5, cut to 127.
    const std::string want = "bitmap at 200,0 size 80,40 alpha 127";
    EXPECT_NE(rh.calls.end(), std::find(rh.calls.begin(), rh.calls.end(), want));
}

TEST(DisplayList, AnOuterBlendModeCoversTheWholeSubtree)
{
    Stage s;
    testkit::RecordingRenderHandler rh;
    sprite_instance* outer = static_cast<sprite_instance*>(s.add(2, 1, "outer"));
    sprite_instance* inner = static_cast<sprite_instance*>(
        outer->add_display_object(2, ut_string("inner"), nullptr, 1, true, nullptr, nullptr, nullptr, 0, 0));
    inner->add_display_object(1, ut_string("shape"), nullptr, 1, true, nullptr, nullptr, nullptr, 0, 0);
    // Both sprites get a blend mode, but only the outer 3 may reach the renderer: the inner 5 is
    // never sent while the outer one is in force, and mode 0 returns after the subtree.
    effect fx;
    fx.m_blend_mode = 3;
    outer->store_effect(fx);
    fx.m_blend_mode = 5;
    inner->store_effect(fx);
    s.r->display();
    std::vector<std::string> blends;
    for (const std::string& c : rh.calls)
        if (c.rfind("blend", 0) == 0)
            blends.push_back(c);
    EXPECT_EQ((std::vector<std::string>{"blend 0", "blend 3", "blend 0"}), blends);
}

TEST(Root, ClockFrameRateFlashVarsAndBackground)
{
    Stage s(tags::setBackgroundColor(10, 20, 30));
    const float frame = s.r->get_frame_time();
    // Rates of 0.5 and 200 are both refused and leave the frame time as it was; 10 is accepted and
    // gives 1 / 10 = 0.1 seconds.
    s.r->set_frame_rate(0.5f);
    s.r->set_frame_rate(200);
    EXPECT_EQ(frame, s.r->get_frame_time());
    s.r->set_frame_rate(10);
    EXPECT_FLOAT_EQ(0.1f, s.r->get_frame_time());

    s.p->set_flash_vars("a=1,b=two");
    // The player's variables are looked up after one frame has been advanced, when they can be
    // read as members of the root movie.
    s.r->advance(s.r->get_frame_time());
    as_value v;
    ASSERT_TRUE(s.movie()->get_member(ut_stringi("b"), &v));
    EXPECT_STREQ("two", v.to_string());
    // An entry without an equals sign defines no variable.
    s.r->set_flash_vars(ut_string("novalue"));
    EXPECT_FALSE(s.movie()->get_member(ut_stringi("novalue"), &v));

    s.r->set_background_color(rgba(0, 0, 0, 128));
    // Running frame 0 again applies the 10, 20, 30 color over the black set above: blue becomes 30
    // while alpha stays 128.
    s.movie()->execute_frame_tags(0, false); // SetBackgroundColor keeps the alpha
    EXPECT_EQ(128, s.r->get_background_color().m_a);
    EXPECT_EQ(30, s.r->get_background_color().m_b);
}

TEST(Root, AStageBelowOnePixelFitsNothing)
{
    testkit::MemoryMovies files;
    SwfWriter::MovieHeader h;
    h.width = 10; // half a pixel: the initial viewport is 0 pixels wide
    files.add("tiny.swf", SwfWriter::movie(h, tags::showFrame(), false));
    smart_ptr<player> p(new player(nullptr));
    smart_ptr<root> r = p->load_file("tiny.swf");
    ASSERT_TRUE(r);
    int x, y, w, hh;
    r->get_display_bounds(&x, &y, &w, &hh);
    EXPECT_EQ(0, w);
    r->set_display_viewport(0, 0, 480, 320);
    r->get_display_bounds(&x, &y, &w, &hh);
    EXPECT_EQ(320, hh); // 480 / 960 of a pixel wide
    EXPECT_EQ(0, w);
    // Nothing is checked after this call; the test needs it to complete with a viewport 0 pixels
    // wide.
    r->display();
}

TEST(Loaders, TableIsFilledOnceAndRefilledAfterClearing)
{
    // The loader table is shared by the whole process, so an earlier test may have filled it.
    // Clearing it first makes the empty state certain.
    clears_tag_loaders();
    EXPECT_FALSE(is_tag_loaders_initialized());
    ensure_loaders_registered();
    loader_function shape = nullptr;
    ASSERT_TRUE(get_tag_loader(2, &shape));
    // A null second argument asks only whether a loader exists.
    EXPECT_FALSE(get_tag_loader(65, nullptr));
    EXPECT_FALSE(get_tag_loader(1, nullptr));
    testkit::PlayerLog log;
    SwfWriter unknown;
    unknown.tag(65, {1, 2});
    unknown.tag(87, {});
    Stage s(unknown.data());
    EXPECT_EQ(1, log.count("no tag loader for type 65"));
    EXPECT_EQ(1, log.count("no tag loader for type 87"));
    // Tags without a loader are logged and skipped, and the shape defined before them is still in
    // the dictionary.
    ASSERT_NE(nullptr, s.r->get_movie_definition()->get_character_def(1));
}

TEST(SpriteDefinition, LabelsOverrideAndAnEmptyClipHasOneFrame)
{
    // The log must exist before the Stage, because the message is written while the Stage's
    // constructor loads the movie.
    testkit::PlayerLog log;
    Stage s(tags::defineSprite(3, 2,
                               tags::cat({tags::frameLabel("a"), tags::showFrame(), tags::frameLabel("A"),
                                          tags::showFrame()})));
    movie_definition* sprite = static_cast<movie_definition*>(s.r->get_movie_definition()->get_character_def(3));
    int frame = -1;
    ASSERT_TRUE(sprite->get_labeled_frame(ut_stringi("a"), &frame));
    // Labels ignore case, so "A" on frame 1 takes over the entry that "a" made for frame 0, and
    // the later frame wins.
    EXPECT_EQ(1, frame);
    EXPECT_EQ(1, log.count("frame name already assigned to frame 0; overriding"));
    EXPECT_EQ(s.r->get_movie_definition()->get_frame_rate(), sprite->get_frame_rate());

    // A definition built from nothing still reports one frame and a width of 1 pixel.
    smart_ptr<sprite_definition> empty(new sprite_definition(nullptr, nullptr));
    EXPECT_EQ(1, empty->get_frame_count());
    EXPECT_EQ(1, empty->get_playlist(0).size());
    EXPECT_EQ(1.0f, empty->get_width_pixels());
}

// A clip's label table is fitted once loaded, up to a table with no free slot: every label still
// finds its frame, in any case, and a missing one none.
TEST(SpriteDefinition, FittedLabelTablesFindEveryLabel)
{
    for (int labels : {1, 3, 4, 5, 9}) {
        SCOPED_TRACE(labels);
        std::vector<tags::Bytes> frames;
        // Each label is followed by its own showFrame, so label i belongs to frame i.
        for (int i = 0; i < labels; ++i) {
            frames.push_back(tags::frameLabel("label" + std::to_string(i)));
            frames.push_back(tags::showFrame());
        }
        Stage s(tags::defineSprite(3, labels, tags::cat(frames)));
        auto* sprite = static_cast<movie_definition*>(s.r->get_movie_definition()->get_character_def(3));
        ASSERT_NE(nullptr, sprite);
        for (int i = 0; i < labels; ++i) {
            int frame = -1;
            // The labels were stored in lower case and are looked up in upper case.
            EXPECT_TRUE(sprite->get_labeled_frame(ut_stringi(("LABEL" + std::to_string(i)).c_str()), &frame));
            EXPECT_EQ(i, frame);
        }
        EXPECT_FALSE(sprite->get_labeled_frame(ut_stringi("label99"), nullptr));
    }
}

} // namespace

namespace {
// A shape whose unload runs a script-like reaction, as an onUnload handler would.
struct UnloadHook : generic_character {
    UnloadHook(player* p, character_def* def, character* parent) : generic_character(p, def, parent, 1) {}
    bool on_event(const event_id& ev) override
    {
        if (ev.m_code == event_id::UNLOAD) {
            // The event is counted before the callback runs, so a nested unload caused by the
            // callback would show up as a second count. The base handler runs last.
            ++m_unloads;
            if (m_on_unload)
                m_on_unload(this);
        }
        return generic_character::on_event(ev);
    }
    std::function<void(UnloadHook*)> m_on_unload;
    int m_unloads = 0;
};

// Places the hook without replacing, so children already at that depth stay. Callers keep just the
// raw pointer: the list's own reference keeps the hook alive once the returned pointer is gone.
smart_ptr<UnloadHook> placed_hook(Stage& s, int depth)
{
    smart_ptr<UnloadHook> hook(new UnloadHook(s.p.get_ptr(), s.movie()->get_movie_definition()->get_character_def(1),
                                              s.movie()));
    s.list().add_display_object(hook.get_ptr(), depth, false, nullptr, nullptr, nullptr, 0, 0);
    return hook;
}

// Returns the depths in list order, unsorted, so that callers can check the order itself.
std::vector<int> depths_of(display_list& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.size(); i++)
        out.push_back(list.get_character(i)->m_depth);
    return out;
}
} // namespace

// this.removeMovieClip() inside onUnload: the clip is unloaded and parked once.
TEST(DisplayList, AChildRemovingItselfWhileUnloadingIsRemovedOnce)
{
    Stage s;
    UnloadHook* hook = placed_hook(s, 4).get_ptr();
    // The callback removes the hook from the list while the outer removal by depth is still under
    // way.
    hook->m_on_unload = [&s](UnloadHook* self) { s.list().remove_display_object(self); };
    s.list().remove_display_object(4, -1);
    EXPECT_EQ(1, hook->m_unloads);
    EXPECT_EQ(0, s.list().size());
    // Parked once, it comes back once: two new shapes are two objects.
    character* a = s.add(1, 6);
    // If the shape had been parked twice, these two calls would both receive it and the pointers
    // would be equal.
    character* b = s.add(1, 7);
    EXPECT_NE(a, b);
    EXPECT_EQ(2, s.list().size());
}

// An unload that empties the list below the replaced child leaves the new one a valid place.
TEST(DisplayList, ReplacingAChildWhoseUnloadRemovesItsSiblingsStillPlacesTheNewOne)
{
    Stage s;
    s.add(1, 1, "w1");
    s.add(1, 2, "w2");
    UnloadHook* hook = placed_hook(s, 3).get_ptr();
    hook->m_on_unload = [&s](UnloadHook*) {
        // Depth 3 sits at index 2 of {1, 2, 3, 5} when its unload starts. These removals shift
        // everything down by two, so an index remembered from before would point past the
        // remaining entries.
        s.list().remove_display_object(1, -1);
        s.list().remove_display_object(2, -1);
    };
    s.add(1, 5, "above");
    character* fresh = s.add(1, 3, "fresh", true);
    EXPECT_EQ((std::vector<int>{3, 5}), depths_of(s.list()));
    EXPECT_EQ(fresh, s.list().get_character_at_depth(3));
}

// Script depths beyond what a child can hold must not break the order the depth search relies on.
TEST(DisplayList, ADepthOutsideTheStoredRangeKeepsTheListInDepthOrder)
{
    Stage s;
    character* mid = s.add(1, 30000, "mid");
    character* low = s.add(1, 3, "low");
    s.add(1, 86384, "far");                          // script depth 70000
    // 16384 - 20000 = -3616, a negative list depth.
    s.list().change_character_depth(low, 16384 - 20000); // script depth -20000
    const std::vector<int> depths = depths_of(s.list());
    EXPECT_TRUE(std::is_sorted(depths.begin(), depths.end())) << ::testing::PrintToString(depths);
    EXPECT_EQ(mid, s.list().get_character_at_depth(30000));
    // The stored value itself is left open: whichever depth ends up first must find the low child.
    EXPECT_EQ(low, s.list().get_character_at_depth(depths.front()));
}

// A removed clip waits in the pool at the same address: the clip made from it next must not follow
// the pointer.
TEST(DisplayList, RemovingTheDraggedClipEndsTheDrag)
{
    Stage s;
    character* clip = s.add(2, 5, "dragged");
    s.r->start_drag(clip, false, false, nullptr);
    s.list().remove_display_object(5, -1);
    // Removal has to clear the drag state, since a kept pointer would still be valid memory and
    // would match the reused clip below.
    EXPECT_EQ(nullptr, s.r->m_drag_state.m_character);
    character* again = s.add(2, 6, "fresh");
    ASSERT_EQ(clip, again);
    // Two mouse positions, each followed by an advance, would move the clip if a drag were still
    // running; its x translation must remain 0.
    for (int x : {300, 400}) {
        s.r->notify_mouse_state(x, 200, 0);
        s.r->advance(1.0f);
    }
    EXPECT_EQ(0, again->get_matrix()->m_[0][2]);
}

TEST(DisplayList, DepthChangeOfACharacterNotInTheListChangesNothing)
{
    Stage s;
    character* placed = s.add(1, 3);
    smart_ptr<character> outside(new character(s.p.get_ptr(), s.movie(), 9, 3)); // never placed
    // A change asked for a character the list does not hold must not fall on the child that is
    // there: both its place and its depth stay.
    s.list().change_character_depth(outside.get_ptr(), 7);
    ASSERT_EQ(1, s.list().size());
    EXPECT_EQ(placed, s.list().get_character(0));
    EXPECT_EQ(3, placed->m_depth);
}

}  // namespace test_DisplayListTest
}  // namespace
