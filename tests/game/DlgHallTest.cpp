// The hall through a lobby movie of its clips: the searches behind its tabs and their timers, the
// lists the replies make (in send order, without duplicates), the rows, a tap on Join or Watch
// and what the screen does on showing, switching lists and creating a room.
#include "Game/menu/DlgHall.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/SubDlgCreatMode.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"
#include "Game/game/GameModes.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/LobbyScreenFixture.h"
#include "support/ScopedScreenSize.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

extern int g_gameroomDifficultGrade;

namespace hall_test {

const std::string kHall = "bghallgroup";
const std::string kList = kHall + ".bgteamgroup";
constexpr int kRowPitch = 60;

std::string Row(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, ".bgline%02d", i);
    return kList + ".bgteam" + name;
}

// The hall: six rows 60 pixels apart from y 100, each with Join at x 700 and Watch at x 820.
std::string HallMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box(kHall, 0, 0, 960, 640);
    for (const char* panel : {"bgplay", "bgfight", "bgaddroom"}) {
        m.Box(kHall + "." + panel, 0, 0, 100, 60, 2);
        m.Box(kHall + "." + panel + ".btn", 0, 0, 100, 60);
        m.Text(kHall + "." + panel + ".text");
    }
    m.Box(kHall + ".btnrefresh", 900, 0, 960, 60, 2);
    m.Box(kHall + ".btnqiehuan", 800, 0, 880, 60, 2);
    m.Text(kHall + ".btnqiehuan.txtJoin");
    for (int i = 1; i <= 3; ++i) {
        const std::string tab = kHall + ".btntab0" + std::to_string(i);
        m.Box(tab, 100 * i, 40, 100 * i + 90, 80, 2);
        m.Text(tab + ".text");
    }
    m.Box(kList, 0, 100, 960, 460);
    m.Box(kList + ".mask", 0, 100, 960, 460);
    m.Box(kList + ".btn", 0, 100, 960, 460);
    m.Box(kList + ".bgteam", 0, 0, 960, 10);
    m.Place(kList + ".bgteam", 0, 100);
    for (int i = 1; i <= DlgHall::kRows; ++i) {
        const std::string r = Row(i);
        m.Box(r, 0, 0, 960, 50);
        m.Place(r, 0, (i - 1) * kRowPitch);
        m.Box(r + ".btnJoin", 700, 0, 800, 50, 3);
        m.Text(r + ".btnJoin.txtJoin");
        m.Box(r + ".btnwatch", 820, 0, 920, 50, 3);
        m.Box(r + ".displaycallback", 10, 0, 60, 50);
        m.Box(r + ".bgBattery", 600, 0, 640, 50);
        m.Text(r + ".bgBattery.txtBatterynumber");
        for (const char* text : {"txt01", "txt02", "txt03"})
            m.Text(r + "." + text);
    }
    m.Box(kHall + ".bgScrollbargroup", 940, 100, 960, 460);
    m.Box(kHall + ".bgScrollbargroup.btnBar", 940, 100, 960, 140);
    m.Box(kHall + ".bgHallfriend", 0, 400, 300, 640, 20);
    for (int i = 1; i <= 3; ++i) {
        const std::string row = kHall + ".bgHallfriend.bg0" + std::to_string(i);
        m.Box(row, 0, 400 + i * 50, 300, 440 + i * 50);
        m.Box(row + ".bgItem", 0, 400 + i * 50, 300, 440 + i * 50, 3);
        m.Text(row + ".txtname", 30, 410 + i * 50);
        m.Box(row + ".addfriend", 0, 400 + i * 50, 20, 420 + i * 50);
        m.Box(row + ".bggender", 260, 400 + i * 50, 280, 420 + i * 50);
        m.Box(row + ".bggender.bgman", 260, 400 + i * 50, 280, 420 + i * 50);
        m.Box(row + ".bggender.bgwomen", 260, 400 + i * 50, 280, 420 + i * 50);
    }
    m.Box(kHall + ".bgxuanze", 300, 150, 660, 450);
    m.Text(kHall + ".bgxuanze.txtabout", 320, 160);
    m.Box(kHall + ".bgxuanze.btnWindowClose", 620, 150, 660, 190);
    m.Box(kHall + ".bgxuanze.bgmodel01", 320, 200, 480, 400);
    m.Box(kHall + ".bgxuanze.bgmodel02", 490, 200, 650, 400);
    m.Box(kHall + ".bgxuanze.bgmodel02.btn", 490, 200, 650, 400);
    m.Box("moduleaquarium", 100, 100, 860, 540);
    m.Box("modulemore", 100, 100, 860, 540);
    return m.Bytes();
}

