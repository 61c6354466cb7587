/*
 * Checks the menu layer's services apart from touch input: finding and collecting characters,
 * jumping to frames, reading and setting text, calling script methods, loading, rendering and the
 * life of the default context. Tests build a small movie in memory, load it through a MenuRig and
 * question the menu about it. Find() supplies the characters for many of them, and pathOf() turns
 * a result into a dotted path so that a failure names the clip. The default context is shared by
 * the whole process, so the test that finalizes it creates a new one before it ends.
 */
#include "MenuRig.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/RecordingRenderHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_MenuLayerTest {

using namespace fplayer;
using menutest::MenuRig;
using authoring::MenuMovie;

namespace {

typedef MenuMovie::Frame Frame;
typedef MenuMovie::Child Child;

// root
//   outer (depth 1)
//     inner
//       btnOK        <- two levels below "outer"
//       deep
//         btnOK      <- one level deeper, never the answer
//   btnOK2 (depth 2)
//   panel (depth 3)
//     btnOK          <- the shallowest "btnOK" below the root: depth 2 under root... see tests
//   hidden (depth 4, made invisible by the test)
//     btnHidden
//   text (depth 5): a text field
std::vector<uint8_t> findMovie()
{
    MenuMovie m;
    const uint16_t box = m.shape(0, 2000, 0, 800);
    const uint16_t leaf = m.clip({Frame()}, {{box, "", 1}});
    const uint16_t deep = m.clip({Frame()}, {{leaf, "btnOK", 1}});
    // Two clips named "btnOK" on neighbouring levels let the tests tell the shallower match from
    // the deeper one.
    const uint16_t inner = m.clip({Frame()}, {{leaf, "btnOK", 1, 100, 0}, {deep, "deep", 2}});
    const uint16_t outer = m.clip({Frame()}, {{inner, "inner", 1}});
    // The panel holds btnPanel and logo but no btnOK, so a path asking for one through it has to
    // fail.
    const uint16_t panel = m.clip({Frame()}, {{leaf, "btnPanel", 1}, {leaf, "logo", 2}});
    const uint16_t hidden = m.clip({Frame()}, {{leaf, "btnHidden", 1}});
    const uint16_t text = m.textField(0, 2000, 0, 400);
    // Ten empty frames, numbered 0 to 9, for a clip with no children.
    std::vector<Frame> tenFrames(10);
    const uint16_t anim = m.clip(tenFrames, {});
    return m.movie({{outer, "outer", 1},
                    {leaf, "btnOK2", 2},
                    {panel, "panel", 3},
                    {hidden, "hidden", 4},
                    {text, "label", 5},
                    {anim, "anim", 6}});
}

// The dotted path of a character from the root movie, for readable expectations.
std::string pathOf(character* ch)
{
    // An Event builds the path from its target. A null target is answered here with "(null)", so
    // the result of a failed Find can be passed straight in.
    RoradeVO::Event e;
    e.m_target = ch;
    return ch ? e.GetCharacterPath() : "(null)";
}

} // namespace

