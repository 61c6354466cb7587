// The controls teaching screen: each control type's pages, paging by arrows and swipes, the
// control-type preview, the automatic-movement switch and the solo match's one-button form.
#include "Game/menu/DlgTeach.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/GameConfig.h"
#include "Game/game/NewbieTasks.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/TuitionMgr.h"
#include "authoring/FileBytes.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/MenuMovieFixture.h"
#include "support/TempDir.h"
#include "support/TutorialScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
namespace test_DlgTeach {

// VisibleAnim walks this whole list, so a page that leaves an earlier page's animation visible is
// caught.
const char* const kAnims[12] = {"anim01", "anim02", "anim03", "anim04", "anim05", "anim06",
                                "anim07", "anim08", "anim09", "anim10", "anim11", "anim12"};

std::string TeachMovie()
{
    testkit::ClipTreeMovie m("TST");
    const std::string t = "DlgTeach";
    m.Box(t, 0, 0, 960, 640);
    m.Box(t + ".bgback", 90, 40, 870, 600);
    m.Box(t + ".bgtop", 90, 40, 870, 96);
    m.Text(t + ".bgtop.text", 300, 50);
    m.Box(t + ".btnback", 100, 48, 200, 88, 3);
    m.Box(t + ".bgtabgroup", 110, 104, 850, 152);
    for (int i = 1; i <= 6; ++i) {
        // The tabs stand for control types 0 to 5, so type 3 is bgoperatetab04. They are 118 wide
        // at steps of 122: the first spans 114 to 232, the second starts at 236.
        const std::string tab = t + ".bgoperatetab0" + std::to_string(i);
        m.Box(tab, 114 + 122 * (i - 1), 108, 232 + 122 * (i - 1), 148, 2);
        m.Text(tab + ".text", 120 + 122 * (i - 1), 116);
        m.Box(tab + ".btnoperatetab", 114 + 122 * (i - 1), 108, 232 + 122 * (i - 1), 148);
    }
    for (const char* anim : kAnims)
        m.Box(t + "." + anim, 130, 170, 520, 470);
    m.Box(t + ".anim03.hand03", 300, 300, 340, 340);
    m.Text(t + ".txtteachinfo01", 545, 180);
    m.Text(t + ".txtteachinfo03", 545, 350);
    m.Box(t + ".btnDrag", 130, 170, 850, 470);
    // The similar names differ in use: btntab01 and btntab02 are the previous and next arrows, the
    // bgtab clips below mark the current page, and the bgoperatetab clips pick a control type.
    m.Box(t + ".btntab01", 100, 290, 150, 350, 3);
    m.Box(t + ".btntab02", 810, 290, 860, 350, 3);
    for (int i = 1; i <= 3; ++i)
        m.Box(t + ".bgtab0" + std::to_string(i), 440 + 30 * (i - 1), 490, 460 + 30 * (i - 1), 510, 2);
    for (const char* button : {"btnotherset", "btnoption01", "btnSure"}) {
        // The three buttons share one rectangle. The tests hand clicks to a clip directly, so the
        // overlap does not matter.
        m.Box(t + "." + button, 140, 530, 320, 585, 3);
        m.Text(t + "." + button + ".text", 150, 540);
    }
    m.Box(t + ".btnonoff", 390, 530, 570, 585, 2);
    for (const char* text : {"text", "txtstopon", "txtstopoff"})
        m.Text(t + ".btnonoff." + text, 400, 540);
    return m.Bytes();
}

// Runs one DlgTeach on the built movie, with a plain DlgBase as the screen that opened it. Input
// goes straight to the dialog's handlers; the tests then read its page and type, the clips, the
// stored settings and the newcomer flag. The screen width and the automatic-movement flag are
// globals, so SetUp saves them and TearDown puts them back.
class DlgTeachTest : public testkit::MenuMovieFixture {
protected:
    void SetUp() override
    {
        MenuMovieFixture::SetUp();
        savedWidth = SCREEN_WIDTH;
        // The swipe test's numbers rest on this width: two percent of 960 is 19.2 pixels.
        SCREEN_WIDTH = 960;
        savedAutoMove = _g_auto_move;
        // Settings go to a temporary folder, and the ones already loaded are released next, so
        // that nothing an earlier test stored is carried over.
        Game::SetDocumentDirectory(documents.path() + "/");
        LGM::ReleaseLocalConfig();
        session = CGameSession::newInstance();
        // This id is the prefix of the per-user key 10001_move_ctrl_type used by the tab test.
        session->m_client.GetCurUser().m_userId = "10001";
        LoadMovie(TeachMovie());
        teach = std::make_unique<DlgTeach>(&menu, "DlgTeach");
        teach->Init();
        opener = std::make_unique<DlgBase>(&menu, "bgback");
    }
    void TearDown() override
    {
        // teach holds a pointer to opener through SetLastDlg, and both are built on menu. So teach
        // goes first, and both go before the base fixture is taken down.
        teach.reset();
        opener.reset();
        testkit::DropSingleton<CGameSession>();
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
        g_mapTaskFinish.clear();
        _g_auto_move = savedAutoMove;
        SCREEN_WIDTH = savedWidth;
        MenuMovieFixture::TearDown();
    }
    fplayer::character* At(const std::string& path) { return Clip(("TST.DlgTeach." + path).c_str()); }
    void Open()
    {
        teach->SetLastDlg(opener.get());
        teach->Show(true);
    }
    // Sends the click alone, without a press, so it begins no swipe and also reaches a hidden
    // clip.
    void Click(const std::string& path) { teach->onClicked(nullptr, At(path), 0, RoradeVO::Cursor{}); }
    RoradeVO::Cursor Cur(float x) const
    {
        RoradeVO::Cursor cursor;
        cursor.x = x;
        cursor.y = 300;
        cursor.state = 1;
        return cursor;
    }
    // A press on the swipe area at x and drags to each of the points.
    void Swipe(float from, std::initializer_list<float> to)
    {
        // No release is sent; the next press is what begins a new swipe and allows another page
        // turn.
        teach->onPressed(nullptr, At("btnDrag"), 0, Cur(from));
        for (float x : to)
            teach->onDragged(nullptr, At("btnDrag"), 0, Cur(x));
    }
    // Joins the names of the visible clips with spaces. Two at once would give a text such as
    // "anim01 anim03", so a match with one name also proves that no other is visible.
    std::string VisibleAnim()
    {
        std::string shown;
        for (const char* anim : kAnims)
            if (At(anim)->m_visible)
                shown += shown.empty() ? anim : std::string(" ") + anim;
        return shown;
    }
    std::string Setting(const char* key)
    {
        char value[16];
        return LGM::GetLocalConfig(key, value) ? value : "<missing>";
    }
    bool NewcomerFlag() const
    {
        // find leaves the global map as it is, where reading with [] would add an entry.
        auto it = g_mapTaskFinish.find(DlgTeach::kNewcomerTask);
        return it != g_mapTaskFinish.end() && it->second;
    }

