// The waiting room's room page on a writer-made lobby movie: when a room may start, the room's
// users on their seats and sides, the ready request, the idle warning and leave, and the start
// count-down with the back button.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/GameMatch.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgGuildCreat.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgGuildList.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/DlgScrollUsersBoard.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/PlayerSeat.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "eng/scene/CEmptySceneNode.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ClipTreeMovie.h"
#include "support/DrawnIcons.h"
#include "support/LobbyScreenFixture.h"
#include "support/OverlayMovie.h"
#include "support/ScopedMetrics.h"
#include "support/SessionPackets.h"
#include "support/UiSoundTable.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/GuildCache.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace waitingtest {

const std::string kRoom = "waitgame";

std::string Seat(int i)
{
    char name[40];
    std::snprintf(name, sizeof name, "waitgame.waitplayerinfo%02d", i);
    return name;
}

std::string WaitingRoomMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box(kRoom, 0, 0, 960, 640);
    m.Box(kRoom + ".btnready01", 780, 560, 940, 620, 2);
    m.Box(kRoom + ".btnready01.btn", 780, 560, 940, 620, 2);
    m.Box(kRoom + ".btnready01.bglight", 780, 560, 940, 620);
    m.Box(kRoom + ".btnready01.animetlight", 780, 560, 940, 620);
    m.Text(kRoom + ".btnready01.text", 800, 580);
    m.Box(kRoom + ".lankuang", 300, 500, 660, 540);
    m.Text(kRoom + ".lankuang.text", 320, 510);
    m.Text(kRoom + ".bgtop.text", 400, 10);
    m.Box(kRoom + ".bgroomnumber", 20, 60, 200, 100);
    m.Text(kRoom + ".bgroomnumber.txtroomnumber", 30, 70);
    m.Box(kRoom + ".animred", 780, 540, 940, 560);
    m.Box(kRoom + ".bgback", 0, 0, 80, 60, 4);
    m.Box(kRoom + ".bgsearch", 300, 200, 660, 300);
    m.Text(kRoom + ".bgsearch.txttitle", 320, 210);
    m.Box(kRoom + ".bgmodeinfo", 260, 110, 700, 420);
    m.Text(kRoom + ".bgmodeinfo.txttitle", 280, 120);
    for (int row = 1; row <= 6; ++row)
        m.Text(kRoom + ".bgmodeinfo.txtmoney0" + std::to_string(row), 280, 120 + row * 40);
    m.Box(kRoom + ".btngamemode", 860, 0, 960, 60, 3);
    m.Box(kRoom + ".btncamera", 800, 80, 860, 140).Box(kRoom + ".btncamera.bginfo", 700, 80, 800, 140);
    m.Text(kRoom + ".btncamera.bginfo.txtdilatation", 710, 90);
    m.Box(kRoom + ".bgplayerinfo", 0, 560, 700, 640);
    // The users board: eight cards of two players in its list, 90 pixels apart.
    const std::string board = kRoom + ".bgplayerinfo";
    m.Box(board + ".btn", 0, 560, 700, 640);
    m.Box(board + ".mask", 0, 560, 700, 640);
    m.Text(board + ".txttip", 10, 562);
    m.Box(board + ".bgScrollbargroup", 0, 630, 700, 640);
    m.Box(board + ".bgplayer", 0, 580, 720, 630);
    for (int card = 1; card <= 8; ++card) {
        const int x = (card - 1) * 90;
        char name[64];
        std::snprintf(name, sizeof name, "%s.bgplayer.bgplayergroup%02d", board.c_str(), card);
        m.Box(name, x, 580, x + 88, 630);
        for (int player = 1; player <= 2; ++player) {
            const std::string p = std::string(name) + ".bgplayer0" + std::to_string(player);
            const int px = x + (player - 1) * 44;
            m.Box(p, px, 580, px + 44, 630);
            m.Box(p + ".displaycallback", px + 2, 582, px + 42, 610);
            m.Box(p + ".bgwaitok", px + 30, 612, px + 42, 624);
            m.Text(p + ".text", px + 2, 612);
        }
    }
    m.Box(kRoom + ".btnwaitopenroom", 600, 560, 740, 620, 4);
    m.Box(kRoom + ".btnaddplayer", 600, 560, 740, 620);
    m.Box(kRoom + ".bgopen", 560, 520, 750, 620);
    m.Text(kRoom + ".bgopen.txtopenroom", 570, 530);
    m.Box(kRoom + ".bgpop", 420, 470, 740, 520);
    m.Text(kRoom + ".bgpop.txtpopwaitchat", 430, 476);
    for (const char* part : {"chat_top", "chat_mid", "chat_bot01", "chat_bot02"})
        m.Box(kRoom + ".bgpop.chatpanel." + part, 420, 470, 740, 520);
    for (int i = 1; i <= DlgWaiting::kSeats; ++i) {
        const std::string s = Seat(i);
        const int x = ((i - 1) % 4) * 220 + 40, y = (i - 1) < 4 ? 120 : 320;
        m.Box(s, x, y, x + 200, y + 180);
        for (const char* part : {"info", "info.bgcaptain", "bgwaitok", "bggameing", "bgred02", "bgblue02", "bgwait",
                                 "btnchange_b", "btnaddfriend", "bgfishshadow", "displaycallback", "btnfish",
                                 "btnIcon", "displaycallback_head", "bgitem", "bgmyself", "bgstargroup", "btnban"})
            m.Box(s + "." + part, x, y, x + 200, y + 180);
        m.Text(s + ".txtwaitname", x, y);
        m.Text(s + ".txtfamilyname", x, y + 40);
        m.Box(s + ".bgheadframe", x, y, x + 30, y + 30, 4);
        for (int star = 1; star <= 9; ++star) {
            char starName[32];
            std::snprintf(starName, sizeof starName, ".bgstargroup.bgstar%02d", star);
            m.Box(s + starName, x + star * 12, y + 100, x + star * 12 + 10, y + 110, 2);
        }
        m.Box(s + ".info.bgpopwaitchat", x, y - 40, x + 200, y);
        m.Text(s + ".info.bgpopwaitchat.txtpopwaitchat", x + 10, y - 30);
        for (const char* piece : {"chat_top", "chat_mid", "chat_bot01", "chat_bot02"})
            m.Box(s + ".info.bgpopwaitchat.chatpanel." + piece, x, y - 40, x + 200, y - 30);
        m.Text(s + ".txtwaitlv", x, y + 20);
        // The first row's VIP marks have two frames, the second row's one.
        m.Box(s + ".info.bgvip", x, y, x + 20, y + 20, i <= 4 ? 2 : 1);
        for (const char* part : {"bgitem.bglight", "bgitem.displaycallback", "bgitem.btn", "bgitem.bgequip"})
            m.Box(s + "." + part, x + 150, y + 50, x + 190, y + 90);
        m.Box(s + ".zhanlitiao01", x, y, x + 200, y + 10);
        m.Text(s + ".zhanlitiao01.txt1", x, y);
        m.Box(s + ".zhanlitiao02", x, y + 170, x + 200, y + 180);
        m.Text(s + ".zhanlitiao02.txt1", x, y + 170);
    }
    return m.Bytes();
}

class DlgWaitingTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        SetUpLobby(WaitingRoomMovie());
        DataFromServer::newInstance();
        waiting = dynamic_cast<DlgWaiting*>(lgm->GetDlg(29));
        ASSERT_NE(nullptr, waiting);
        me = new GameRoomUser();
        me->m_userId = "10001";
        game->SetCurUser(me);
        session->m_gameRoom.m_self = me;
        session->m_gameRoom.m_roomId = 4321;
        savedObserver = g_bObserverMode;
        g_bObserverMode = false;
    }
    void TearDown() override
    {
        g_bObserverMode = savedObserver;
        session->m_gameRoom.m_self = me; // the game owns the current user
        session->m_gameRoom.Reset();
        testkit::DropSingleton<DataFromServer>();
        testkit::DropSingleton<IconMgr>(); // its atlas belongs to this test's driver
        LobbyScreenFixture::TearDown();
    }
    // The room: the current user on its seat, then the others; the mode needs `min` users.
    void Room(int mySeat, bool meReady, std::vector<std::pair<int, bool>> othersSeatReady, int min, int mode = 1)
    {
        game->m_gameInfo.m_byte3 = uint8_t(min);
        game->SetGameModeID(mode);
        me->m_accountValue3 = uint8_t(mySeat);
        me->m_ready = meReady;
        session->m_gameRoom.m_self = me;
        session->m_gameRoom.Reset();
        session->m_gameRoom.m_self = me;
        session->m_gameRoom.m_roomId = 4321;
        session->m_gameRoom.m_users = {me};
        int serial = 2;
        for (const auto& [seat, ready] : othersSeatReady) {
            auto* user = new GameRoomUser();
            user->m_userId = std::to_string(10000 + serial++).c_str();
            user->m_accountValue3 = uint8_t(seat);
            user->m_ready = ready;
            session->m_gameRoom.m_users.push_back(user);
        }
    }
    void OpenRoomPage()
    {
        waiting->EnterState(DlgWaiting::STATE_ROOM);
        waiting->Show(true);
    }
    void Frames(int count, int dt)
    {
        for (int i = 0; i < count; ++i)
            waiting->UpdateGeneral(dt);
    }
    // The mode of the team road: its team type, maximum and minimum users.
    void TeamMode(int type, int max, int min = 2)
    {
        game->m_gameInfo.m_kind = uint8_t(type);
        game->SetGameModeUserNumMax(max);
        game->SetGameModeUserNumMin(min);
        game->SetGameModeID(7);
        DataFromServer::instance()->ClearAllTeams();
    }
    std::vector<int> SeatStates() const
    {
        std::vector<int> states;
        for (int i = 0; i < DlgWaiting::kSeats; ++i)
            states.push_back(waiting->GetSeat(i)->m_seatState);
        return states;
    }
    static TeamMemberInfo Member(const char* id)
    {
        TeamMemberInfo m;
        m.m_userId = id;
        return m;
    }

    // The room the platform client stands in: its owner, private or public, and its attribute 6
    // (absent when negative).
    void PlatformRoom(const char* owner, bool isPrivate, int attr6 = -1)
    {
        RoomProperty room;
        room.m_roomId = 4321;
        room.m_owner = owner;
        room.m_flags = isPrivate ? 2 : 0;
        if (attr6 >= 0) {
            room.m_attrs[6].m_type = 1;
            room.m_attrs[6].m_int = attr6;
        }
        session->m_client.SetCurRoomForTesting(room);
    }
    std::vector<std::string> Notices()
    {
        std::vector<std::string> texts;
        if (auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)))
            for (const DlgMsgBox::tag_MsgItem& item : box->GetQueue())
                texts.push_back(item.text);
        return texts;
    }

    // `count` players waiting in the entered mode, every other one ready (state 2).
    static void WaitingUsers(int count, uint32_t firstCount = 0, uint32_t secondCount = 0)
    {
        DataFromServer* data = DataFromServer::instance();
        data->m_gameUsers.clear();
        for (int i = 0; i < count; ++i) {
            GameUserInfo user;
            user.m_userId = std::to_string(20001 + i).c_str();
            user.m_text = "player" + std::to_string(i + 1);
            user.m_byte = uint8_t(i % 2 == 0 ? 2 : 1);
            data->m_gameUsers.push_back(user);
        }
        data->m_firstCount = firstCount;
        data->m_secondCount = secondCount;
        data->SetGameUserChanged(true);
    }
    static std::string BoardPlayer(int card, int player)
    {
        char name[96];
        std::snprintf(name, sizeof name, "waitgame.bgplayerinfo.bgplayer.bgplayergroup%02d.bgplayer0%d", card, player);
        return name;
    }
    RoradeVO::Cursor CentreOf(const std::string& path)
    {
        fplayer::character* clip = Clip(path);
        RoradeVO::Cursor cursor;
        cursor.x = DlgBase::GetChrCenterSwfX(clip);
        cursor.y = DlgBase::GetChrCenterSwfY(clip);
        return cursor;
    }

    testkit::UiStrings strings{2200, {{1229, "%d s (%d)"}, {1230, "%d s"}, {1589, "min %d"}, {1434, "Waiting in %s"},
                                      {1435, "%d waiting, %d in the next round"},
                                      {185, "starts in %d"}}};
    DlgWaiting* waiting = nullptr;
    GameRoomUser* me = nullptr;
    bool savedObserver = false;
    testkit::TempDir iconDir;
};

// Enough users and at least half of them (rounded up) ready; a game under way always counts.
TEST_F(DlgWaitingTest, ARoomIsReadyWithEnoughUsersAndHalfOfThemReady)
{
    const struct {
        std::vector<std::pair<int, bool>> others;
        bool meReady;
        int min;
        bool underWay;
        bool ready;
    } rows[] = {
        {{{1, true}, {2, true}}, false, 3, false, true},  // 3 users, 2 ready: (3 + 1) / 2 = 2
        {{{1, true}, {2, false}}, false, 3, false, false}, // 1 of 3 ready
        {{{1, true}}, true, 3, false, false},              // all ready, but too few
        {{}, false, 3, true, true},                        // the game is under way
    };
    for (const auto& r : rows) {
        Room(0, r.meReady, r.others, r.min);
        game->m_allReady = r.underWay;
        OpenRoomPage();
        Frames(1, 16);
        EXPECT_EQ(r.ready, waiting->IsRoomReady()) << r.others.size() << r.meReady << r.underWay;
    }
}

// The users sit by their seat numbers; a seat number past the room's seats is passed over. In a
// free-for-all mode everybody else is an enemy; in a team mode of eight seats the half the player
// sits in is the own side.
TEST_F(DlgWaitingTest, UsersSitOnTheirSeatsByTheirSides)
{
    Room(5, false, {{0, true}, {9, true}}, 2);
    OpenRoomPage();
    Frames(1, 16);
    EXPECT_EQ(PlayerSeat::SEAT_OCCUPIED, waiting->GetSeat(5)->m_seatState);
    EXPECT_EQ(PlayerSeat::SEAT_OCCUPIED, waiting->GetSeat(0)->m_seatState);
    EXPECT_FALSE(waiting->GetSeat(5)->m_enemy);
    EXPECT_TRUE(waiting->GetSeat(0)->m_enemy);
    EXPECT_TRUE(Visible(Seat(1) + ".bgwaitok")) << "the ready user's mark";
    EXPECT_FALSE(Visible(Seat(6) + ".bgwaitok"));
    for (int free : {1, 2, 3, 4, 6, 7})
        EXPECT_EQ(PlayerSeat::SEAT_FREE, waiting->GetSeat(free)->m_seatState) << free;

    Room(5, false, {{0, true}}, 2, 3); // mode 3: two sides of four
    OpenRoomPage();
    Frames(1, 16);
    for (int i = 0; i < DlgWaiting::kSeats; ++i)
        EXPECT_EQ(i < 4, waiting->GetSeat(i)->m_enemy) << i;
}

// Ready is asked once: the press sends the chosen item, the next frame the ready request.
TEST_F(DlgWaitingTest, PressingReadySendsTheReadyRequestOnce)
{
    Room(0, false, {{1, false}}, 2);
    OpenRoomPage();
    Frames(2, 16);
    fplayer::character* ready = lgm->GetMovie()->Find(("LGM." + kRoom + ".btnready01").c_str());
    ASSERT_TRUE(ready && ready->m_visible);
    sent.clear();
    waiting->onClicked(nullptr, ready, 0, RoradeVO::Cursor());
    EXPECT_FALSE(ready->m_visible);
    Frames(10, 16);
    EXPECT_EQ(1, Sent(2410));
    EXPECT_EQ(1, Sent(143));
    EXPECT_EQ(DlgWaiting::READY_SENT, waiting->m_readyRequest);
}

// An unready player in a ready room is warned after 30 s and leaves the room 10 s later; the
// room page is then hidden.
TEST_F(DlgWaitingTest, AnIdlePlayerInAReadyRoomIsWarnedAndThenLeaves)
{
    Room(0, false, {{1, true}, {2, true}}, 3);
    OpenRoomPage();
    Frames(30, 1000);
    EXPECT_EQ(DlgWaiting::READY_NONE, waiting->m_readyRequest) << "30,000 ms is not yet idle";
    Frames(1, 1);
    EXPECT_EQ(DlgWaiting::READY_WARN_IDLE, waiting->m_readyRequest);
    Frames(10, 1000);
    EXPECT_TRUE(waiting->IsShow()) << "10,000 ms of warning do not yet leave";
    Frames(2, 1);
    EXPECT_FALSE(waiting->IsShow());
}

