// The invitations box on an overlay movie of its clips: ten newest, one per inviter, the tip's
// own cycle, refusing and accepting from the list, and the room mode taken from the room.
#include "Game/menu/DlgInviteMsg.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/MenuCGM.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
namespace test_DlgInviteMsg {

// Clip paths here leave out the movie's root name. Clip puts "CGM." in front when it looks one up,
// and InviteMovie builds its tree under the same root.
const std::string kBox = "moudelinvite";
// The first half of the tip's frames is its opening and the rest its closing. With 10 frames the
// open tip rests on frame 10 / 2 - 1 = 4, and closing ends back on frame 0.
constexpr int kTipFrames = 10;

// Rows count from 1 with two digits, so Row(1) ends in "bgline01". The path has to fit the 64
// bytes, as snprintf would cut a longer one short without a word.
std::string Row(int n)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s.bginvitemsg.bginvitegroup.bgline%02d", kBox.c_str(), n);
    return name;
}

std::string InviteMovie()
{
    testkit::ClipTreeMovie m("CGM");
    m.Timeline(kBox + ".animinvitetip", kTipFrames);
    m.Box(kBox + ".animinvitetip.btntip", 900, 300, 960, 360);
    m.Box(kBox + ".animinvitetip.displaycallback", 905, 305, 955, 355);
    m.Text(kBox + ".animinvitetip.txtnumber", 930, 340);
    m.Box(kBox + ".bginvitemsg.btn", 0, 0, 960, 640);
    m.Box(kBox + ".bginvitemsg.btnscroll", 200, 100, 760, 560);
    for (int n = 1; n <= DlgInviteMsg::kRows; ++n) {
        const std::string r = Row(n);
        // Rows are 60 high and start every 70, so row 1 spans 100 to 160 and row 2 spans 170 to
        // 230. The drag test relies on these positions.
        const int y = 100 + (n - 1) * 70;
        // The last argument gives the button two frames: the tests read frame 1 as pressed and
        // frame 0 as released. The line ends at x 700 where the refuse button begins, so the
        // centre of one never lies on the other.
        m.Box(r + ".btnline", 200, y, 700, y + 60, 2);
        m.Box(r + ".btnrefuse", 700, y, 760, y + 60, 2);
        m.Box(r + ".btnicon", 200, y, 260, y + 60);
        m.Box(r + ".displaycallback", 205, y + 5, 255, y + 55);
        m.Text(r + ".txtfriendname", 270, y);
        m.Text(r + ".txtmode", 270, y + 20);
        m.Text(r + ".txtgame", 470, y + 20);
    }
    m.Box(kBox + ".btnWindowClose", 760, 60, 800, 100);
    return m.Bytes();
}

class DlgInviteMsgTest : public testkit::MenuPackFixture {
protected:
    // The movie is mounted, and the game and session exist, before CGM is initialised. The box is
    // only borrowed from CGM and must not be deleted here. A failed ASSERT in SetUp skips the
    // test's body, but TearDown still runs.
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        Mount({{"ui/CGM.swf", InviteMovie()}});
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        cgm = CGM::newInstance();
        cgm->Init(0);
        box = dynamic_cast<DlgInviteMsg*>(cgm->GetDlg(CGM::DLG_INVITE_MSG));
        ASSERT_NE(nullptr, box);
        ASSERT_NE(nullptr, box->m_pTip);
    }
    // Goes backwards through SetUp: the menu first, then the session, then the game. The cgm and
    // box pointers are dead after the first step.
    void TearDown() override
    {
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        MenuPackFixture::TearDown();
    }
    fplayer::character* Clip(const std::string& path) { return cgm->GetMovie()->Find(("CGM." + path).c_str()); }
    // The first text is the inviter's id and the second the name shown in the row, "name5" for
    // inviter "5". With mode 0 the attributes stay empty; otherwise attribute 2 carries the mode.
    void Room(const std::string& inviter, int mode = 0)
    {
        RoomAttributes attrs;
        if (mode)
            attrs[2].m_int = mode;
        box->SetInviteMsg(INVITATION_ROOM, {inviter, "name" + inviter, "mode", "12", "room"}, false, attrs);
    }
    std::vector<std::string> Inviters() const
    {
        std::vector<std::string> ids;
        for (const auto& data : box->GetInvitations())
            ids.push_back(data->m_inviter.c_str());
        return ids;
    }
    // Calls the click handler directly, with no press or release before it and a default cursor,
    // so it hits the named button wherever that lies.
    void Tap(const std::string& path) { box->onClicked(nullptr, Clip(path), 0, RoradeVO::Cursor()); }
    // The movie moves on before the box, so the box sees the frame just reached. At the default
    // 100 ms, 50 frames make 5000 ms.
    void Frames(int count, int ms = 100)
    {
        for (int i = 0; i < count; ++i) {
            cgm->GetMovie()->Update(ms, true);
            box->Update(ms);
        }
    }
    // Opens the tip and then the list.
    void OpenList()
    {
        // Needs an invitation already in the box. Ten frames are more than the opening half, and
        // their 1000 ms end well before the tip closes by itself.
        Frames(kTipFrames);
        ASSERT_NE(0, box->m_pTip->get_current_frame()) << "the tip is open";
        Tap(kBox + ".animinvitetip.btntip");
        ASSERT_TRUE(box->m_pListPanel->m_visible);
    }

    Game* game = nullptr;
    CGameSession* session = nullptr;
    CGM* cgm = nullptr;
    DlgInviteMsg* box = nullptr;
};

