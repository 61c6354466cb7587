// Scrolled lists over a writer-made list clip: the motion states an input sequence leads to,
// recycling the slot rows over a long list, coasting with its speed cap, settling on rows,
// the scroll bar's ratio and lists that cannot move.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgBase.h"
#include "base/thread/System.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "authoring/MenuMovie.h"
#include "support/MenuPackFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using authoring::MenuMovie;

namespace {

// The lists' own clock, before a test puts its manual one in.
const BookImpl::Clock kListClock = BookImpl::s_clock;

uint32_t g_now = 1000;
uint32_t ManualClock()
{
    return g_now;
}

// "dlgL" holds "list" at stage y 50 with six slot rows 99 units apart (an item pitch of 100),
// and a scroll bar group "bar".
std::string ListMovie()
{
    MenuMovie m;
    const uint16_t row = m.shape(0, 4000, 0, 1800);
    std::vector<MenuMovie::Child> slots;
    for (int i = 0; i < 6; ++i)
        slots.push_back({row, "slot" + std::to_string(i), uint16_t(i + 1), 0, i * 1980});
    const uint16_t list = m.clip({MenuMovie::Frame()}, slots);
    // The bar group: a 200-unit track with a 50-unit thumb and its button.
    const uint16_t thumb = m.clip({MenuMovie::Frame()}, {{m.shape(0, 200, 0, 1000), "", 1}});
    const uint16_t bar = m.clip({MenuMovie::Frame()},
                                {{m.shape(0, 200, 0, 4000), "", 1}, {thumb, "bgScrollbar", 2}, {thumb, "btnBar", 3}});
    const uint16_t dlg = m.clip({MenuMovie::Frame()}, {{list, "list", 1, 0, 1000}, {bar, "bar", 2, 8000, 0}});
    const uint16_t root = m.clip(MenuMovie::menuFrames(), {{dlg, "dlgL", 1}});
    const MenuMovie::Bytes bytes = m.movie({{root, "TST", 1}}, {MenuMovie::Frame()}, 960, 640);
    return std::string(bytes.begin(), bytes.end());
}

class ListMenu : public BaseMenu {
public:
    ListMenu()
    {
        m_name = "TST";
        m_swfPath = "ui/TST.swf";
    }
};

// Notes the first item bound to each slot.
class ListDlg : public DlgBase {
public:
    ListDlg(BaseMenu* menu) : DlgBase(menu, "dlgL") {}
    int Bind(int slot, int first, int perRow)
    {
        bound.push_back({slot, first});
        return first + perRow;
    }
    void Clear() {}

    Book<ListDlg> book;
    std::vector<std::pair<int, int>> bound;
};

class BookTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        Mount({{"ui/TST.swf", ListMovie()}});
        ASSERT_TRUE(menu.DoLoadSWF());
        dlg = new ListDlg(&menu);
        menu.SetDlg(0, dlg);
        menu.DoInit();
        BookImpl::s_clock = &ManualClock;
        g_now = 1000;
    }
    void TearDown() override
    {
        BookImpl::s_clock = &System::GetAppTime;
        menu.Release();
        MenuPackFixture::TearDown();
    }
    fplayer::character* Clip(const char* path) { return menu.GetMovie()->Find(path); }

    // A vertical list as the owners set one up.
    void SetUpBook(int items, int perRow = 1, int slotRows = 6, int visibleRows = 4, int snapMode = -1)
    {
        Book<ListDlg>& b = dlg->book;
        b.ResetBook();
        b.SetCommonInfo(&menu, dlg, &ListDlg::Bind, &ListDlg::Clear, true);
        b.m_itemCount = items;
        b.m_bEnabled = items > 0;
        b.SetAxis(2);
        b.m_perRow = perRow;
        b.m_pListClip = Clip("TST.dlgL.list");
        b.m_visibleRows = visibleRows;
        b.m_slotRows = slotRows;
        b.m_slotCount = slotRows;
        b.m_pSlotClip0 = Clip("TST.dlgL.list.slot0");
        b.m_pSlotClip1 = Clip("TST.dlgL.list.slot1");
        b.m_snapMode = snapMode;
        b.m_pScrollBarClip = Clip("TST.dlgL.bar");
        b.m_scrollBar.Init(2, &menu, b.m_pScrollBarClip, 100.0f * (float)visibleRows,
                           100.0f * (float)((items + perRow - 1) / perRow));
        b.UpdateAnimstartAndItemwidth();
        b.InitAnimStart();
        b.InitFirstItemIdx();
        b.UpdateMoveScope();
        b.Rebind();
        dlg->bound.clear();
    }
    static RoradeVO::Cursor At(float y)
    {
        RoradeVO::Cursor c;
        c.x = 100;
        c.y = y;
        c.state = 1;
        return c;
    }
    float Pos() { return dlg->book.GetCurrAnimPos(); }
    void Frames(int n, int ms = 20)
    {
        for (int i = 0; i < n; ++i)
            dlg->book.Update(ms);
    }
    // Press at y, a drag of dy over ms, a release (a flick).
    void Flick(float y, float dy, uint32_t ms)
    {
        dlg->book.OnPressed(At(y));
        g_now += ms;
        dlg->book.OnDragged(At(y + dy));
        dlg->book.OnReleased(At(y + dy));
    }

    ListMenu menu;
    ListDlg* dlg = nullptr;
};