// "Move here" on a free seat asks for that seat (sent as its number plus one) and nothing more
// until the server answers.
TEST_F(DlgWaitingTest, MovingToAFreeSeatAsksOnceUntilTheAnswer)
{
    Room(0, false, {{1, false}}, 2);
    OpenRoomPage();
    Frames(1, 16);
    ASSERT_EQ(PlayerSeat::SEAT_FREE, waiting->GetSeat(6)->m_seatState);
    fplayer::character* move = lgm->GetMovie()->Find(("LGM." + Seat(7) + ".btnaddfriend").c_str());
    ASSERT_NE(nullptr, move);
    sent.clear();
    waiting->GetSeat(6)->onClicked(nullptr, move, 0, RoradeVO::Cursor());
    waiting->GetSeat(6)->onClicked(nullptr, move, 0, RoradeVO::Cursor());
    EXPECT_EQ(1, Sent(108));
    EXPECT_TRUE(game->IsChangingSeat());
    game->SetChangingSeat(false);
    waiting->GetSeat(6)->onClicked(nullptr, move, 0, RoradeVO::Cursor());
    EXPECT_EQ(2, Sent(108));
    game->SetChangingSeat(false);
}

// The room's buttons look pressed while held, back only while it may be used (frame 3 when it may
// not) and the open-room button only for who may open the room; back clicks with the close
// sound, the room's buttons with the click sound and a seat's buttons with the seat's sound.
TEST_F(DlgWaitingTest, ButtonsLookPressedAndClickWithTheirSounds)
{
    testkit::UiSoundTable sounds;
    Room(0, false, {{1, false}}, 2);
    OpenRoomPage();
    Frames(1, 16);
    fplayer::character* back = Clip(kRoom + ".bgback");
    fplayer::character* ready = Clip(kRoom + ".btnready01");
    fplayer::character* open = Clip(kRoom + ".btnwaitopenroom");
    ASSERT_TRUE(back && ready && open);
    const RoradeVO::Cursor at;
    for (fplayer::character* button : {back, ready}) {
        waiting->onPressed(nullptr, button, 0, at);
        EXPECT_EQ(1, button->get_current_frame()) << button->get_name().c_str();
        waiting->onButtonReleasedOutside(nullptr, button, 0, at);
        EXPECT_EQ(0, button->get_current_frame()) << button->get_name().c_str();
    }
    ASSERT_FALSE(waiting->CanOpenRoom());
    open->goto_frame(3);
    waiting->onPressed(nullptr, open, 0, at);
    EXPECT_EQ(3, open->get_current_frame()) << "only who may open the room presses it";
    // Back is off near the end of the start count-down.
    waiting->SetReadyTime(2000, true);
    Frames(1, 100);
    ASSERT_FALSE(waiting->IsBackEnabled());
    waiting->onPressed(nullptr, back, 0, at);
    EXPECT_EQ(3, back->get_current_frame());
    waiting->onReleased(nullptr, back, 0, at);
    EXPECT_EQ(3, back->get_current_frame());

    testkit::UiSoundTable::TakeQueued();
    const struct {
        fplayer::character* clip;
        std::vector<int> sounds;
    } clicks[] = {
        {back, {SfxUI::UI_SOUND_CLOSE}},
        {ready, {SfxUI::UI_SOUND_CLICK}},
        {Clip(Seat(2) + ".btnchange_b"), {8}},
        {Clip(kRoom + ".bgtop.text"), {}},
    };
    for (const auto& c : clicks) {
        waiting->PlayClickSfx(c.clip, 0, nullptr);
        EXPECT_EQ(c.sounds, testkit::UiSoundTable::TakeQueued()) << (c.clip ? c.clip->get_name().c_str() : "none");
    }
}

// A room-ready message of 5,000 ms counts 5 … 0 over 4,500 ms; from 2 on the back button is off.
// A start byte of 0 withdraws it.
TEST_F(DlgWaitingTest, TheStartCountDownShowsItsSecondsAndLocksBackAtTheEnd)
{
    Room(0, true, {{1, true}}, 2);
    OpenRoomPage();
    Frames(1, 16);
    waiting->SetReadyTime(5000, true);
    std::vector<int> shown;
    int elapsed = 0, zeroAt = -1;
    bool backOffAtThree = false;
    for (; elapsed <= 6000; elapsed += 100) {
        waiting->Update(100);
        const int second = waiting->GetLastShownSecond();
        if (shown.empty() || shown.back() != second)
            shown.push_back(second);
        if (second == 3 && !waiting->IsBackEnabled())
            backOffAtThree = true;
        if (second == 2) {
            EXPECT_FALSE(waiting->IsBackEnabled());
        }
        if (second == 0 && zeroAt < 0)
            zeroAt = elapsed;
    }
    EXPECT_EQ((std::vector<int>{5, 4, 3, 2, 1, 0}), shown);
    EXPECT_EQ(4500, zeroAt);
    EXPECT_FALSE(backOffAtThree);

    waiting->SetReadyTime(0, false);
    Frames(1, 100);
    EXPECT_TRUE(waiting->IsBackEnabled());
}

// The owner of a private room may open it: the button, the tip until its key is saved, and a
// reminder while the room lacks users (after 5 s in the modes whose owner opens rooms, else 10 s).
// Where the room's attribute 6 is 0 the button stays hidden, yet such an owner is still reminded;
// another player sees the button greyed and is never reminded.
TEST_F(DlgWaitingTest, TheOwnerOfAPrivateRoomIsOfferedToOpenIt)
{
    const struct {
        const char* owner;
        int attr6, mode;
        bool button, canOpen;
        int remindAt; // ms; 0: never
    } rows[] = {
        {"10001", -1, 11, true, true, 5000},
        {"10001", -1, 1, true, true, 10000},
        {"10001", 0, 11, false, true, 5000},
        {"10001", 0, 1, false, false, 0},
        {"10009", -1, 11, true, false, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.owner) + " attr6=" + std::to_string(r.attr6) + " mode " + std::to_string(r.mode));
        LGM::SetLocalConfig("hide_open_room_tip", "0");
        if (auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)))
            box->Clear();
        Room(0, false, {}, 3, r.mode);
        PlatformRoom(r.owner, true, r.attr6);
        OpenRoomPage();
        EXPECT_EQ(r.button, Visible(kRoom + ".btnwaitopenroom"));
        EXPECT_EQ(r.canOpen, waiting->CanOpenRoom());
        const bool owner = std::string(r.owner) == "10001";
        EXPECT_EQ(r.button && owner, Visible(kRoom + ".bgpop")) << "the tip";
        if (r.button) {
            EXPECT_EQ(owner ? 0 : 3, Clip(kRoom + ".btnwaitopenroom")->get_current_frame());
            EXPECT_EQ("ui323", Text(kRoom + ".bgopen.txtopenroom"));
        }
        Frames(1, 1);
        const int remindAt = r.remindAt ? r.remindAt : 20000;
        Frames(remindAt / 100 - 1, 100);
        EXPECT_TRUE(Notices().empty());
        Frames(1, 100);
        EXPECT_EQ(r.remindAt ? std::vector<std::string>{"ui322"} : std::vector<std::string>{}, Notices());
        Frames(200, 100);
        EXPECT_LE(Notices().size(), 1u) << "the reminder comes once";
    }

    // Opening saves the tip's key: the next room page shows no tip.
    Room(0, false, {}, 3, 11);
    PlatformRoom("10001", true);
    OpenRoomPage();
    waiting->onClicked(nullptr, Clip(kRoom + ".btnwaitopenroom"), 0, RoradeVO::Cursor());
    EXPECT_EQ("1", Setting("hide_open_room_tip"));
    OpenRoomPage();
    EXPECT_FALSE(Visible(kRoom + ".bgpop"));
}

// A public room may send one invitation while invitations are allowed; the button comes back
// once the room has been private or invitations were disallowed.
TEST_F(DlgWaitingTest, APublicRoomSendsOneInvitation)
{
    const bool savedInvite = g_bCanSendInviteGameMsg;
    g_bCanSendInviteGameMsg = true;
    Room(0, false, {{1, false}}, 2);
    PlatformRoom("10001", false);
    OpenRoomPage();
    Frames(1, 16);
    EXPECT_FALSE(Visible(kRoom + ".btnwaitopenroom")) << "a public room needs no opening";
    ASSERT_TRUE(Visible(kRoom + ".btnaddplayer"));
    EXPECT_EQ("ui329", Text(kRoom + ".bgopen.txtopenroom"));
    sent.clear();
    fplayer::character* invite = Clip(kRoom + ".btnaddplayer");
    waiting->onClicked(nullptr, invite, 0, RoradeVO::Cursor());
    waiting->onClicked(nullptr, invite, 0, RoradeVO::Cursor());
    EXPECT_EQ(1, Sent(2414));
    Frames(1, 16);
    EXPECT_FALSE(Visible(kRoom + ".btnaddplayer"));
    EXPECT_FALSE(Visible(kRoom + ".bgopen"));

    PlatformRoom("10001", true);
    Frames(1, 16);
    PlatformRoom("10001", false);
    Frames(1, 16);
    EXPECT_TRUE(Visible(kRoom + ".btnaddplayer")) << "a private spell clears the invitation";
    g_bCanSendInviteGameMsg = false;
    Frames(1, 16);
    EXPECT_FALSE(Visible(kRoom + ".btnaddplayer"));
    g_bCanSendInviteGameMsg = savedInvite;
}