// A room as the lobby lists it: id, room type, mode, capacity, players and flags, and attributes.
RoomProperty Room(uint32_t id, int type, int mode, int capacity = 4, int players = 1, uint32_t flags = 0,
                  std::vector<std::pair<unsigned, int>> extra = {})
{
    RoomProperty r;
    r.m_roomId = id;
    r.m_num1 = capacity;
    r.m_num2 = players;
    r.m_flags = flags;
    r.m_attrs[1].m_int = type;
    r.m_attrs[2].m_int = mode;
    for (const auto& [key, value] : extra)
        r.m_attrs[key].m_int = value;
    return r;
}

std::vector<uint32_t> Ids(const std::vector<RoomInfo>& rooms)
{
    std::vector<uint32_t> ids;
    for (const RoomInfo& r : rooms)
        ids.push_back(r.Id());
    return ids;
}

RoradeVO::Cursor Cursor(float x, float y)
{
    RoradeVO::Cursor c;
    c.x = x;
    c.y = y;
    return c;
}

// The hall with its lobby searches recorded instead of sent.
class RecordingHall : public DlgHall {
public:
    using DlgHall::DlgHall;
    std::vector<RoomSearchAttributes> searches;
    int friendSearches = 0;

protected:
    bool SendSearch(const RoomSearchAttributes& attrs) override
    {
        searches.push_back(attrs);
        return true;
    }
    bool SendFriendsSearch() override
    {
        ++friendSearches;
        return true;
    }
};

class DlgHallTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        LobbyScreenFixture::SetUp();
        OpenLobby(HallMovie());
        SetLevel(20);
        savedGrade = g_gameroomDifficultGrade;
        g_gameroomDifficultGrade = 10;
        StartSession();
        InterruptMgr::newInstance();
        StartMenus();
        NewHall();
        box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
        ASSERT_NE(nullptr, box);
        g_bInAquariumRoom = true;
        game->SetGameModeList({Mode(5, 4), Mode(9, 4), Mode(16, 4), Mode(36, 4), Mode(3, 6)});
    }
    void TearDown() override
    {
        g_gameroomDifficultGrade = savedGrade;
        g_bInAquariumRoom = g_bObserverMode = g_bJoinGameFromHallRoomList = g_bPlayWithFriend = false;
        g_bJoinFullUserRoomFailed = g_isCreateMap = g_bChooseGameMode = g_bChooseFish = false;
        LobbyScreenFixture::TearDown();
    }
    // A hall as the lobby menu makes it: no search sent yet, no list.
    void NewHall()
    {
        hall = new RecordingHall(lgm, kHall.c_str());
        lgm->SetDlg(LGM::DLG_HALL, hall);
        hall->Init();
    }
    static _st_game_mode_data Mode(uint32_t id, int maxUsers)
    {
        _st_game_mode_data m;
        m.modeId = id;
        m.maxUsers = maxUsers;
        m.requiredLevel = 1;
        m.nameKey = "mode_" + std::to_string(id);
        return m;
    }
    // The messages the overlay's box queued, oldest first.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& m : box->GetQueue())
            texts.push_back(m.text);
        return texts;
    }
    // Press and click at one place of the list (the click `moved` pixels to the right).
    void Tap(float x, float y, float moved = 0)
    {
        fplayer::character* touch = Clip(kList + ".btn");
        hall->onPressed(nullptr, touch, 0, Cursor(x, y));
        hall->onReleased(nullptr, touch, 0, Cursor(x + moved, y));
        hall->onClicked(nullptr, touch, 0, Cursor(x + moved, y));
    }
    void TapJoin(int row, float moved = 0) { Tap(750, 125 + float(row * kRowPitch), moved); }
    void TapWatch(int row) { Tap(870, 125 + float(row * kRowPitch)); }

    testkit::ScopedSwfScale scale;
    testkit::UiStrings strings{2100};
    RecordingHall* hall = nullptr;
    DlgMsgBox* box = nullptr;
    int savedGrade = 0;
};