TEST_F(BookTest, InputSequencesLeadToTheirStates)
{
    // P press, D drag (to y, after 10 ms), W a wobble within the drag threshold, S a drag with
    // no time passed, R release, C click, U one 20 ms frame.
    struct Case {
        const char* inputs;
        std::vector<int> states;
    };
    const Case cases[] = {
        {"PRC", {2, 5, 6}},          // a tap is a click
        {"PWRC", {2, 2, 5, 6}},      // a wobble is still a click
        {"PDR", {2, 4, 7}},          // a flick coasts
        {"PSRC", {2, 4, 1, 0}},      // a drag that ends still swallows the click
        {"PDRPR", {2, 4, 7, 3, 0}},  // a press stops the coasting list
        {"PRU", {2, 5, 0}},          // the release lasts one frame
        {"PDDRU", {2, 4, 4, 7, 7}},  // still coasting after a frame
    };
    for (const Case& c : cases) {
        SetUpBook(100);
        Book<ListDlg>& b = dlg->book;
        float y = 300;
        std::vector<int> states;
        for (const char* p = c.inputs; *p; ++p) {
            switch (*p) {
            case 'P': b.OnPressed(At(y)); break;
            case 'D': g_now += 10; y -= 30; b.OnDragged(At(y)); break;
            case 'W': g_now += 10; b.OnDragged(At(y + 4)); break;
            case 'S': y -= 30; b.OnDragged(At(y)); break;
            case 'R': b.OnReleased(At(y)); break;
            case 'C': b.OnClicked(At(y)); break;
            case 'U': b.Update(20); break;
            }
            states.push_back(b.m_moveState);
        }
        EXPECT_EQ(c.states, states) << c.inputs;
    }
}

// A flick is timed on the application clock, which a run's simulated frames drive as they drive
// the coast: it coasts as fast however long the machine took to hand the drag over.
TEST_F(BookTest, AFlickIsTimedOnTheApplicationClock)
{
    uint32_t app = 5000;
    struct AppClock {
        explicit AppClock(uint32_t& now) { System::SetAppClock([&now] { return now; }); }
        ~AppClock() { System::SetAppClock(nullptr); }
    } clock(app);
    BookImpl::s_clock = kListClock;
    SetUpBook(100);
    Book<ListDlg>& b = dlg->book;
    b.OnPressed(At(500));
    app += 10;
    b.OnDragged(At(470));
    b.OnReleased(At(470));
    EXPECT_EQ(BookImpl::MOVE_COASTING, b.m_moveState);
    EXPECT_FLOAT_EQ(-3.0f, b.m_speed) << "30 units in 10 ms of the application clock";
}