// The board shows the waiting players two to a card, each with a ready mark when ready; the
// scroll bar only for more than eight; its title gives the lobby's two counts when the first is
// not 0, else the mode.
TEST_F(DlgWaitingTest, TheUsersBoardShowsTheWaitingPlayersTwoToACard)
{
    const struct {
        int users;
        uint32_t first, second;
        std::vector<bool> firstTwoCards; // the four players of the first two cards
        bool scrollBar;
        std::string title;
    } rows[] = {
        {0, 0, 0, {false, false, false, false}, false, "Waiting in "},
        {3, 0, 0, {true, true, true, false}, false, "Waiting in "},
        {9, 12, 3, {true, true, true, true}, true, "12 waiting, 3 in the next round"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.users) + " users");
        WaitingUsers(r.users, r.first, r.second);
        DlgScrollUsersBoard* board = waiting->GetUsersBoard();
        ASSERT_NE(nullptr, board);
        board->Show(true);
        std::vector<bool> shown;
        for (int card = 1; card <= 2; ++card)
            for (int player = 1; player <= 2; ++player)
                shown.push_back(Visible(BoardPlayer(card, player)));
        EXPECT_EQ(r.firstTwoCards, shown);
        EXPECT_EQ(r.scrollBar, Visible(kRoom + ".bgplayerinfo.bgScrollbargroup"));
        EXPECT_EQ(0u, board->GetTitle().find(r.title)) << board->GetTitle();
        if (r.users >= 2) {
            EXPECT_EQ("player1", Text(BoardPlayer(1, 1) + ".text"));
            EXPECT_TRUE(Visible(BoardPlayer(1, 1) + ".bgwaitok")) << "state 2 is ready";
            EXPECT_FALSE(Visible(BoardPlayer(1, 2) + ".bgwaitok"));
        }
    }

    // A change of the waiting players rebuilds the board on the next frame.
    WaitingUsers(1);
    waiting->GetUsersBoard()->Update(16);
    EXPECT_TRUE(Visible(BoardPlayer(1, 1)));
    EXPECT_FALSE(Visible(BoardPlayer(1, 2)));
    EXPECT_FALSE(DataFromServer::instance()->GetGameUserChanged());
}

// A tap on a waiting player's portrait opens that player's card over the waiting room; a tap on
// a player who left meanwhile is swallowed; a tap beside the portraits is not the board's.
TEST_F(DlgWaitingTest, ATapOnAWaitingPlayersPortraitOpensTheirCard)
{
    auto* link = dynamic_cast<DlgPlayerLink*>(cgm->GetDlg(CGM::DLG_PLAYER_LINK));
    ASSERT_NE(nullptr, link);
    WaitingUsers(3);
    DlgScrollUsersBoard* board = waiting->GetUsersBoard();
    board->Show(true);
    fplayer::character* touch = Clip(kRoom + ".bgplayerinfo.btn");
    ASSERT_NE(nullptr, touch);

    EXPECT_TRUE(board->onClicked(nullptr, touch, 0, CentreOf(BoardPlayer(1, 2) + ".displaycallback")));
    ASSERT_TRUE(link->IsShow());
    EXPECT_EQ(_UserId("20002"), link->GetUserId());
    EXPECT_EQ("player2", link->GetName());
    EXPECT_EQ(waiting, link->GetUpperDlg());

    link->Show(false);
    DataFromServer::instance()->m_gameUsers.pop_back(); // the third player leaves; the board shows him still
    EXPECT_TRUE(board->onClicked(nullptr, touch, 0, CentreOf(BoardPlayer(2, 1) + ".displaycallback")));
    EXPECT_FALSE(link->IsShow()) << "a player who left opens no card";
    EXPECT_EQ(_UserId("20002"), link->GetUserId());

    EXPECT_FALSE(board->onClicked(nullptr, touch, 0, CentreOf(BoardPlayer(1, 1) + ".bgwaitok")));
    EXPECT_FALSE(link->IsShow());
}

// Showing a team state gives the fish view the player's own fish, made from the selected fish's
// unit in the world, only while the player is in the room's user list.
TEST_F(DlgWaitingTest, ATeamStateShowsThePlayersOwnFishInTheView)
{
    WaitingRoomViewModel* view = WaitingRoomViewModel::instance();
    CNetPacket<16> none;
    ObjectMgr* objects = ObjectMgr::newInstance();
    auto* world = new Player(KIND_PLAYER);
    world->m_guid = MakeGuid(KIND_PLAYER, 31);
    objects->AddUnit(world);
    session->m_characterGuid = world->GetGUID();
    for (const bool inRoom : {false, true}) {
        Room(0, false, {}, 2);
        if (!inRoom)
            session->m_gameRoom.m_users.clear();
        waiting->Show(false);
        waiting->EnterState(DlgWaiting::STATE_MATCHING);
        waiting->Show(true);
        Player* fish = view->GetViewFish(world->GetGUID());
        EXPECT_EQ(inRoom, fish != nullptr) << inRoom;
        if (fish) {
            EXPECT_NE(world, fish) << "the view keeps a fish of its own";
            EXPECT_NE(nullptr, view->GetViewModel(world->GetGUID()));
        }
        view->RemoveViewFish(world->GetGUID());
    }
    session->m_gameRoom.m_users.clear();
    testkit::DropSingleton<ObjectMgr>(); // it deletes the world's fish
    testkit::DropSingleton<WaitingRoomViewModel>();
}

// A new mode description reaches the title on the next frame of a team state, once.
TEST_F(DlgWaitingTest, ANewModeNameReachesTheTitleOnce)
{
    TeamMode(1, 2);
    _st_game_mode_data record;
    record.modeId = 7;
    record.maxUsers = 2;
    game->SetGameModeList({record});
    waiting->EnterState(DlgWaiting::STATE_TEAM);
    waiting->Show(true);
    const std::string name = game->GetGameModeName(game->m_gameInfo, false);
    ASSERT_NE("", name);
    RoradeVO::SetText(Clip(kRoom + ".bgtop.text"), "old", false);
    Frames(1, 16);
    EXPECT_EQ("old", Text(kRoom + ".bgtop.text")) << "no new description";
    game->m_bGameInfoChanged = true;
    Frames(1, 16);
    EXPECT_EQ(name, Text(kRoom + ".bgtop.text"));
    EXPECT_FALSE(game->m_bGameInfoChanged);
}

// Every occupied seat draws its user's portrait on its head clip and each shown player of the
// board draws its user's inside the board's window, each with the user's honour frame over it
// (each user here has a frame of his own); nobody is drawn on a seat without a user or for a board
// player without one.
TEST_F(DlgWaitingTest, SeatsAndTheBoardDrawTheirUsersPortraits)
{
    std::vector<std::string> frames;
    for (const char* frame : g_strUserHeadBorderAddr)
        frames.push_back(frame);
    ASSERT_TRUE(testkit::ServeIcons(*device, iconDir, frames));
    Room(0, false, {{4, true}}, 2); // 10001 on seat 1, 10002 on seat 5
    OpenRoomPage();
    Frames(1, 16);
    WaitingUsers(3);
    waiting->GetUsersBoard()->Show(true);
    game->m_honour.groups = {0, 10, 20, 30, 40, 50};
    const char* const users[] = {"10001", "10002", "20001", "20002", "20003"};
    for (int i = 0; i < 5; ++i) {
        vkrn::User* known = session->m_client.GetUser(_UserId(users[i]), false);
        if (!known) {
            UserInfo_V2 info;
            info.m_userId = users[i];
            session->m_client.GetUserCache().UpdateUser(info, vkrn::USER_MASK_ALL);
            known = session->m_client.GetUser(_UserId(users[i]), false);
        }
        ASSERT_NE(nullptr, known) << users[i];
        known->m_attrs[34] = ObjAttrValue::Make(ObjAttrValue::T_INT32, int32_t(10 * i + 5));
    }
    const testkit::ScopedMetrics metrics(960, 640);
    driver->Rects2D.clear();
    lgm->DoRender();
    const std::vector<std::string> drawn = testkit::DrawnIcons(*driver, frames);
    std::map<std::string, eng::core::rect<int>> clips;
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i] == "?")
            continue;
        const auto& r = driver->Rects2D[i];
        EXPECT_GT(r.destination.getWidth(), 0) << drawn[i];
        EXPECT_TRUE(r.clipped) << drawn[i];
        clips[drawn[i]] = r.clip;
    }
    const eng::core::rect<int> mask = DlgBase::ClipScreenRect(Clip(kRoom + ".bgplayerinfo.mask"));
    const std::map<std::string, eng::core::rect<int>> expected = {
        {frames[0], DlgBase::ClipScreenRect(Clip(Seat(1) + ".displaycallback_head"))},
        {frames[1], DlgBase::ClipScreenRect(Clip(Seat(5) + ".displaycallback_head"))},
        {frames[2], mask},
        {frames[3], mask},
        {frames[4], mask},
    };
    EXPECT_EQ(expected, clips);
}