TEST_F(DlgInviteMsgTest, TheTenNewestStayAndASecondFromTheSameInviterMovesUp)
{
    // One more than the box holds: "11" ends up in front, and "1" is pushed out at the back.
    for (int i = 1; i <= 11; ++i)
        Room(std::to_string(i));
    ASSERT_EQ(10, box->GetInviteMsgNum());
    EXPECT_EQ("11", Inviters().front());
    EXPECT_EQ("2", Inviters().back()) << "the first is gone";

    Room("5");
    EXPECT_EQ(10, box->GetInviteMsgNum());
    EXPECT_EQ("5", Inviters().front());
    EXPECT_EQ("name5", std::string(RoradeVO::GetText(Clip(Row(1) + ".txtfriendname"))));
    EXPECT_EQ("10", std::string(RoradeVO::GetText(Clip(kBox + ".animinvitetip.txtnumber"))));

    // All five texts are given, so the kind alone is the reason for the refusal.
    box->SetInviteMsg(7, {"99", "x", "y", "z", "w"}, false, {});
    EXPECT_EQ(10, box->GetInviteMsgNum()) << "an unknown kind is ignored";
    // The kind is known here, so an entry does go in at the front, with an empty inviter id.
    box->SetInviteMsg(INVITATION_TEAM, {"too", "short"}, false, {});
    EXPECT_EQ("", Inviters().front()) << "too few texts: an empty invitation";
}

TEST_F(DlgInviteMsgTest, TheTipOpensHoldsFiveSecondsAndClosesAndANewInvitationReopensIt)
{
    Room("1");
    EXPECT_TRUE(box->m_bTipActive);
    // The bound of 20 frames ends the loop even if the tip never finishes opening; the assertion
    // below then fails instead of the test hanging.
    for (int i = 0; i < 2 * kTipFrames && box->m_bTipOpening; ++i)
        Frames(1);
    const int open = box->m_pTip->get_current_frame();
    EXPECT_EQ(kTipFrames / 2 - 1, open) << "stops at the end of its opening half";
    ASSERT_FALSE(box->m_bTipOpening);
    // 50 frames of 100 ms are exactly 5000 ms, which still counts as open. The single frame after
    // them goes over the limit.
    Frames(50);
    EXPECT_TRUE(box->m_bTipActive) << "5000 ms";
    Frames(1);
    EXPECT_FALSE(box->m_bTipActive) << "after 5000 ms it closes";
    Frames(kTipFrames);
    EXPECT_EQ(0, box->m_pTip->get_current_frame()) << "closed";
    Room("2");
    EXPECT_TRUE(box->m_bTipActive);
    Frames(kTipFrames);
    EXPECT_EQ(open, box->m_pTip->get_current_frame());
}

TEST_F(DlgInviteMsgTest, RefusingKeepsTheOthersAndTheLastRefusalHidesTheBox)
{
    Room("1");
    Room("2");
    OpenList();
    // Row 1 holds the newest, "2". Once it is refused, "1" moves up, so the same row is tapped
    // again below.
    Tap(Row(1) + ".btnrefuse");
    EXPECT_EQ(std::vector<std::string>{"1"}, Inviters());
    EXPECT_TRUE(box->m_pListPanel->m_visible) << "the list stays open";
    Tap(Row(1) + ".btnrefuse");
    EXPECT_EQ(0, box->GetInviteMsgNum());
    EXPECT_FALSE(box->m_pListPanel->m_visible);
    EXPECT_FALSE(box->IsShow());
}

TEST_F(DlgInviteMsgTest, AcceptingClosesTheListEvenWithMoreLeft)
{
    Room("1");
    Room("2");
    OpenList();
    // Row 2 holds the older "1". The box itself stays shown because "2" is still waiting.
    Tap(Row(2) + ".btnline");
    EXPECT_EQ(std::vector<std::string>{"2"}, Inviters());
    EXPECT_FALSE(box->m_pListPanel->m_visible);
    EXPECT_TRUE(box->IsShow());
    Tap(kBox + ".animinvitetip.btntip");
}