TEST(MenuLayer, FindSearchesBreadthFirstWithLooselyAnchoredPaths)
{
    MenuRig<RoradeVO> rig(findMovie());
    ASSERT_TRUE(rig.loaded);
    struct Case {
        const char* path;
        const char* found;
    };
    // btnOK2 lies directly below the root while the nearest btnOK is three levels down, so
    // matching by prefix would give the wrong clip for the first path.
    const Case cases[] = {
        {"btnOK", "outer.inner.btnOK"},        // the shallowest match, not the deeper one nor btnOK2
        {"btnOK2", "btnOK2"},
        {"inner.btnOK", "outer.inner.btnOK"},  // a first segment at any depth
        {"deep.btnOK", "outer.inner.deep.btnOK"},
        {"panel.btnOK", "(null)"},             // no btnOK below panel
        {"outer.btnPanel", "(null)"},
        {"btnO", "(null)"},                    // a name is matched whole
        {"_root.panel.logo", "panel.logo"},    // the target-path fall-back
        {"/panel/logo", "panel.logo"},
        {"nothing", "(null)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, pathOf(rig.menu.Find(c.path))) << c.path;
    // A null path and a null starting character both give null.
    EXPECT_EQ(nullptr, rig.menu.Find(nullptr));
    EXPECT_EQ(nullptr, RoradeVO::Find("btnOK", nullptr));
}

TEST(MenuLayer, FindStartsAtTheTopCharacterAndFallsBackToTheRootMovie)
{
    MenuRig<RoradeVO> rig(findMovie());
    character* panel = rig.menu.Find("panel");
    // Narrows the search to the panel's subtree first; the two lookups after it show the near hit
    // and the fall-back.
    rig.menu.SetTopCharacter(panel);
    EXPECT_EQ("panel.btnPanel", pathOf(rig.menu.Find("btnPanel")));
    // Not under the top character: the root movie is searched next.
    EXPECT_EQ("outer.inner.btnOK", pathOf(rig.menu.Find("btnOK")));
    // The top character itself can match the first segment.
    EXPECT_EQ("panel.logo", pathOf(RoradeVO::Find("panel.logo", panel)));
}

TEST(MenuLayer, CollectCharactersHonoursVisibleEnabledAndNamedOptions)
{
    MenuRig<RoradeVO> rig(findMovie());
    rig.update();
    // Flags are set on the parents, not on the buttons. Hiding "hidden" must drop btnHidden, and
    // disabling "panel" must drop btnPanel, because the walk does not enter an excluded clip.
    rig.menu.Find("hidden")->m_visible = false;
    rig.menu.Find("panel")->set_member(ut_stringi("enabled"), as_value(false));
    // A non-const reference binds here because FindCharacters hands back a lasting list and not a
    // temporary. Copying the paths out keeps the result independent of a later search that may
    // refill that list.
    auto names = [](array<character*>& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.size(); i++)
            out.push_back(pathOf(list[i]));
        return out;
    };
    character* top = rig.menu.GetRootMovie();
    // All of outer's matches come before btnOK2, although btnOK2 is nearer the root: collecting
    // goes branch by branch, where Find goes level by level. The pattern also matches part of a
    // name, which Find refuses.
    EXPECT_EQ((std::vector<std::string>{"outer.inner.btnOK", "outer.inner.deep.btnOK", "btnOK2"}),
              names(RoradeVO::FindCharacters(top, "btn", RoradeVO::COLLECT_VISIBLE | RoradeVO::COLLECT_ENABLED)));
    EXPECT_EQ((std::vector<std::string>{"outer.inner.btnOK", "outer.inner.deep.btnOK", "btnOK2", "panel.btnPanel",
                                        "hidden.btnHidden"}),
              names(RoradeVO::FindCharacters(top, "btn", 0)));
    // Unnamed characters only without option 4; the pattern null takes everything.
    const int all = RoradeVO::FindCharacters(top, nullptr, 0).size();
    const int named = RoradeVO::FindCharacters(top, nullptr, RoradeVO::COLLECT_NAMED).size();
    EXPECT_GT(all, named);
    // A null start yields an empty list, so callers can ask for its size without a check.
    EXPECT_EQ(0, RoradeVO::FindCharacters(nullptr, "btn", 0).size());
}

TEST(MenuLayer, GotoFrameByLabelAndNumberAndIsAnimOver)
{
    MenuMovie m;
    std::vector<Frame> frames = MenuMovie::menuFrames();
    const uint16_t screen = m.clip(frames, {});
    std::vector<Frame> ten(10);
    const uint16_t anim = m.clip(ten, {});
    MenuRig<RoradeVO> rig(m.movie({{screen, "screen", 1}, {anim, "anim", 2}}));
    rig.update();
    sprite_instance* s = rig.clip("screen");
    ASSERT_NE(nullptr, s);

    // An unknown label returns false and leaves the clip on the frame it was on.
    EXPECT_FALSE(RoradeVO::GotoFrame(s, "nolabel", true, nullptr));
    EXPECT_EQ(0, s->get_current_frame());
    // The third argument false leaves the clip stopped on "hide", frame 2. The last one names the
    // target frame, and "focus_in" is frame 5.
    EXPECT_TRUE(RoradeVO::GotoFrame(s, "hide", false, "focus_in"));
    EXPECT_EQ(2, s->get_current_frame());
    EXPECT_EQ(character::STOP, s->get_play_state());
    EXPECT_EQ(5, s->get_target_frame());
    // The cast chooses the overload that takes a character; a bare nullptr could also mean the one
    // that takes a path.
    EXPECT_FALSE(RoradeVO::GotoFrame(static_cast<character*>(nullptr), "show", true, nullptr));
    EXPECT_FALSE(RoradeVO::GotoFrame(rig.menu.Find("label"), "show", true, nullptr)); // a text field

    sprite_instance* a = rig.clip("anim");
    // Frames count from 0, so 8 is the last but one of ten and the animation is not over; on 9 it
    // is.
    EXPECT_TRUE(RoradeVO::GotoFrame(a, 8, false, -1));
    EXPECT_FALSE(RoradeVO::IsAnimOver(a));
    // This overload takes a path and finds the clip itself, but moves the same clip as the call
    // above.
    EXPECT_TRUE(rig.menu.GotoFrame("anim", 9, false, -1));
    EXPECT_EQ(9, a->get_current_frame());
    EXPECT_TRUE(RoradeVO::IsAnimOver(a));
    EXPECT_FALSE(RoradeVO::IsAnimOver(nullptr));
}

TEST(MenuLayer, SetTextSkipsAnUnchangedText)
{
    MenuRig<RoradeVO> rig(findMovie());
    character* label = rig.menu.Find("label");
    ASSERT_NE(nullptr, label);
    ASSERT_TRUE(label->is(32));
    EXPECT_STREQ("", RoradeVO::GetText(label));
    RoradeVO::SetText(label, "Play", false);
    EXPECT_STREQ("Play", RoradeVO::GetText(label));
    // Comparing two char pointers with EXPECT_EQ compares addresses, not letters, so the check
    // after the second SetText holds only if the stored string was left in place.
    const char* kept = RoradeVO::GetText(label);
    RoradeVO::SetText(label, "Play", false);
    EXPECT_EQ(kept, RoradeVO::GetText(label)); // the field's text was not replaced
    // Null text empties the field.
    RoradeVO::SetText(label, nullptr, false);
    EXPECT_STREQ("", RoradeVO::GetText(label));
    // A character without text gives a null pointer, which callers can tell from the empty string
    // of an empty field.
    EXPECT_EQ(nullptr, RoradeVO::GetText(rig.menu.Find("panel")));
    RoradeVO::SetText(nullptr, "x", false); // ignored
}

TEST(MenuLayer, LoadOfAMissingMovieFailsAndKeepsNoRoot)
{
    MenuRig<RoradeVO> rig(findMovie());
    RoradeVO other;
    EXPECT_FALSE(other.Load("menus/missing.swf", nullptr));
    EXPECT_EQ(nullptr, other.GetRoot());
    // After a failed load there is no root; updating, rendering, finding and moving the cursor
    // must each return quietly.
    other.Update(34, false);
    other.Render();
    EXPECT_EQ(nullptr, other.Find("btnOK"));
    RoradeVO::Cursor c;
    c.state = 1;
    other.UpdateCursor(c, 0);
    EXPECT_GE(rig.log.errors(), 1);
}

TEST(MenuLayer, LoadSetsTheWorkingDirectoryAndTheTopCharacter)
{
    MenuRig<RoradeVO> rig(findMovie());
    // The directory part of the movie's path, with its closing slash, becomes the player's working
    // directory.
    EXPECT_EQ(std::string("menus/"), rig.menu.GetPlayer()->get_workdir().c_str());
    EXPECT_EQ(rig.menu.GetRootMovie(), rig.menu.GetTopCharacter());
    // The player carries a pointer to its menu, so code that is handed just the player can get
    // back to it.
    EXPECT_EQ(&rig.menu, rig.menu.GetPlayer()->get_userdata());
    rig.menu.Unload();
    EXPECT_EQ(nullptr, rig.menu.GetRoot());
    EXPECT_EQ(nullptr, rig.menu.GetTopCharacter());
}

TEST(MenuLayer, InvokeASCallbackRunsAMethodOnAClipOrOnAChildsParent)
{
    MenuMovie m;
    const uint16_t box = m.shape(0, 2000, 0, 800);
    const uint16_t btn = m.clip(MenuMovie::buttonFrames({"hello"}), {{box, "shape", 1}});
    MenuRig<RoradeVO> rig(m.movie({{btn, "btnA", 1}}));
    rig.update();
    // Fetching the traces empties them, so what loading printed does not mix with the call below.
    rig.traces();
    EXPECT_TRUE(RoradeVO::InvokeASCallback(rig.menu.Find("btnA"), "hello", nullptr, 0));
    EXPECT_EQ(std::vector<std::string>{"hello btnA"}, rig.traces());
    // A shape runs the method in its parent clip's environment.
    EXPECT_TRUE(RoradeVO::InvokeASCallback(rig.menu.Find("shape"), "nothing", nullptr, 0));
    // False means there was no character to run on. The call before it returned true for a method
    // this test never defined, so true does not prove that a method ran.
    EXPECT_FALSE(RoradeVO::InvokeASCallback(nullptr, "hello", nullptr, 0));
}

TEST(MenuLayer, EventPathIsCutToItsBuffer)
{
    const std::string longName(200, 'n');
    MenuMovie m;
    const uint16_t box = m.shape(0, 2000, 0, 800);
    const uint16_t inner = m.clip({Frame()}, {{box, longName, 1}});
    MenuRig<RoradeVO> rig(m.movie({{inner, longName, 1}}));
    RoradeVO::Event e;
    e.m_target = rig.menu.Find((longName + "." + longName).c_str());
    ASSERT_NE(nullptr, e.m_target);
    const std::string path = e.GetCharacterPath();
    EXPECT_EQ(size_t(RoradeVO::Event::PATH_SIZE - 1), path.size());
    // The full path would have 200 + 1 + 200 = 401 characters. The cut keeps 200 of the clip's
    // name, the dot and 57 of the child's, 258 in all, which makes PATH_SIZE 259 with the closing
    // zero.
    EXPECT_EQ(longName + "." + longName.substr(0, 57), path);
}

TEST(MenuLayer, InitializeTwiceKeepsTheContextAndFinalizeAllowsANewOne)
{
    RoradeVO::Initialize(RoradeVO::InitializationParameters());
    player_context* first = RoradeVO::GetDefaultContext();
    ASSERT_NE(nullptr, first);
    RoradeVO::Initialize(RoradeVO::InitializationParameters());
    EXPECT_EQ(first, RoradeVO::GetDefaultContext());
    // From here on "first" must not be used. The new context is checked for null and not compared
    // with it, since the allocator may hand out the same address again.
    RoradeVO::Finalize();
    EXPECT_EQ(nullptr, RoradeVO::GetDefaultContext());
    RoradeVO::Initialize(RoradeVO::InitializationParameters());
    EXPECT_NE(nullptr, RoradeVO::GetDefaultContext());
}

TEST(MenuLayer, RenderDrawsFromTheTopCharacterWithItsDisplayCallbacks)
{
    testkit::RecordingRenderHandler handler;
    MenuRig<RoradeVO> rig(findMovie());
    // Static because the callback is a lambda without captures, as conversion to a plain function
    // pointer requires. It is cleared first in case the test is repeated in one process.
    static std::vector<std::string> drawn;
    drawn.clear();
    auto note = [](render_state& st, void* user) {
        drawn.push_back(static_cast<const char*>(user) + std::string(" ") + st.m_character->get_name().c_str());
    };
    EXPECT_FALSE(RoradeVO::RegisterDisplayCallback(nullptr, note, nullptr));
    EXPECT_TRUE(RoradeVO::RegisterDisplayCallback(rig.menu.Find("logo"), note, (void*)"cb"));
    EXPECT_TRUE(RoradeVO::RegisterDisplayCallback(rig.menu.Find("btnOK2"), note, (void*)"cb"));
    rig.update();
    rig.menu.Render();
    // Drawing goes by depth and not by order of registration: btnOK2 at depth 2 comes before the
    // logo inside the panel at depth 3.
    EXPECT_EQ((std::vector<std::string>{"cb btnOK2", "cb logo"}), drawn);
    drawn.clear();
    rig.menu.SetTopCharacter(rig.menu.Find("panel"));
    // Emptied so that the last call checked below belongs to the second render.
    handler.calls.clear();
    rig.menu.Render();
    EXPECT_EQ(std::vector<std::string>{"cb logo"}, drawn);
    EXPECT_EQ("end_display", handler.calls.back());
}

}  // namespace test_MenuLayerTest
}  // namespace