// A contest may start while it runs and, for a guild contest, once half its minimum of the guild's
// members sit on their own side; the start button follows, and a refused start says why.
TEST_F(DlgWaitingTest, AContestStartsWhileItRunsWithHalfTheGuildSeated)
{
    TeamMode(4, 8, 8);
    const auto intAttr = [this](unsigned key, int value) {
        game->m_gameInfo.m_attrs[key].m_type = 1;
        game->m_gameInfo.m_attrs[key].m_int = value;
    };
    intAttr(13, 77);
    intAttr(12, 3);
    const int64_t now = int64_t(std::time(nullptr));
    g_vecGameMatch.assign(1, GameMatch());
    g_vecGameMatch[0].values[0] = 77;
    const struct {
        int64_t start, end;
        int members;
        bool timeEnd, reached;
        const char* notice;
    } rows[] = {
        {now - 60, now + 3600, 4, false, true, nullptr},   {now - 60, now + 3600, 3, false, false, "ui2199"},
        {now + 60, now + 3600, 4, true, true, "ui2197"},    {now - 3600, now, 4, true, true, "ui2197"},
    };
    fplayer::character* ready = Clip(kRoom + ".btnready01");
    ASSERT_NE(nullptr, ready);
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.start - now) + " " + std::to_string(r.end - now) + " " +
                     std::to_string(r.members));
        g_vecGameMatch[0].time1 = r.start;
        g_vecGameMatch[0].time2 = r.end;
        TeamInfo ours;
        ours.m_leader = "10001";
        for (int i = 0; i < r.members; ++i)
            ours.m_members.push_back(Member(std::to_string(10001 + i).c_str()));
        DataFromServer::instance()->ClearAllTeams();
        DataFromServer::instance()->UpdateOurTeamInfo(ours);
        waiting->EnterState(DlgWaiting::STATE_TEAM);
        waiting->Show(true);
        Frames(1, 16);
        EXPECT_EQ(r.timeEnd, waiting->IsContestPlayTimeEnd());
        EXPECT_EQ(r.reached, waiting->IsGuildContestReachedNumber());
        const bool allowed = r.notice == nullptr;
        EXPECT_EQ(allowed ? 0 : 1, Clip(kRoom + ".btnready01.btn")->get_current_frame());
        EXPECT_EQ(allowed, Visible(kRoom + ".btnready01.animetlight"));
        if (!allowed) {
            waiting->onClicked(nullptr, ready, 0, RoradeVO::Cursor());
            ASSERT_FALSE(Notices().empty());
            EXPECT_EQ(0u, Notices().back().find(r.notice)) << Notices().back();
            EXPECT_TRUE(ready->m_visible) << "a refused start changes nothing";
        }
    }
    // Outside contests both checks pass.
    game->m_gameInfo.m_attrs.erase(13);
    EXPECT_FALSE(waiting->IsContestPlayTimeEnd());
    EXPECT_TRUE(waiting->IsGuildContestReachedNumber());
    g_vecGameMatch.clear();
}

// Shown in its team state during a contest, the room fills the contest panel with the contest's
// name and its captions and prices (rewards by the contest's kind, then the fee); the room page
// and a team state outside contests leave it alone. Every seat's chat bubble goes on a show.
TEST_F(DlgWaitingTest, AContestsTeamStateFillsTheContestPanelOnShow)
{
    TeamMode(1, 8, 8);
    game->m_gameInfo.m_attrs[13].m_type = 1;
    game->m_gameInfo.m_attrs[13].m_int = 77;
    g_vecGameMatch.assign(1, GameMatch());
    GameMatch& contest = g_vecGameMatch[0];
    contest.values[0] = 77;
    contest.first.texts[0] = "Reef cup";
    contest.round.values[0] = 100; // fee gold
    contest.round.values[10] = 5;  // winner's premium currency
    contest.round.values[21] = 1;  // loser's keys
    const std::string open(1, '\x12'), close(1, '\x13');
    const std::string panel = kRoom + ".bgmodeinfo";
    const auto clearPanel = [&] {
        for (const char* name : {".txttitle", ".txtmoney01", ".txtmoney02", ".txtmoney03", ".txtmoney04",
                                 ".txtmoney05", ".txtmoney06"})
            RoradeVO::SetText(Clip(panel + name), "", false);
    };
    const auto panelTexts = [&] {
        std::vector<std::string> texts{Text(panel + ".txttitle")};
        for (int row = 1; row <= 6; ++row)
            texts.push_back(Text(panel + ".txtmoney0" + std::to_string(row)));
        return texts;
    };

    clearPanel();
    waiting->EnterState(DlgWaiting::STATE_TEAM);
    waiting->Show(true);
    const auto priced = [&](const char* amount, const char* picture) {
        return amount + open + "img src='texture/2d/symbol/" + picture + ".png'/" + close;
    };
    EXPECT_EQ((std::vector<std::string>{"Reef cup", "ui1349", priced("5", "reefgem"), "ui1350", priced("1", "keys"),
                                        "ui1149", priced("100", "gold")}),
              panelTexts());
    EXPECT_FALSE(Visible(panel)) << "filled, not shown";

    const std::vector<std::string> empty(7, "");
    waiting->Show(false);
    clearPanel();
    game->m_gameInfo.m_attrs.erase(13);
    waiting->Show(true);
    EXPECT_EQ(empty, panelTexts()) << "outside contests";

    waiting->Show(false);
    game->m_gameInfo.m_attrs[13].m_int = 77;
    Room(0, false, {{2, false}}, 2);
    OpenRoomPage();
    EXPECT_EQ(empty, panelTexts()) << "the room page";
    g_vecGameMatch.clear();

    Frames(1, 16);
    std::string text = "hello";
    waiting->DisplayChatPop(_UserId("10002"), text);
    ASSERT_TRUE(waiting->GetSeat(2)->IsBubbleShown());
    waiting->Show(false);
    waiting->Show(true);
    EXPECT_FALSE(waiting->GetSeat(2)->IsBubbleShown());
    EXPECT_FALSE(Visible(Seat(3) + ".info.bgpopwaitchat"));
}

// A seat's invitation opens the friend list on its invitation tab, or in a guild contest the
// guild's home page on the page its seats invite from; either comes back to the waiting room.
// Back stays with the friend list while it is over the room; a click the room acts on closes a
// player card left open over it.
TEST_F(DlgWaitingTest, TheFriendListKeepsBackAndAHandledClickClosesThePlayerCard)
{
    auto* friends = dynamic_cast<DlgFriendList*>(cgm->GetDlg(CGM::DLG_FRIEND_LIST));
    auto* link = dynamic_cast<DlgPlayerLink*>(cgm->GetDlg(CGM::DLG_PLAYER_LINK));
    ASSERT_NE(nullptr, friends);
    ASSERT_NE(nullptr, link);
    TeamMode(4, 8, 8);
    waiting->EnterState(DlgWaiting::STATE_TEAM);
    waiting->Show(true);
    EXPECT_EQ("ui752", Text(kRoom + ".btncamera.bginfo.txtdilatation"));
    ASSERT_TRUE(waiting->IsBackEnabled());
    friends->Show(true);
    waiting->BackToLastDlg();
    EXPECT_TRUE(waiting->IsShow()) << "back went to the friend list";
    friends->Show(false);

    link->Show(true);
    const RoradeVO::Cursor at;
    EXPECT_TRUE(waiting->onClicked(nullptr, Clip(kRoom + ".btngamemode"), 0, at));
    EXPECT_FALSE(link->IsShow());
}