// The lobby answers in send order: each reply replaces the lists of its own search (the ordinary
// one the ordinary and team lists, the contest one the contest list), whatever tab shows when it
// arrives; the same reply twice adds nothing, and one that answers no search is merged.
TEST_F(DlgHallTest, RepliesReplaceTheirSearchsListsInSendOrder)
{
    // The first frame in the home room selects tab 0 (the ordinary search).
    hall->Update(0);
    hall->ChangeRoomStatus(ROOM_TYPE_CONTEST);
    ASSERT_EQ(2u, hall->searches.size());
    EXPECT_EQ(2u, hall->PendingSearches());
    const std::vector<RoomProperty> ordinary = {
        Room(11, 2, 5), Room(11, 2, 5), Room(12, 2, 24), Room(13, 2, 5, 1), Room(14, 1, 5), Room(15, 3, 3),
        Room(16, 2, 9)};
    hall->SetOrdinaryRoomInfo(ordinary);
    EXPECT_EQ((std::vector<uint32_t>{11, 16}), Ids(hall->RoomList(0))) << "duplicate, mode 24, capacity 1, home";
    EXPECT_EQ((std::vector<uint32_t>{15}), Ids(hall->TeamRooms()));
    hall->SetOrdinaryRoomInfo({Room(21, 4, 5), Room(22, 4, 9)});
    EXPECT_EQ((std::vector<uint32_t>{21, 22}), Ids(hall->RoomList(2)));
    EXPECT_EQ((std::vector<uint32_t>{11, 16}), Ids(hall->RoomList(0))) << "the contest reply on tab 2";
    // Ten seconds later both searches go again; their replies replace, not append.
    hall->Update(DlgHall::kSearchIntervalMs);
    hall->ChangeRoomStatus(ROOM_TYPE_ORDINARY);
    hall->ChangeRoomStatus(ROOM_TYPE_CONTEST);
    hall->SetOrdinaryRoomInfo(ordinary);
    hall->SetOrdinaryRoomInfo({Room(22, 4, 9)});
    EXPECT_EQ((std::vector<uint32_t>{11, 16}), Ids(hall->RoomList(0)));
    EXPECT_EQ((std::vector<uint32_t>{15}), Ids(hall->TeamRooms())) << "the team list does not grow";
    EXPECT_EQ((std::vector<uint32_t>{22}), Ids(hall->RoomList(2)));
    // A reply nobody waits for is merged without duplicates.
    hall->SetOrdinaryRoomInfo({Room(16, 2, 9), Room(17, 2, 9), Room(23, 4, 5)});
    EXPECT_EQ((std::vector<uint32_t>{11, 16, 17}), Ids(hall->RoomList(0)));
    EXPECT_EQ((std::vector<uint32_t>{22, 23}), Ids(hall->RoomList(2)));
    // A failed reply answers its search too.
    hall->Update(DlgHall::kSearchIntervalMs);
    hall->ChangeRoomStatus(ROOM_TYPE_ORDINARY);
    hall->ChangeRoomStatus(ROOM_TYPE_CONTEST);
    hall->DropRoomSearchReply();
    hall->SetOrdinaryRoomInfo({Room(24, 4, 5)});
    EXPECT_EQ((std::vector<uint32_t>{24}), Ids(hall->RoomList(2)));
    EXPECT_EQ((std::vector<uint32_t>{11, 16, 17}), Ids(hall->RoomList(0)));
}