// A touch on the list's touch area is a tap on the row button under it, refuse before line;
// a touch that moves away before it ends is a drag and does nothing.
TEST_F(DlgInviteMsgTest, TheListsTouchAreaTapsTheRowUnderTheFingerAndADragTapsNothing)
{
    Room("1");
    Room("2");
    Room("3");
    OpenList();
    fplayer::character* touch = Clip(kBox + ".bginvitemsg.btnscroll");
    const auto centre = [&](const std::string& path) {
        RoradeVO::Cursor cursor;
        cursor.x = DlgBase::GetChrCenterSwfX(Clip(path));
        cursor.y = DlgBase::GetChrCenterSwfY(Clip(path));
        return cursor;
    };
    // Plays a whole touch in the order press, release, click. Both later steps get the finger's
    // last position, and the click's result tells whether a row button was hit.
    const auto touchAt = [&](const RoradeVO::Cursor& down, const RoradeVO::Cursor& up) {
        box->onPressed(nullptr, touch, 0, down);
        box->onReleased(nullptr, touch, 0, up);
        return box->onClicked(nullptr, touch, 0, up);
    };

    RoradeVO::Cursor from = centre(Row(2) + ".btnline"), to = from;
    // From the centre of row 2 at y 200 the finger goes to 260, which is on row 3 (240 to 300).
    // Neither row may take it as a tap.
    to.y += 60;
    box->onPressed(nullptr, touch, 0, from);
    EXPECT_EQ(1, Clip(Row(2) + ".btnline")->get_current_frame()) << "pressed under the finger";
    box->onReleased(nullptr, touch, 0, to);
    EXPECT_EQ(0, Clip(Row(2) + ".btnline")->get_current_frame());
    EXPECT_FALSE(box->onClicked(nullptr, touch, 0, to)) << "a drag is not a tap";
    EXPECT_EQ((std::vector<std::string>{"3", "2", "1"}), Inviters());

    EXPECT_TRUE(touchAt(centre(Row(1) + ".btnrefuse"), centre(Row(1) + ".btnrefuse")));
    EXPECT_EQ((std::vector<std::string>{"2", "1"}), Inviters()) << "the refuse button of the first row";
    EXPECT_TRUE(box->m_pListPanel->m_visible);
    // With "3" refused, row 2 now holds "1", so accepting it leaves only "2".
    EXPECT_TRUE(touchAt(centre(Row(2) + ".btnline"), centre(Row(2) + ".btnline")));
    EXPECT_EQ(std::vector<std::string>{"2"}, Inviters()) << "the second row accepted";
    EXPECT_FALSE(box->m_pListPanel->m_visible);
}

// Past six invitations the list scrolls: dragged to its end, the oldest shows in a row and its
// refuse button refuses it.
TEST_F(DlgInviteMsgTest, TheListScrollsToTheInvitationsPastTheSixthRow)
{
    for (int i = 1; i <= 8; ++i)
        Room(std::to_string(i));
    OpenList();
    fplayer::character* touch = Clip(kBox + ".bginvitemsg.btnscroll");
    // A text may come back as null, which must not be passed to std::string.
    const auto NameIn = [&](int n) {
        const char* text = RoradeVO::GetText(Clip(Row(n) + ".txtfriendname"));
        return std::string(text ? text : "");
    };
    // Which row shows an invitation depends on how far the list has scrolled, so the row is
    // searched by name among the visible ones. 0 means not found, as rows count from 1.
    const auto rowOf = [&](const std::string& inviter) -> int {
        for (int n = 1; n <= DlgInviteMsg::kRows; ++n)
            if (Clip(Row(n))->m_visible && NameIn(n) == "name" + inviter)
                return n;
        return 0;
    };
    EXPECT_EQ(0, rowOf("1")) << "the oldest waits below the first page";
    RoradeVO::Cursor cursor;
    cursor.x = 480;
    cursor.y = 540;
    box->onPressed(nullptr, touch, 0, cursor);
    // 30 steps of 20 take the finger from y 540 to -60, farther than the list can follow, so it
    // surely reaches its end. The 60 frames after the release let it come to rest before the rows
    // are read.
    for (int step = 0; step < 30; ++step) {
        cursor.y -= 20;
        box->onDragged(nullptr, touch, 0, cursor);
        Frames(1, 16);
    }
    box->onReleased(nullptr, touch, 0, cursor);
    box->onClicked(nullptr, touch, 0, cursor);
    Frames(60, 16);
    const int row = rowOf("1");
    ASSERT_NE(0, row) << "the oldest invitation came into view";
    Tap(Row(row) + ".btnrefuse");
    EXPECT_EQ((std::vector<std::string>{"8", "7", "6", "5", "4", "3", "2"}), Inviters());
}

TEST_F(DlgInviteMsgTest, ResetEmptiesTheBoxAndHidesIt)
{
    Room("1");
    box->Reset();
    EXPECT_EQ(0, box->GetInviteMsgNum());
    EXPECT_FALSE(box->IsShow());
    // The row's own flag is read, so this checks more than the hidden box around it.
    EXPECT_FALSE(Clip(Row(1))->m_visible);
}

} // namespace test_DlgInviteMsg
} // namespace