TEST_F(DlgWaitingTest, ASeatsInvitationOpensTheFriendsOrInAGuildContestTheGuild)
{
    auto* friends = dynamic_cast<DlgFriendList*>(cgm->GetDlg(CGM::DLG_FRIEND_LIST));
    auto* guild = dynamic_cast<DlgGuildHomepage*>(cgm->GetDlg(CGM::DLG_GUILD_HOMEPAGE));
    ASSERT_NE(nullptr, friends);
    ASSERT_NE(nullptr, guild);
    TeamMode(4, 8, 8);
    waiting->EnterState(DlgWaiting::STATE_TEAM);
    waiting->Show(true);
    PlayerSeat* seat = waiting->GetSeat(1);
    fplayer::character* invite = Clip(Seat(2) + ".btnchange_b");
    ASSERT_NE(nullptr, invite);
    const struct {
        int contest, kind; // room attributes 13 and 12; 0: none
        bool friendsOpen, guildOpen;
    } rows[] = {{0, 0, true, false}, {77, 1, true, false}, {77, 3, false, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.contest) + " " + std::to_string(r.kind));
        friends->Show(false);
        friends->SetLastDlg(nullptr);
        friends->SetTargetTabType(0);
        guild->Show(false);
        guild->SetLastDlg(nullptr);
        game->m_gameInfo.m_attrs.erase(13);
        game->m_gameInfo.m_attrs.erase(12);
        for (const auto& [key, value] : {std::pair{13u, r.contest}, std::pair{12u, r.kind}})
            if (value != 0) {
                game->m_gameInfo.m_attrs[key].m_type = 1;
                game->m_gameInfo.m_attrs[key].m_int = value;
            }
        ASSERT_EQ(r.contest != 0, game->IsInContest());
        EXPECT_TRUE(seat->onClicked(nullptr, invite, 0, RoradeVO::Cursor()));
        EXPECT_EQ(r.friendsOpen, friends->IsShow());
        EXPECT_EQ(r.guildOpen, guild->IsShow());
        if (r.friendsOpen) {
            EXPECT_EQ(DlgFriendList::VIEW_FRIENDS, friends->GetCurPage());
            EXPECT_EQ(waiting, friends->GetLastDlg());
        }
        if (r.guildOpen) {
            EXPECT_EQ(2, guild->GetCurTab());
            EXPECT_EQ(waiting, guild->GetLastDlg());
        }
    }
    game->m_gameInfo.m_attrs.erase(13);
    game->m_gameInfo.m_attrs.erase(12);
    friends->Show(false);
    guild->Show(false);
}

// Each team state lays the seats out by the mode's team type and maximum users; our team (the
// player alone) then sits on the first seat team and its other places show as empty places
// while the team forms and as invitation places once it matches. A layout that names no seats
// leaves them as the state before had them.
TEST_F(DlgWaitingTest, TeamStatesLayTheSeatsOutByTeamTypeAndSize)
{
    constexpr int H = PlayerSeat::SEAT_HIDDEN, I = PlayerSeat::SEAT_INVITE, E = PlayerSeat::SEAT_EMPTY,
                  O = PlayerSeat::SEAT_OCCUPIED;
    const struct {
        int type, max;
        std::vector<int> team, matching, result;
    } rows[] = {
        {4, 2, {H, O, E, H, H, H, H, H}, {H, O, I, H, H, H, H, H}, {H, O, I, H, H, H, H, H}},
        {4, 4, {O, E, E, E, H, H, H, H}, {O, I, I, I, H, H, H, H}, {O, I, I, I, H, H, H, H}},
        {4, 8, {O, E, E, E, E, E, E, E}, {O, I, I, I, I, I, I, I}, {O, I, I, I, I, I, I, I}},
        {2, 8, {O, E, E, E, H, H, H, H}, {O, I, I, I, H, H, H, H}, {O, I, I, I, H, H, H, H}},
        {1, 2, {O, I, H, H, H, H, H, H}, {O, E, H, H, H, H, H, H}, {O, E, H, H, H, H, H, H}},
        {1, 4, {O, I, I, I, H, H, H, H}, {O, E, E, E, H, H, H, H}, {O, E, E, E, H, H, H, H}},
        {1, 8, {O, I, I, I, H, H, H, H}, {O, E, E, E, H, H, H, H}, {O, E, E, E, E, E, E, E}},
    };
    for (const auto& r : rows) {
        TeamMode(r.type, r.max);
        waiting->EnterState(1);
        waiting->Show(true);
        EXPECT_EQ(r.team, SeatStates()) << "team: type " << r.type << " max " << r.max;
        session->OnTeamMatching(0);
        EXPECT_EQ(r.matching, SeatStates()) << "matching: type " << r.type << " max " << r.max;
        session->OnTeamMatchResult(0, {});
        EXPECT_EQ(r.result, SeatStates()) << "result: type " << r.type << " max " << r.max;
        EXPECT_FALSE(Visible(kRoom + ".bgback")) << "no way back from the match result";
    }
    // One team of eight forms without the users board.
    TeamMode(4, 8);
    waiting->EnterState(1);
    EXPECT_FALSE(Visible(kRoom + ".bgplayerinfo"));
    TeamMode(4, 4);
    waiting->EnterState(1);
    EXPECT_TRUE(Visible(kRoom + ".bgplayerinfo"));
}

// The team's leader is marked; only the leader sees the kick button on the others' seats, and
// only while the team forms. The leader alone may change the mode. Matchmaking's other team
// sits on the second seat team in enemy colours.
TEST_F(DlgWaitingTest, TheTeamShowsItsLeaderKickAndTheEnemyTeam)
{
    TeamMode(2, 8);
    DataFromServer* model = DataFromServer::instance();
    TeamInfo ours;
    ours.m_leader = "10001";
    ours.m_members = {Member("10001"), Member("10002")};
    model->UpdateOurTeamInfo(ours);
    waiting->EnterState(1);
    waiting->Show(true);
    Frames(1, 16);
    EXPECT_TRUE(Visible(Seat(1) + ".info.bgcaptain"));
    EXPECT_TRUE(Visible(Seat(1) + ".bgmyself"));
    EXPECT_FALSE(Visible(Seat(1) + ".btnban"));
    EXPECT_FALSE(Visible(Seat(2) + ".info.bgcaptain"));
    EXPECT_FALSE(Visible(Seat(2) + ".bgmyself"));
    EXPECT_TRUE(Visible(Seat(2) + ".btnban"));
    EXPECT_TRUE(waiting->CanChangeMode());

    TeamInfo them;
    them.m_leader = "20001";
    them.m_members = {Member("20001"), Member("20002"), Member("20003")};
    session->OnTeamMatchResult(0, {ours, them});
    Frames(1, 16);
    EXPECT_FALSE(Visible(Seat(2) + ".btnban")) << "no kick once matched";
    EXPECT_FALSE(waiting->CanChangeMode());
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(i < 7 ? PlayerSeat::SEAT_OCCUPIED : PlayerSeat::SEAT_INVITE, waiting->GetSeat(i)->m_seatState) << i;
        EXPECT_TRUE(waiting->GetSeat(i)->m_enemy) << i;
    }
    EXPECT_FALSE(waiting->GetSeat(0)->m_enemy);

    // Someone else leads: no kick, no mode change.
    ours.m_leader = "10002";
    model->ClearAllTeams();
    model->UpdateOurTeamInfo(ours);
    waiting->EnterState(1);
    Frames(1, 16);
    EXPECT_FALSE(Visible(Seat(2) + ".btnban"));
    EXPECT_TRUE(Visible(Seat(2) + ".info.bgcaptain"));
    EXPECT_FALSE(waiting->CanChangeMode());
}