TEST_F(DlgHallTest, SearchesWaitTenSecondsAndTheHomeRoom)
{
    auto keys = [](const RoomSearchAttributes& a) {
        std::vector<std::pair<uint32_t, int>> out;
        for (const _RoomSearchAttribute& c : a.m_attrs)
            out.emplace_back(c.m_key, c.m_value.m_int);
        return out;
    };
    hall->ChangeRoomStatus(ROOM_TYPE_ORDINARY);
    ASSERT_EQ(1u, hall->searches.size());
    EXPECT_EQ((std::vector<std::pair<uint32_t, int>>{{1, 2}, {7, 2}}), keys(hall->searches[0]))
        << "a player above the grade searches hard rooms only";
    hall->ChangeRoomStatus(ROOM_TYPE_ORDINARY);
    hall->Update(DlgHall::kSearchIntervalMs - 1);
    hall->ChangeRoomStatus(ROOM_TYPE_ORDINARY);
    EXPECT_EQ(1u, hall->searches.size()) << "no second search within 10 s";
    hall->Update(1);
    SetLevel(3);
    hall->ChangeRoomStatus(ROOM_TYPE_ORDINARY);
    ASSERT_EQ(2u, hall->searches.size());
    EXPECT_EQ((std::vector<std::pair<uint32_t, int>>{{1, 2}}), keys(hall->searches[1]))
        << "a level-limited player searches every ordinary room";
    hall->ChangeRoomStatus(ROOM_TYPE_FRIEND);
    hall->ChangeRoomStatus(ROOM_TYPE_FRIEND);
    EXPECT_EQ(1, hall->friendSearches);

    // Outside the home room nothing goes out and no timer starts; the screen selects the tab
    // again once the player is there.
    g_bInAquariumRoom = false;
    hall->Update(DlgHall::kSearchIntervalMs);
    hall->Show(true);
    EXPECT_EQ(2u, hall->searches.size());
    g_bInAquariumRoom = true;
    hall->Update(16);
    EXPECT_EQ(3u, hall->searches.size());
}

// Two friends in one room make one row counting both; a real friend among them opens Watch even
// in a room closed by attribute 6. Home rooms and mode 24 add nothing.
TEST_F(DlgHallTest, FriendsInOneRoomShareARow)
{
    FriendInfo_V3 follower, mutual;
    follower.m_user.m_userId = "20001";
    mutual.m_user.m_userId = "20002";
    mutual.m_realFriend = uint8_t(vkrn::User::RELATION_FRIEND);
    session->m_client.OnLobbyGetFriendListRet(0, {follower, mutual}, {});
    auto at = [](const char* id, RoomProperty room) {
        UserLocation l;
        l.m_userId = id;
        l.m_text = std::string("name") + id;
        l.m_room = std::move(room);
        return l;
    };
    hall->ChangeRoomStatus(ROOM_TYPE_FRIEND);
    hall->SetFriendRoomInfo({at("20001", Room(31, 2, 5, 4, 2, 0, {{6, 1}})), at("20002", Room(31, 2, 5, 4, 2, 0, {{6, 1}})),
                             at("20003", Room(32, 1, 5)), at("20004", Room(33, 2, 24))});
    const std::vector<RoomInfo>& rooms = hall->RoomList(1);
    ASSERT_EQ(1u, rooms.size());
    EXPECT_EQ(2, rooms[0].friendCount);
    EXPECT_EQ((std::vector<std::string>{"name20001", "name20002"}), rooms[0].friendNames);
    EXPECT_TRUE(rooms[0].realFriend);
    EXPECT_TRUE(hall->GetRow(0).watchAllowed);
    EXPECT_FALSE(hall->GetRow(0).joinAllowed) << "attribute 6 closes Join";
    EXPECT_FALSE(Visible(Row(2)));
}

TEST_F(DlgHallTest, RowsShowNumbersAndTheirButtonsRules)
{
    hall->ChangeRoomStatus(ROOM_TYPE_ORDINARY);
    hall->SetOrdinaryRoomInfo({Room(123456, 2, 5, 4, 3), Room(7, 2, 5, 4, 1, DlgHall::kClosedFlag),
                               Room(8, 2, 17), Room(9, 2, 5, 4, 1, 0, {{6, 2}})});
    struct Expect {
        const char* number;
        const char* count;
        bool watch, join;
    } rows[] = {{"3456", "3 / 4", true, true},
                {"0007", "1 / 4", false, true},  // closed to the hall: no watching
                {"0008", "1 / 4", false, true},  // mode 17 is never watched
                {"0009", "1 / 4", false, false}}; // attribute 6 closes both
    for (int i = 0; i < 4; ++i) {
        const Expect& e = rows[i];
        EXPECT_EQ(e.number, Text(Row(i + 1) + ".txt02")) << i;
        EXPECT_EQ(e.count, Text(Row(i + 1) + ".txt03")) << i;
        EXPECT_EQ(e.watch, hall->GetRow(i).watchAllowed) << i;
        EXPECT_EQ(e.join, hall->GetRow(i).joinAllowed) << i;
        EXPECT_EQ(e.watch ? 0 : 2, Clip(Row(i + 1) + ".btnwatch")->get_current_frame()) << i;
        EXPECT_EQ(e.join ? 0 : 2, Clip(Row(i + 1) + ".btnJoin")->get_current_frame()) << i;
    }
    EXPECT_TRUE(Visible(kHall + ".bgScrollbargroup")) << "four rooms, three rows a page";
    // Team rooms are listed among the friends' rooms only.
    hall->ChangeRoomStatus(ROOM_TYPE_FRIEND);
    UserLocation inTeam;
    inTeam.m_userId = "20001";
    inTeam.m_room = Room(10, 3, 3, 6);
    hall->SetFriendRoomInfo({inTeam});
    EXPECT_EQ("ui1226", Text(Row(1) + ".btnJoin.txtJoin")) << "a team room";
}