TEST_F(BookTest, HundredItemsRecycleSixRows)
{
    SetUpBook(100);
    Book<ListDlg>& b = dlg->book;
    EXPECT_FLOAT_EQ(100.0f, b.m_itemWidth);
    EXPECT_FLOAT_EQ(50.0f, b.m_originPos);
    EXPECT_FLOAT_EQ(-150.0f, b.m_minPos);
    EXPECT_TRUE(b.IsOnMostLeft());
    EXPECT_FALSE(b.IsOnMostRight());

    // Dragging 250 units up pushes the list past its lower bound: items 2 to 7 take the slots.
    b.OnPressed(At(500));
    for (int i = 1; i <= 5; ++i) {
        g_now += 10;
        b.OnDragged(At(500 - 50.0f * i));
        b.Update(10);
    }
    EXPECT_EQ(2, b.m_firstItemIdx);
    EXPECT_EQ(7, b.m_lastItemIdx);
    // Item 2 stays where it was: at 50 + 2 * 100 - 250.
    EXPECT_FLOAT_EQ(0.0f, Pos());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}}), dlg->bound);

    // Far on, the list stops at its last item.
    for (int i = 0; i < 150; ++i) {
        g_now += 10;
        b.OnDragged(At(b.m_lastY - 100));
        b.Update(10);
    }
    EXPECT_EQ(99, b.m_lastItemIdx);
    EXPECT_EQ(94, b.m_firstItemIdx);
    EXPECT_FLOAT_EQ(b.m_minPos, Pos());
    EXPECT_TRUE(b.IsOnMostRight());
    EXPECT_FLOAT_EQ(1.0f, b.m_scrollBar.GetRatio());
}

TEST_F(BookTest, TwoPerRowWithAnOddCountCompletesTheLastRow)
{
    SetUpBook(7, 2, 3, 2);
    Book<ListDlg>& b = dlg->book;
    b.UpdateScrollBarPos();
    EXPECT_FLOAT_EQ(0.0f, b.m_scrollBar.GetRatio());
    // Item 6 brought into view, as owners do when their items change.
    b.SetFirstItemIdx(6);
    b.UpdateMoveScope();
    EXPECT_EQ(7, b.m_lastItemIdx); // one past the last item
    EXPECT_EQ(2, b.m_firstItemIdx);
    EXPECT_FLOAT_EQ(b.m_minPos, Pos());
    b.ShowResItem();
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 2}, {1, 4}, {2, 6}}), dlg->bound);
    EXPECT_TRUE(b.IsOnMostRight());
    // At the end the bar is full only when it counts eight items: (100 + 100) / (100 * (8 - 4) / 2).
    b.UpdateScrollBarPos();
    EXPECT_FLOAT_EQ(1.0f, b.m_scrollBar.GetRatio());
}

TEST_F(BookTest, AFastFlickCoastsAtTheCapThenSlowsPerFrame)
{
    SetUpBook(100);
    Book<ListDlg>& b = dlg->book;
    Flick(500, -60, 10); // 6 units/ms
    ASSERT_EQ(BookImpl::MOVE_COASTING, b.m_moveState);
    const float start = Pos();
    b.Update(20);
    EXPECT_FLOAT_EQ(start - 40.0f, Pos() + 0.0f * b.m_firstItemIdx);
    EXPECT_FLOAT_EQ(-2.0f, b.m_speed);
    EXPECT_FLOAT_EQ(150.0f, b.m_holdTime);
    Frames(8); // 160 ms of frames at the cap
    EXPECT_FLOAT_EQ(-2.0f, b.m_speed);
    b.Update(20);
    EXPECT_FLOAT_EQ(-1.9f, b.m_speed);
    // Without settling the list stops where friction ends it, the click after it swallowed.
    Frames(200);
    EXPECT_EQ(BookImpl::MOVE_IDLE, b.m_moveState);
    EXPECT_FLOAT_EQ(0.0f, b.m_speed);
}

TEST_F(BookTest, ReachingAnEndWhileCoastingStopsThere)
{
    SetUpBook(100);
    Book<ListDlg>& b = dlg->book;
    Flick(300, 60, 10); // toward the top, already there
    ASSERT_EQ(BookImpl::MOVE_COASTING, b.m_moveState);
    b.Update(20);
    EXPECT_EQ(BookImpl::MOVE_IDLE, b.m_moveState);
    EXPECT_FLOAT_EQ(b.m_originPos, Pos());
}