// An occupied seat shows what the platform knows of its user: the level, the VIP mark (a
// two-frame mark shows frame 1 for no VIP, a one-frame mark hides), and the special item box on
// one's own seat or where an item was chosen, never for an observer. A user the platform does not
// know shows nothing of that.
TEST_F(DlgWaitingTest, AnOccupiedSeatShowsWhatThePlatformKnowsOfItsUser)
{
    auto platformUser = [this](const char* id, std::map<unsigned, int> attrs) {
        UserInfo_V2 info;
        info.m_userId = id;
        for (const auto& [key, value] : attrs)
            info.m_attrs[key] = ObjAttrValue::Make(ObjAttrValue::T_INT32, int32_t(value));
        session->m_client.GetUserCache().UpdateUser(info, vkrn::USER_MASK_ALL);
    };
    game->m_mapSpecialItemEnabled[1] = true;
    Room(0, false, {{4, false}, {1, false}, {5, false}}, 2); // users 10002 to 10004
    platformUser("10001", {{31, 12}});                         // no VIP: two-frame mark at 1
    platformUser("10002", {{31, 0}, {32, -1}});                // no VIP: one-frame mark hidden
    platformUser("10003", {{32, 2}, {65, 316}});               // VIP 2, item 316 chosen
    OpenRoomPage();
    Frames(1, 16);
    EXPECT_TRUE(Visible(Seat(1) + ".txtwaitlv"));
    EXPECT_EQ("12", Text(Seat(1) + ".txtwaitlv"));
    EXPECT_FALSE(Visible(Seat(5) + ".txtwaitlv")) << "level 0";
    EXPECT_TRUE(Visible(Seat(1) + ".info.bgvip"));
    EXPECT_EQ(1, lgm->GetMovie()->Find(("LGM." + Seat(1) + ".info.bgvip").c_str())->get_current_frame());
    EXPECT_FALSE(Visible(Seat(5) + ".info.bgvip"));
    EXPECT_TRUE(Visible(Seat(2) + ".info.bgvip"));
    EXPECT_EQ(0, lgm->GetMovie()->Find(("LGM." + Seat(2) + ".info.bgvip").c_str())->get_current_frame());
    // The item box: one's own (no item yet), another's with an item, another's without.
    EXPECT_TRUE(Visible(Seat(1) + ".bgitem"));
    EXPECT_TRUE(Visible(Seat(1) + ".bgitem.bgequip"));
    EXPECT_TRUE(Visible(Seat(2) + ".bgitem"));
    EXPECT_FALSE(Visible(Seat(2) + ".bgitem.bgequip"));
    EXPECT_EQ(316u, waiting->GetSeat(1)->m_chosenItem);
    EXPECT_FALSE(Visible(Seat(5) + ".bgitem"));
    // 10004 on seat 6 is unknown to the platform.
    EXPECT_FALSE(Visible(Seat(6) + ".bgitem"));
    EXPECT_EQ("", Text(Seat(6) + ".txtwaitlv"));

    session->m_client.GetCurUser().m_state = UserInfo_V2::STATE_OBSERVER;
    Frames(1, 16);
    EXPECT_FALSE(Visible(Seat(1) + ".bgitem")) << "an observer sees no item boxes";
    EXPECT_FALSE(Visible(Seat(2) + ".bgitem"));
    session->m_client.GetCurUser().m_state = 0;
}