// Taps on Join and Watch: what each refusal says, what joins and what is remembered.
TEST_F(DlgHallTest, TapsJoinWatchOrSayWhyNot)
{
    struct Case {
        const char* what;
        int level;
        int tab;
        RoomProperty room;
        bool watch;
        float moved;
        std::vector<std::string> messages;
        bool chosen;          // the room became the one to join or watch
        bool remembered;
    } cases[] = {
        {"moved 10.0 px", 20, 0, Room(41, 2, 5, 4, 1, 0, {{7, 2}}), false, 10.0f, {}, true, true},
        {"moved 10.1 px", 20, 0, Room(42, 2, 5, 4, 1, 0, {{7, 2}}), false, 10.1f, {}, false, false},
        {"easy room", 20, 0, Room(43, 2, 5, 4, 1, 0, {{7, 1}}), false, 0, {"ui933"}, true, true},
        {"closed by attribute 6", 20, 0, Room(44, 2, 5, 4, 1, 0, {{7, 2}, {6, 1}}), false, 0, {"ui890"}, true, true},
        {"closed to the hall", 20, 0, Room(45, 2, 5, 4, 1, DlgHall::kClosedFlag, {{7, 2}}), false, 0, {"ui474"}, true,
         false},
        {"closed, mode 36", 20, 0, Room(46, 2, 36, 4, 1, DlgHall::kClosedFlag, {{7, 2}}), false, 0, {"ui1447"}, true,
         false},
        {"hard room, limited, tab 0", 3, 0, Room(47, 2, 5, 4, 1, 0, {{7, 2}}), false, 0, {"ui632"}, true, true},
        {"hard room, limited, tab 1", 3, 1, Room(48, 2, 5, 4, 1, 0, {{7, 2}}), false, 0, {}, true, true},
        {"hard room, limited, exempt mode", 3, 0, Room(49, 2, 9, 4, 1, 0, {{7, 2}}), false, 0, {}, true, true},
        {"contest join", 20, 2, Room(50, 4, 5), false, 0, {}, false, false},
        {"watch", 20, 0, Room(51, 2, 5), true, 0, {}, true, true},
        {"watch refused", 20, 0, Room(52, 2, 5, 4, 1, 0, {{18, 2}}), true, 0, {"ui2073"}, true, true},
    };
    for (const Case& c : cases) {
        SetLevel(c.level);
        // A join of the case before leaves its wait up, which holds touches back, and the player
        // out of his home room (where a reply answers no search of ours and is merged).
        testkit::DropSingleton<UIWaitMgr>();
        g_bInAquariumRoom = true;
        box->Clear();
        NewHall();
        hall->ChangeRoomStatus(ROOM_TYPENEW(c.tab));
        if (c.tab == 1) {
            UserLocation l;
            l.m_userId = "20009";
            l.m_room = c.room;
            hall->SetFriendRoomInfo({l});
        } else {
            hall->SetOrdinaryRoomInfo({c.room});
        }
        g_bJoinGameFromHallRoomList = false;
        if (c.watch)
            TapWatch(0);
        else
            TapJoin(0, c.moved);
        EXPECT_EQ(c.messages, Messages()) << c.what;
        EXPECT_EQ(c.chosen, hall->GetChosenRoomId() == c.room.m_roomId) << c.what;
        EXPECT_EQ(c.remembered, g_bJoinGameFromHallRoomList) << c.what;
        EXPECT_EQ(c.remembered ? 0 : -1, hall->GetLastTappedIndex()) << c.what;
        // A refused watch leaves no watcher behind: the next search's join would be a watch.
        EXPECT_EQ(c.watch && c.messages.empty(), g_bObserverMode) << c.what;
    }
}