TEST_F(BookTest, SettlingPutsARowOnItsRestPosition)
{
    SetUpBook(100, 1, 6, 4, 0);
    Book<ListDlg>& b = dlg->book;
    // A slow drag of 130 units that ends still.
    b.OnPressed(At(500));
    g_now += 100;
    b.OnDragged(At(370));
    b.Update(20);
    b.OnReleased(At(370));
    // The release came with speed -1.3: the list coasts, then settles on a row.
    EXPECT_EQ(BookImpl::MOVE_COASTING, b.m_moveState);
    std::vector<int> states;
    for (int i = 0; i < 100; ++i) {
        b.Update(20);
        if (states.empty() || states.back() != b.m_moveState)
            states.push_back(b.m_moveState);
    }
    EXPECT_EQ((std::vector<int>{7, 8, 0}), states);
    EXPECT_EQ(BookImpl::MOVE_IDLE, b.m_moveState);
    const float offset = std::fmod(b.m_originPos - Pos(), 100.0f);
    EXPECT_FLOAT_EQ(0.0f, offset) << Pos();
}

TEST_F(BookTest, DraggingTheBarMovesTheList)
{
    SetUpBook(100);
    Book<ListDlg>& b = dlg->book;
    RoradeVO::Cursor c = At(0);
    b.OnPressedBtnBar(c);
    // A tenth of the thumb's 150-unit travel: a tenth of the 96 rows that do not fit.
    c.y = 15;
    b.OnDraggedBtnBar(c);
    EXPECT_EQ(BookImpl::MOVE_BAR_DRAGGED, b.m_moveState);
    EXPECT_FLOAT_EQ(-960.0f, b.m_dragDelta);
    b.Update(20);
    EXPECT_EQ(8, b.m_firstItemIdx); // four spans of two rows recycled
    b.OnReleasedBtnBar(c);
    EXPECT_EQ(BookImpl::MOVE_IDLE, b.m_moveState);
}

TEST_F(BookTest, ListsThatCannotMove)
{
    // Everything fits: drags are ignored and moves report the end.
    SetUpBook(3);
    Book<ListDlg>& b = dlg->book;
    b.OnPressed(At(300));
    g_now += 10;
    b.OnDragged(At(200));
    EXPECT_EQ(BookImpl::MOVE_PRESSED, b.m_moveState);
    EXPECT_EQ(1, b.SetAnimPosForMove(-50, 20));
    EXPECT_EQ(1, b.SetAnimPosForAutoStop(-50));
    EXPECT_FLOAT_EQ(b.m_originPos, Pos());
    EXPECT_TRUE(b.IsOnMostLeft() && b.IsOnMostRight());

    // As many slot rows as visible rows, with more items: no span to recycle over, no crash.
    SetUpBook(100, 1, 4, 4);
    EXPECT_FLOAT_EQ(0.0f, dlg->book.m_moveScope);
    for (float delta : {-30.0f, 500.0f, -500.0f}) {
        dlg->book.SetAnimPosForMove(delta, 20);
        EXPECT_TRUE(std::isfinite(Pos()));
    }
    dlg->book.UpdateScrollBarPos();
}

TEST_F(BookTest, FreeScrollMovesBetweenItsBounds)
{
    Book<ListDlg>& b = dlg->book;
    b.ResetBook();
    b.SetCommonInfo(&menu, dlg, &ListDlg::Bind, &ListDlg::Clear, true);
    b.SetCommonInfo(&menu, dlg, &ListDlg::Bind, &ListDlg::Clear, true); // registered once
    b.m_itemCount = 1;
    b.m_bEnabled = 1;
    b.SetAxis(2);
    b.m_pListClip = Clip("TST.dlgL.list");
    b.m_visibleRows = b.m_slotRows = b.m_slotCount = 1;
    b.m_bFreeScroll = 1;
    b.m_contentLength = 1000;
    b.UpdateAnimstartAndItemwidth();
    b.InitAnimStart();
    b.InitFirstItemIdx();
    b.UpdateMoveScope();
    const float size = GetClipMember(b.m_pListClip, "_height");
    EXPECT_FLOAT_EQ(50.0f - 1000.0f + size, b.m_minPos);
    EXPECT_EQ(0, b.SetAnimPosForMove(-100000, 20));
    EXPECT_FLOAT_EQ(b.m_minPos, Pos());
    EXPECT_EQ(0, b.SetAnimPosForMove(100000, 20));
    EXPECT_FLOAT_EQ(50.0f, Pos());
    // The dialog hands the Book its frames.
    b.m_moveState = BookImpl::MOVE_DRAGGING;
    b.m_dragDelta = -30;
    dlg->Update(20);
    EXPECT_FLOAT_EQ(20.0f, Pos());
}

} // namespace