// The seat's fish shows its race's star value in half stars (a race the table lacks shows none);
// the name carries the guild's logo and name; the head frame the trophy group.
TEST_F(DlgWaitingTest, AnOccupiedSeatShowsItsFishsStarsAndItsPlayersGuild)
{
    UserInfo_V2 info;
    info.m_userId = "10001";
    info.m_attrs[34] = ObjAttrValue::Make(ObjAttrValue::T_INT32, int32_t(0));
    session->m_client.GetUserCache().UpdateUser(info, vkrn::USER_MASK_ALL);
    GUILD guild;
    guild.id = 5;
    guild.name = "Reefers";
    ASSERT_NE(nullptr, vkrn::GuildCacheManager::s_instance.get());
    vkrn::GuildCacheManager::s_instance->UpdateGuild(guild);
    if (vkrn::User* platform = session->m_client.GetUser(_UserId("10001"), false))
        platform->SetGuildId(5);
    WaitingRoomViewModel* view = WaitingRoomViewModel::newInstance();
    CharacterRace race;
    race.id = 12;
    race.gradeHalves = 5;
    DatabaseMgr::GetTable<CharacterRace>(false)->AddEntry(&race);
    const struct {
        uint32_t race;
        std::vector<int> stars; // frame of each star, -1 hidden
    } rows[] = {
        {12, {1, 1, 0, -1, -1, -1, -1, -1, -1}},
        {13, {-1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE("race " + std::to_string(r.race));
        auto* fish = new Player(KIND_PLAYER);
        fish->SetGUID(0x480A00000005ULL);
        fish->m_race = r.race;
        view->AddViewFish(fish, false);
        me->m_guid = 0x480A00000005ULL;
        Room(0, false, {}, 2);
        me->m_guid = 0x480A00000005ULL;
        OpenRoomPage();
        Frames(1, 16);
        std::vector<int> stars;
        for (int i = 1; i <= 9; ++i) {
            char name[40];
            std::snprintf(name, sizeof name, ".bgstargroup.bgstar%02d", i);
            stars.push_back(Visible(Seat(1) + name) ? Clip(Seat(1) + name)->get_current_frame() : -1);
        }
        EXPECT_EQ(r.stars, stars);
    }
    const std::string family = Text(Seat(1) + ".txtfamilyname");
    EXPECT_NE(std::string::npos, family.find("Reefers")) << family;
    EXPECT_TRUE(Visible(Seat(1) + ".bgheadframe"));
    testkit::DropSingleton<WaitingRoomViewModel>();
    DatabaseMgr::GetTable<CharacterRace>(false, true);
}

// An occupied seat draws its fish five times its size; a drag on the fish's touch area turns it about
// the vertical axis from where the press found it, 100 points to the right by -2.865 radians.
// A fish model with a bare root node, so that its pose can be set and read.
class SeatPosedModel : public CAvatarModel {
public:
    SeatPosedModel() : CAvatarModel(AVATAR_MODEL_DEFAULT) { m_root = m_node.get(); }
    ~SeatPosedModel() override { m_root = nullptr; }

private:
    boost::intrusive_ptr<eng::scene::CEmptySceneNode> m_node{new eng::scene::CEmptySceneNode(), false};
};

TEST_F(DlgWaitingTest, ASeatsFishIsDrawnAndTurnedByADrag)
{
    WaitingRoomViewModel* view = WaitingRoomViewModel::newInstance();
    constexpr uint64_t kFish = 0x480A00000007ULL;
    auto* fish = new Player(KIND_PLAYER);
    fish->SetGUID(kFish);
    auto* model = new SeatPosedModel();
    fish->m_pModel = model;
    view->AddViewFish(fish, false);
    me->m_guid = kFish;
    Room(0, false, {{1, false}}, 2);
    me->m_guid = kFish;
    OpenRoomPage();
    PlayerSeat* mine = waiting->GetSeat(0);
    PlayerSeat* other = waiting->GetSeat(1);
    ASSERT_TRUE(mine && other);
    ASSERT_EQ(kFish, mine->m_fishGuid);

    mine->displayCallback(40, 120, 200, 180, 0, nullptr);
    EXPECT_EQ(eng::core::vector3d<float>(5, 5, 5), model->GetScale());
    EXPECT_EQ(eng::core::rect<int>(40, 120, 240, 300), mine->m_fishViewport);

    // Turned a quarter about x before the press: the drag's turn comes first in the product.
    const eng::core::quaternion start(std::sin(0.7853982f), 0, 0, std::cos(0.7853982f));
    model->SetRotation(start);
    fplayer::character* area = Clip(Seat(1) + ".btnfish");
    ASSERT_NE(nullptr, area);
    RoradeVO::Cursor at;
    at.x = 200;
    ASSERT_TRUE(mine->onPressed(nullptr, area, 0, at));
    for (const float x : {300.0f, 250.0f}) {
        at.x = x;
        EXPECT_TRUE(mine->onDragged(nullptr, area, 0, at));
        const float half = (x - 200) * -0.0005f * 57.2957763671875f / 2;
        const eng::core::quaternion want = eng::core::quaternion(0, std::sin(half), 0, std::cos(half)) * start;
        EXPECT_TRUE(model->GetRotation().equals(want, 1e-5f)) << "drag to " << x;
    }
    const eng::core::quaternion turned = model->GetRotation();
    at.x = 900;
    EXPECT_FALSE(mine->onDragged(nullptr, Clip(Seat(1) + ".info"), 0, at)) << "only the fish's area turns it";
    EXPECT_EQ(turned, model->GetRotation());
    // A seat without a fish in the view leaves the press to the seat and turns nothing.
    EXPECT_FALSE(other->onPressed(nullptr, Clip(Seat(2) + ".btnfish"), 0, at));
    EXPECT_FALSE(other->onDragged(nullptr, Clip(Seat(2) + ".btnfish"), 0, at));
    other->displayCallback(260, 120, 200, 180, 0, nullptr);
    EXPECT_EQ(turned, model->GetRotation());
    testkit::DropSingleton<WaitingRoomViewModel>();
}

// A room message shows over its speaker's seat for 5 s, fades over 3 s and goes; a new message
// while fading shows whole again.
TEST_F(DlgWaitingTest, ARoomMessageShowsOverTheSpeakersSeatAndFades)
{
    UserInfo_V2 info;
    info.m_userId = "10002";
    session->m_client.GetUserCache().UpdateUser(info, vkrn::USER_MASK_ALL);
    Room(0, false, {{2, false}}, 2);
    OpenRoomPage();
    Frames(1, 16);
    std::string text = "hello";
    waiting->DisplayChatPop(_UserId("10002"), text);
    const std::string bubble = Seat(3) + ".info.bgpopwaitchat";
    ASSERT_TRUE(Visible(bubble));
    EXPECT_EQ("hello", Text(bubble + ".txtpopwaitchat"));
    EXPECT_FALSE(Visible(Seat(1) + ".info.bgpopwaitchat")) << "only the speaker's seat";
    auto alpha = [&] { return GetClipMember(Clip(bubble), "_alpha"); };
    Frames(50, 100);
    EXPECT_FLOAT_EQ(100.0f, alpha()) << "whole for 5 s";
    Frames(15, 100);
    EXPECT_NEAR(50.0f, alpha(), 4.0f) << "half way through the fade";
    waiting->DisplayChatPop(_UserId("10002"), text);
    EXPECT_FLOAT_EQ(100.0f, alpha());
    Frames(79, 100);
    EXPECT_TRUE(Visible(bubble));
    Frames(2, 100);
    EXPECT_FALSE(Visible(bubble)) << "gone after 8 s";
}

// A line said in the room reaches the speaker's seat through the overlay's chat; system lines,
// invitations and empty lines pop up nowhere.
TEST_F(DlgWaitingTest, ALineSaidInTheRoomPopsUpOverTheSpeakersSeat)
{
    Room(0, false, {{2, false}}, 2);
    OpenRoomPage();
    Frames(1, 16);
    const std::string bubble = Seat(3) + ".info.bgpopwaitchat";
    const struct {
        int type, channel;
        std::string text;
        bool pops;
    } lines[] = {{0, 8, "notice", false}, {101, 1, "join us", false}, {0, 1, "", false}, {0, 1, "hello", true}};
    for (const auto& line : lines) {
        MsgInfo msg;
        msg.type = line.type;
        msg.channel = line.channel;
        msg.sender = "10002";
        msg.text = line.text;
        cgm->ReceiveMsg(msg);
        EXPECT_EQ(line.pops, Visible(bubble)) << line.type << " " << line.channel << " " << line.text;
    }
    EXPECT_EQ("hello", Text(bubble + ".txtpopwaitchat"));
}

// The matching panel counts the seconds since the notice, with the notice's value when it has
// one; hiding the screen forgets the value.
TEST_F(DlgWaitingTest, TheMatchingPanelCountsTheSecondsSinceTheNotice)
{
    TeamMode(4, 4);
    session->OnTeamMatching(7);
    ASSERT_TRUE(waiting->IsShow());
    EXPECT_TRUE(Visible(kRoom + ".bgsearch"));
    Frames(25, 100);
    EXPECT_EQ("2 s (7)", Text(kRoom + ".bgsearch.txttitle"));
    EXPECT_EQ("min 2", waiting->GetHint());
    waiting->Show(false);
    EXPECT_EQ(0u, game->m_matchingValue);
    EXPECT_FALSE(Visible(kRoom + ".bgsearch"));
    waiting->EnterState(2);
    waiting->Show(true);
    Frames(10, 110);
    EXPECT_EQ("1 s", Text(kRoom + ".bgsearch.txttitle"));
}

// Back from a team match the team forms again: the other side of the finished match no longer
// sits on the second seat team.
TEST_F(DlgWaitingTest, BackFromATeamMatchTheOtherSideHasLeftTheSeats)
{
    TeamMode(2, 8);
    TeamInfo ours;
    ours.m_leader = "10001";
    ours.m_members = {Member("10001")};
    TeamInfo them;
    them.m_leader = "20001";
    them.m_members = {Member("20001"), Member("20002")};
    waiting->EnterState(1);
    waiting->Show(true);
    session->OnTeamMatchResult(0, {ours, them});
    ASSERT_EQ(PlayerSeat::SEAT_OCCUPIED, waiting->GetSeat(4)->m_seatState);

    game->SetLGM(lgm);
    game->SetMatchState(true);
    game->EnterWaitingRoom(true);
    game->SetLGM(nullptr);
    Frames(1, 16);
    EXPECT_EQ(DlgWaiting::STATE_TEAM, waiting->m_state);
    EXPECT_TRUE(DataFromServer::instance()->m_matchTeams.empty());
    for (int i = 4; i < DlgWaiting::kSeats; ++i)
        EXPECT_EQ(PlayerSeat::SEAT_HIDDEN, waiting->GetSeat(i)->m_seatState) << i;
    EXPECT_EQ(PlayerSeat::SEAT_OCCUPIED, waiting->GetSeat(0)->m_seatState);
}

// Matched into a team room, the room's ready states mark the seats of the users they name, on
// either side, whatever seat numbers the room gave them.
TEST_F(DlgWaitingTest, TheRoomsReadyStatesMarkTheMatchedPlayersOwnSeats)
{
    TeamMode(2, 8);
    TeamInfo ours;
    ours.m_leader = "10001";
    ours.m_members = {Member("10001"), Member("10002")};
    TeamInfo them;
    them.m_leader = "10003";
    them.m_members = {Member("10003"), Member("10004")};
    waiting->EnterState(1);
    waiting->Show(true);
    session->OnTeamMatchResult(0, {ours, them});
    ASSERT_EQ(DlgWaiting::STATE_MATCH_RESULT, waiting->m_state);
    // The team room: the player on seat 0, the others on seats 1 to 3, ready.
    Frames(1, 16);
    Room(0, false, {{1, true}, {2, true}, {3, true}}, 4, 7);
    waiting->RefreshUserWaitState(false);
    for (int seat : {2, 5, 6})
        EXPECT_TRUE(Visible(Seat(seat) + ".bgwaitok")) << "seat " << seat;
    for (int seat : {1, 3, 4, 7, 8})
        EXPECT_FALSE(Visible(Seat(seat) + ".bgwaitok")) << "seat " << seat;
    // Under way, the others' seats show the in-game mark instead.
    waiting->RefreshUserWaitState(true);
    for (int seat : {2, 5, 6})
        EXPECT_TRUE(Visible(Seat(seat) + ".bggameing")) << "seat " << seat;
    EXPECT_FALSE(Visible(Seat(1) + ".bggameing"));
}

// The enter-game count-down of a match result ends with the state: a cancelled match that is
// matched again shows no count-down of the old one.
TEST_F(DlgWaitingTest, ACancelledMatchsCountDownDoesNotRunOn)
{
    TeamMode(4, 4);
    waiting->EnterState(1);
    waiting->Show(true);
    session->OnTeamMatching(0);
    session->OnTeamMatchResult(0, {});
    waiting->SetReadyTime(5000, true);
    Frames(10, 100);
    ASSERT_FALSE(waiting->GetHint().empty());
    // The server cancels: back to the team, then matched again.
    DataFromServer::instance()->ClearTeamsForReturnRoom();
    waiting->EnterState(1);
    waiting->Show(true);
    Frames(1, 16);
    session->OnTeamMatching(0);
    session->OnTeamMatchResult(0, {});
    Frames(1, 16);
    EXPECT_EQ("", waiting->GetHint());
}

// An observer has no ready button: the room page sends the observer's ready by itself, once.
TEST_F(DlgWaitingTest, AnObserverIsSentReadyWhenTheRoomPageShows)
{
    Room(0, false, {{1, true}}, 2);
    g_bObserverMode = true;
    sent.clear();
    OpenRoomPage();
    Frames(10, 16);
    EXPECT_FALSE(Visible(kRoom + ".btnready01"));
    EXPECT_EQ(1, Sent(2410));
    EXPECT_EQ(DlgWaiting::READY_SENT, waiting->m_readyRequest);
}

} // namespace waitingtest