TEST_F(DlgHallTest, ATeamRoomAsksAboutAnUnfinishedGameBeforeTheWaitingRoom)
{
    hall->ChangeRoomStatus(ROOM_TYPE_FRIEND);
    UserLocation inTeam;
    inTeam.m_userId = "20001";
    inTeam.m_room = Room(60, 3, 3, 6);
    hall->SetFriendRoomInfo({inTeam});
    ASSERT_NE(nullptr, lgm->GetDlg(LGM::DLG_WAITING));
    TapJoin(0);
    EXPECT_EQ(5, game->m_pendingLobbyPage);
    EXPECT_EQ(3, game->GetGameModeID());
    EXPECT_TRUE(Messages().empty());
}

// Opening shows tab 0 and its label whatever showed before, marks the last tapped room full when
// its join failed for that, and the list switch walks the tabs.
TEST_F(DlgHallTest, ShowingStartsOnTabZeroAndMarksAFullRoom)
{
    hall->ChangeRoomStatus(ROOM_TYPE_ORDINARY);
    hall->SetOrdinaryRoomInfo({Room(70, 2, 5, 4, 1, 0, {{7, 2}}), Room(71, 2, 5, 4, 2, 0, {{7, 2}})});
    hall->Update(DlgHall::kSearchIntervalMs);
    TapJoin(1);
    EXPECT_EQ(71u, hall->GetChosenRoomId());
    EXPECT_EQ(1, hall->GetLastTappedIndex());
    hall->ChangeRoomStatus(ROOM_TYPE_CONTEST);
    g_bJoinFullUserRoomFailed = true;
    hall->Show(true);
    EXPECT_FALSE(g_bJoinFullUserRoomFailed);
    EXPECT_EQ(ROOM_TYPE_ORDINARY, hall->GetCurTab());
    EXPECT_EQ("ui1342", Text(kHall + ".btnqiehuan.txtJoin"));
    EXPECT_EQ(4u, hall->RoomList(0)[1].Players()) << "the full room shows full";
    EXPECT_EQ(1u, hall->RoomList(0)[0].Players());
    EXPECT_EQ(-1, hall->GetLastTappedIndex());
    hall->Show(true);

    fplayer::character* toggle = Clip(kHall + ".btnqiehuan");
    const std::pair<ROOM_TYPENEW, const char*> cycle[] = {
        {ROOM_TYPE_FRIEND, "ui633"}, {ROOM_TYPE_CONTEST, "ui1344"}, {ROOM_TYPE_ORDINARY, "ui1342"}};
    for (const auto& [tab, label] : cycle) {
        hall->onClicked(nullptr, toggle, 0, Cursor(840, 30));
        EXPECT_EQ(tab, hall->GetCurTab());
        EXPECT_EQ(label, Text(kHall + ".btnqiehuan.txtJoin"));
    }
    // A tab button leaves the switch's label.
    hall->onClicked(nullptr, Clip(kHall + ".btntab03"), 0, Cursor(340, 60));
    EXPECT_EQ(ROOM_TYPE_CONTEST, hall->GetCurTab());
    EXPECT_EQ("ui1342", Text(kHall + ".btnqiehuan.txtJoin"));
}

TEST_F(DlgHallTest, CreatingARoomGoesThroughTheSubmenu)
{
    const size_t logsBefore = sent.size();
    hall->Show(true);
    hall->ShowNotEffect(true);
    auto* submenu = dynamic_cast<DlgSubmenu*>(lgm->GetDlg(70));
    ASSERT_NE(nullptr, submenu);
    hall->onClicked(nullptr, Clip(kHall + ".bgaddroom.btn"), 0, Cursor(50, 30));
    EXPECT_TRUE(g_isCreateMap);
    EXPECT_TRUE(g_bChooseGameMode);
    EXPECT_EQ(5, submenu->GetMenuType());
    EXPECT_EQ(hall, submenu->GetLastDlg());
    EXPECT_FALSE(hall->IsShow());
    EXPECT_EQ(lgm->GetDlg(LGM::DLG_AQUARIUM), hall->GetLastDlg());
    EXPECT_GT(sent.size(), logsBefore) << "the action logs go out";
}