    testkit::TempDir documents;
    CGameSession* session = nullptr;
    std::unique_ptr<DlgTeach> teach;
    std::unique_ptr<DlgBase> opener;
    int savedWidth = 0;
    bool savedAutoMove = false;
};

// Every control type's three pages: the detail and description texts and the one animation.
TEST_F(DlgTeachTest, EachControlTypesPagesShowTheirTextsAndOneAnimation)
{
    const struct {
        int type, page, detail, description;
        const char* anim;
    } rows[] = {
        {0, 0, 1592, 95, "anim12"}, {0, 1, 1593, 99, "anim03"}, {0, 2, 1594, 104, "anim10"},
        {1, 0, 92, 95, "anim01"},   {1, 1, 1208, 99, "anim03"}, {1, 2, 103, 104, "anim04"},
        {2, 0, 774, 95, "anim02"},  {2, 1, 1207, 99, "anim03"}, {2, 2, 103, 104, "anim04"},
        {3, 0, 90, 95, "anim08"},   {3, 1, 1207, 99, "anim03"}, {3, 2, 103, 104, "anim04"},
        {4, 0, 1596, 95, "anim11"}, {4, 1, 1593, 99, "anim03"}, {4, 2, 1598, 104, "anim04"},
        {5, 0, 1592, 95, "anim09"}, {5, 1, 1593, 99, "anim03"}, {5, 2, 1594, 104, "anim10"},
    };
    Open();
    for (const auto& r : rows) {
        // A type's rows must stay in page order: page 0 is reached by its tab, pages 1 and 2 by
        // the next arrow from the row before. A wrong page therefore ends the test at once.
        if (r.page == 0)
            Click("bgoperatetab0" + std::to_string(r.type + 1) + ".btnoperatetab");
        else
            Click("btntab02");
        ASSERT_EQ(r.page, teach->GetPage()) << r.type;
        EXPECT_EQ(r.type, teach->GetCtrlType());
        EXPECT_STREQ(MenuText(r.detail), RoradeVO::GetText(At("txtteachinfo01"))) << r.type << "/" << r.page;
        EXPECT_STREQ(MenuText(r.description), RoradeVO::GetText(At("txtteachinfo03"))) << r.type << "/" << r.page;
        EXPECT_EQ(r.anim, VisibleAnim()) << r.type << "/" << r.page;
        for (int mark = 0; mark < 3; ++mark)
            EXPECT_EQ(mark == r.page ? 1 : 0, At("bgtab0" + std::to_string(mark + 1))->get_current_frame());
    }
}

// Previous on the first page stays; next turns up to the last page, which marks newcomer task
// 113, and next there closes the screen back to its opener. The next opening starts over.
TEST_F(DlgTeachTest, ArrowsTurnOnePageAndNextOnTheLastPageCloses)
{
    Open();
    Click("btntab01");
    EXPECT_EQ(0, teach->GetPage());
    teach->Update(16);
    EXPECT_FALSE(At("btntab01")->m_visible);
    EXPECT_TRUE(At("btntab02")->m_visible);
    Click("btntab02");
    EXPECT_FALSE(NewcomerFlag());
    Click("btntab02");
    EXPECT_EQ(2, teach->GetPage());
    EXPECT_TRUE(NewcomerFlag()) << "the last page was read";
    teach->Update(16);
    EXPECT_TRUE(At("btntab01")->m_visible);
    EXPECT_FALSE(At("btntab02")->m_visible);
    // The next arrow is hidden by now; the click still reaches the dialog because it is handed
    // over directly.
    Click("btntab02");
    EXPECT_FALSE(teach->IsShow());
    EXPECT_TRUE(opener->IsShow()) << "back to the screen that opened it";

    Open();
    EXPECT_EQ(0, teach->GetPage());
    EXPECT_FALSE(NewcomerFlag()) << "each opening clears the flag";
}

// On a 960-pixel-wide screen a swipe turns a page from 20 pixels (19 < 19.2); one press turns
// one page at most; right goes back; a drag that did not start on the swipe area does nothing.
TEST_F(DlgTeachTest, ASwipeOfTwoPercentOfTheWidthTurnsOnePagePerPress)
{
    Open();
    Swipe(500, {481});
    EXPECT_EQ(0, teach->GetPage()) << "19 pixels";
    // The drag to 480 turns the page. The moves on to 400 and 300 would be far enough for more
    // turns but belong to the same press.
    Swipe(500, {480, 400, 300});
    EXPECT_EQ(1, teach->GetPage()) << "20 pixels, and one page for the whole press";
    Swipe(500, {400});
    EXPECT_EQ(2, teach->GetPage());
    EXPECT_TRUE(NewcomerFlag());
    Swipe(500, {400});
    EXPECT_EQ(2, teach->GetPage()) << "no page after the last";
    EXPECT_TRUE(teach->IsShow()) << "a swipe never closes the screen";
    Swipe(300, {400});
    EXPECT_EQ(1, teach->GetPage()) << "rightwards: back";
    // From page 1 a drag of 100 pixels to the right would go back to page 0, so staying on 1 shows
    // that it was ignored.
    teach->onPressed(nullptr, At("btntab01"), 0, Cur(300));
    teach->onDragged(nullptr, At("btntab01"), 0, Cur(400));
    EXPECT_EQ(1, teach->GetPage()) << "not on the swipe area";
}

// The tabs preview another control type from its first page; the stored type is what the next
// opening shows, and a stored type no tab maps to keeps the tab that was selected.
TEST_F(DlgTeachTest, TabsPreviewATypeWithoutChangingTheStoredOne)
{
    LGM::SetLocalConfig("10001_move_ctrl_type", "3");
    Open();
    EXPECT_EQ(3, teach->GetCtrlType());
    EXPECT_EQ(1, At("bgoperatetab04")->get_current_frame());
    EXPECT_EQ("anim08", VisibleAnim());
    // Leaves the first page before switching tabs, so that page 0 below shows the new type
    // starting over.
    Click("btntab02");
    Click("bgoperatetab05.btnoperatetab");
    EXPECT_EQ(0, teach->GetPage());
    EXPECT_EQ(4, teach->GetCtrlType());
    EXPECT_EQ("anim11", VisibleAnim());
    EXPECT_EQ(1, At("bgoperatetab05")->get_current_frame());
    EXPECT_EQ(0, At("bgoperatetab04")->get_current_frame());
    EXPECT_EQ("3", Setting("10001_move_ctrl_type")) << "a preview stores nothing";
    teach->Show(false);
    Open();
    EXPECT_EQ(3, teach->GetCtrlType());
    EXPECT_EQ(3, teach->GetSelectedTab());

    teach->Show(false);
    LGM::SetLocalConfig("10001_move_ctrl_type", "9");
    Open();
    // Type 3 is left from the earlier opening of this same dialog, since the settings now hold 9.
    EXPECT_EQ(3, teach->GetCtrlType());
    EXPECT_EQ(3, teach->GetSelectedTab());
}

// The switch writes the flag at once, as "1" or "0", into the saved settings file; an opening
// reads the stored flag.
TEST_F(DlgTeachTest, TheAutoMoveSwitchStoresItsStateAtOnce)
{
    // TearDown does not drop the lobby manager, so this test removes the instance it creates.
    LGM::newInstance();
    LGM::SetLocalConfig("ingame_auto_move", "0");
    Open();
    EXPECT_FALSE(_g_auto_move);
    EXPECT_EQ(0, At("btnonoff")->get_current_frame());
    Click("btnonoff");
    EXPECT_TRUE(_g_auto_move);
    EXPECT_EQ(1, At("btnonoff")->get_current_frame());
    EXPECT_EQ("1", Setting("ingame_auto_move"));
    // The file is read while the screen is still open, so the write cannot have been left to its
    // closing. The entry is the key, a space and the value.
    EXPECT_NE(std::string::npos, authoring::ReadFileBytes(documents.file("LocalConfig.cnfg")).find("ingame_auto_move 1"));
    Click("btnonoff");
    EXPECT_FALSE(_g_auto_move);
    EXPECT_EQ("0", Setting("ingame_auto_move"));
    testkit::DropSingleton<LGM>();
}

// The solo match's form shows the detail text, the animation and OK only; OK closes the screen
// and moves the running tutorial on. The full form comes back with the next opening.
TEST_F(DlgTeachTest, TheReducedFormShowsOnlyTheDetailTheAnimationAndOk)
{
    Open();
    teach->SetBtnSureVisible(true);
    // With no type stored the screen opens on page 0 of type 0, whose animation is anim12.
    for (const char* shown : {"btnSure", "txtteachinfo01", "anim12"})
        EXPECT_TRUE(At(shown)->m_visible) << shown;
    for (const char* hidden : {"bgtop", "bgtop.text", "btnback", "btntab01", "btntab02", "txtteachinfo03", "btnDrag",
                               "btnotherset", "btnoption01", "btnonoff", "bgtabgroup", "bgback", "bgtab01", "bgtab03",
                               "bgoperatetab01.btnoperatetab", "bgoperatetab06.btnoperatetab"})
        EXPECT_FALSE(At(hidden)->m_visible) << hidden;

    // OK has to move a tutorial on, so a game and a running tutorial are built for this part.
    // StartTutorial(5, 10) begins at step 10, and the click must leave it at 11.
    DatabaseMgr::newInstance();
    Game* game = new Game(nullptr, nullptr);
    ASSERT_NE(nullptr, testkit::StartTutorial(5, 10));
    Click("btnSure");
    EXPECT_FALSE(teach->IsShow());
    EXPECT_EQ(11, TuitionMgr::s_instance->GetCurTuitionStep());
    // The fixture's TearDown does not cover these objects, so they are taken down here, the
    // tutorial being stopped before its managers and the game go.
    testkit::StopTutorial();
    testkit::DropSingleton<TuitionMgr>();
    testkit::DropSingleton<TuitionParser>();
    delete game;
    testkit::DropSingleton<DatabaseMgr>();

    // Nothing calls SetBtnSureVisible(false) in between: opening the screen has to bring the full
    // form back by itself.
    Open();
    EXPECT_FALSE(At("btnSure")->m_visible);
    for (const char* shown : {"bgtop", "txtteachinfo03", "btnDrag", "bgtabgroup", "bgoperatetab01.btnoperatetab"})
        EXPECT_TRUE(At(shown)->m_visible) << shown;
    for (const char* hidden : {"btnotherset", "btnoption01", "btnonoff"})
        EXPECT_FALSE(At(hidden)->m_visible) << hidden << " waits for its own screen";
}

} // namespace test_DlgTeach
} // namespace