// The create-mode popup is built hidden; its close hides it and an entry opens the mode choice on
// the room tab, to come back to the popup.
TEST_F(DlgHallTest, TheCreateModePopupOpensTheModeChoiceOnTheRoomTab)
{
    EXPECT_FALSE(Visible(kHall + ".bgxuanze"));
    auto* popup = dynamic_cast<SubDlgCreatMode*>(hall->GetSubDlgs().empty() ? nullptr : hall->GetSubDlgs().front());
    ASSERT_NE(nullptr, popup);
    hall->Show(true);
    popup->Show(true);
    EXPECT_TRUE(popup->onClicked(nullptr, Clip(kHall + ".bgxuanze.btnWindowClose"), 0, Cursor(640, 170)));
    EXPECT_FALSE(popup->IsShow());
    auto* modes = dynamic_cast<DlgNewGameMode*>(lgm->GetDlg(LGM::DLG_NEW_GAME_MODE));
    ASSERT_NE(nullptr, modes);
    popup->Show(true);
    EXPECT_TRUE(popup->onClicked(nullptr, Clip(kHall + ".bgxuanze.bgmodel02.btn"), 0, Cursor(560, 300)));
    EXPECT_FALSE(popup->IsShow());
    EXPECT_TRUE(g_bChooseGameMode);
    EXPECT_EQ(SubDlgCreatMode::kCreateTab, modes->GetCurTab());
    EXPECT_EQ(popup, modes->GetLastDlg());
    EXPECT_FALSE(popup->onClicked(nullptr, Clip(kHall + ".btntab01"), 0, Cursor(140, 60)));
}

// The friend panel's rows (the shop's gift list fills them too): friends from the lobby's list,
// an index past the list hides its row, a friend the cache lacks shows an empty row.
TEST_F(DlgHallTest, FriendRowsShowTheFriendOrAnEmptyRow)
{
    FriendInfo_V3 follower, mutual;
    follower.m_user.m_userId = "20001";
    follower.m_user.m_name = "Finn";
    follower.m_user.m_gender = 1;
    mutual.m_user.m_userId = "20002";
    mutual.m_user.m_name = "Mira";
    mutual.m_user.m_gender = 2;
    mutual.m_user.m_state = vkrn::User::STATE_ONLINE;
    mutual.m_realFriend = uint8_t(vkrn::User::RELATION_FRIEND);
    session->m_client.OnLobbyGetFriendListRet(0, {follower, mutual}, {});
    DlgHall::_st_friend_list panel;
    panel.root = Clip(kHall + ".bgHallfriend");
    panel.init(lgm);
    ASSERT_EQ(3u, panel.rows.size());
    const std::string row = kHall + ".bgHallfriend.bg01";
    struct Case {
        int count, index;
        bool shown;
        std::string name;
        bool addFriend;
        int stateFrame; // the row's look: 0 online, 2 offline or empty; -1 not checked
        const char* genderMark; // the gender clip shown, null for none
    } cases[] = {
        {2, 0, true, "Mira", false, 0, "bgwomen"}, // online friends first
        {2, 1, true, "Finn", false, 2, "bgman"},
        {2, 2, false, "", true, -1, nullptr}, // index = count: hidden
        {9, 5, true, "", true, 2, nullptr},   // not in the cache: an empty row
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.index + 1, DlgHall::SetPullFriendItem(c.count, 0, c.index, 0, panel, lgm, false, false)) << c.index;
        EXPECT_EQ(c.shown, Visible(row)) << c.index;
        EXPECT_EQ(c.name, Text(row + ".txtname")) << c.index;
        EXPECT_EQ(c.addFriend, Visible(row + ".addfriend")) << c.index;
        if (c.stateFrame >= 0) {
            EXPECT_EQ(c.stateFrame, Clip(row + ".bgItem")->get_current_frame()) << c.index;
        }
        EXPECT_EQ(c.genderMark != nullptr, Visible(row + ".bggender")) << c.index;
        if (c.genderMark) {
            EXPECT_TRUE(Visible(row + ".bggender." + c.genderMark)) << c.index;
        }
    }
    // The gift list's friends come from the shop's list, which offers none yet.
    DlgHall::SetPullFriendItem(2, 1, 0, 0, panel, lgm, false, true);
    EXPECT_TRUE(Visible(kHall + ".bgHallfriend.bg02.addfriend"));
}

} // namespace hall_test
