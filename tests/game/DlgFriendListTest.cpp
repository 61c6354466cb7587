// The friend screen through an overlay movie of its clips against the platform client's friend
// cache: the first view, the friend slots and their entries, the refresh in place, the
// recommended grid, the name search, the portal buttons in a match, the social buttons by region
// and channel, the back from the add-player view, the invitation mail and the proposal badge.
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgFriendList.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/GameThread.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/proto/UserRecords.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DrawnIcons.h"
#include "support/DropSingleton.h"
#include "support/FakeLobby.h"
#include "support/LobbyThread.h"
#include "support/MenuPackFixture.h"
#include "support/TempDir.h"
#include "support/UiStringsFixture.h"
#include "support/VkrnClientEnv.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/LobbySession.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace friend_list_test {

const std::string kList = "DlgFriendList";
// Paths here leave out the root clip; the Clip helper puts "CGM." in front, so kAdd resolves to
// CGM.DlgFriendList.modeaddplayer.
const std::string kAdd = kList + ".modeaddplayer";

// Builds the clips of one person's entry under the path e. The friend grid and the recommended
// grid use the same set, so a clip added here appears in both. The coordinates are relative to the
// column, which ListMovie places afterwards.
void Entry(testkit::ClipTreeMovie& m, const std::string& e, int x, int y)
{
    m.Box(e, x, y, x + 100, y + 100);
    for (const char* clip : {"bglabel", "displaycallback", "bgmyfriendyellow", "bgmyfriendblue", "bgmyfriendgray",
                             "bgvip", "displaycallback_gameicon"})
        m.Box(e + "." + clip, x, y, x + 10, y + 10);
    // These buttons get three frames because the tests read frames back, counted from 0: a friend
    // who is playing puts bgchat on frame 2, which a shorter clip could not reach.
    for (const char* framed : {"addfriend", "bgchatsi", "bgchat", "btninvite"})
        m.Box(e + "." + framed, x + 50, y + 60, x + 90, y + 90, 3);
    m.Text(e + ".txtname").Text(e + ".txtstate").Text(e + ".bgchat.text").Text(e + ".btninvite.text");
    m.Box(e + ".bggender", x, y, x + 10, y + 10).Box(e + ".bggender.bgman", x, y, x + 10, y + 10);
    m.Box(e + ".bggender.bgwomen", x, y, x + 10, y + 10);
}

// Builds the whole test movie in memory: the message box, the frame of the screen, eight friend
// columns and ten recommended columns. Each column holds two entries, one above the other, so the
// slots run down a column before they move right. The names must match the ones the screen looks
// up, and the tests reach the same clips by these paths.
std::string ListMovie()
{
    testkit::ClipTreeMovie m("CGM");
    m.Box("DlgMsgBox", 300, 200, 660, 440).Text("DlgMsgBox.textMsg", 320, 220);
    m.Box(kList, 0, 0, 960, 640).Box(kList + ".bgtop", 300, 0, 660, 50).Text(kList + ".bgtop.text", 320, 10);
    m.Box(kList + ".btnAdd", 500, 60, 660, 90, 3).Box(kList + ".btnAdd.bgmyfriendgray", 500, 60, 660, 90);
    m.Box(kList + ".bgheart", 680, 60, 740, 90).Text(kList + ".bgheart.text", 690, 62);
    m.Box(kList + ".bgonlinefriend", 780, 60, 930, 90).Text(kList + ".bgonlinefriend.text", 790, 62);
    m.Box(kList + ".btnleft", 0, 300, 30, 380, 3).Box(kList + ".btnright", 930, 300, 960, 380, 3);
    m.Box(kList + ".btnsearch", 570, 570, 690, 610, 3).Text(kList + ".btnsearch.text", 580, 580);
    m.Box(kList + ".btnchatIcon", 280, 570, 560, 610, 3).Text(kList + ".btnchatIcon.text", 290, 580);
    m.Text(kList + ".txtaddfriend", 290, 612);
    m.Box(kList + ".group", 40, 130, 900, 560, 3);
    for (int n = 1; n <= 8; ++n) {
        const std::string row = kList + ".group.animegroup.Item0" + std::to_string(n);
        // The column is defined at the origin and then moved into place, 110 apart: the third one
        // lands at x = 50 + 2 * 110 = 270. Its two entries, at y 0 and 110, move along with it.
        m.Box(row, 0, 0, 100, 210).Place(row, 50 + (n - 1) * 110, 140);
        Entry(m, row + ".bg01.bgItem", 0, 0);
        Entry(m, row + ".bg02.bgItem", 0, 110);
    }
    m.Box(kList + ".marry.btnScroll", 40, 130, 900, 560);
    m.Box(kList + ".bgmarrygroup", 30, 96, 930, 570).Box(kList + ".bgmarrygroup.bgplayergroup", 30, 96, 930, 570);
    m.Box(kAdd, 0, 60, 960, 640);
    for (const char* tab : {"btntab01", "btntab02"})
        m.Box(kAdd + "." + tab, 40, 100, 200, 140, 3).Text(kAdd + "." + tab + ".text").Text(kAdd + "." + tab +
                                                                                          ".text01");
    for (const char* button : {"btnmail", "btnsina", "btntengxun", "btnfacebook", "btntwitter"})
        m.Box(kAdd + "." + button, 100, 250, 200, 330, 3).Text(kAdd + "." + button + ".text");
    m.Box(kAdd + ".bginvitation", 40, 150, 900, 560, 3);
    for (int n = 1; n <= 10; ++n) {
        // The number is padded to two digits, so the names run from bgItemgroup01 to
        // bgItemgroup10. The friend columns stop at eight and can use a fixed "0" instead.
        const std::string row = kAdd + ".bginvitation.bgItemgroup" + (n < 10 ? "0" : "") + std::to_string(n);
        // The fifth column starts at 44 + 4 * 110 = 484. The ninth starts at 924 and the tenth at
        // 1034, past the 960 wide screen, so tests that need a point to tap stay within the first
        // columns.
        m.Box(row, 0, 0, 100, 210).Place(row, 44 + (n - 1) * 110, 150);
        Entry(m, row + ".Item01", 0, 0);
        Entry(m, row + ".Item02", 0, 110);
    }
    m.Box(kAdd + ".btnScroll", 40, 150, 900, 560);
    m.Box(kAdd + ".bgtip", 560, 566, 900, 600).Text(kAdd + ".bgtip.text", 570, 570);
    return m.Bytes();
}

// Makes a friend record for the client's reply handlers. A state of 0 means offline, and the other
// states are bits that can be combined, such as online with playing. Gender 2 shows the bgwomen
// clip and 3 hides the whole gender badge.
FriendInfo_V3 Friend(const char* id, const char* name, uint8_t state, int gender = 1)
{
    FriendInfo_V3 f;
    f.m_user.m_userId = _UserId(id);
    f.m_user.m_name = name;
    f.m_user.m_state = state;
    f.m_user.m_gender = uint8_t(gender);
    f.m_realFriend = 1;
    return f;
}

// Sets up a game, a session, the marriage manager and the menu over the test movie, and feeds the
// friend cache by calling the client's reply handlers directly. No lobby runs unless a test starts
// one, so requests cannot be sent by default.
class DlgFriendListTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        // The movie is mounted before CGM is initialised, because the dialogs fetched below work
        // on its clips.
        Mount({{"ui/CGM.swf", ListMovie()}});
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
        // The invitation mail test expects this name in its body, as "join Me".
        session->m_client.GetCurUser().m_name = "Me";
        marriage = CMarriageMgr::newInstance();
        cgm = CGM::newInstance();
        cgm->Init(0);
        list = dynamic_cast<DlgFriendList*>(cgm->GetDlg(CGM::DLG_FRIEND_LIST));
        box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
        ASSERT_NE(nullptr, list);
        ASSERT_NE(nullptr, box);
        // The region and channel are process-wide globals that a test may change, so their values
        // are kept here for TearDown to put back.
        savedRegion = _app_release_region;
        savedChannel = _app_sale_channel;
        // The portal request is global as well. It starts cleared so that a value found later can
        // only come from the test's own clicks.
        g_showReefGemPlus = false;
        g_strReefGemPage.clear();
    }
    void TearDown() override
    {
        _app_release_region = savedRegion;
        _app_sale_channel = savedChannel;
        g_showReefGemPlus = false;
        g_bGoToEmail = false;
        // The menu goes first and the game last, the reverse of SetUp, so the dialogs are gone
        // before the session and the managers they work with.
        cgm->Release();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<IconMgr>(); // its atlas belongs to this test's driver
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<CMarriageMgr>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        MenuPackFixture::TearDown();
    }
    // Looks the clip up through the current CGM on every call, so it stays valid in a test that
    // drops the menu and creates it again.
    fplayer::character* Clip(const std::string& path) { return cgm->GetMovie()->Find(("CGM." + path).c_str()); }
    std::string Text(const std::string& path)
    {
        // A null text is turned into an empty string, since a std::string must not be built from a
        // null pointer.
        const char* t = RoradeVO::GetText(Clip(path));
        return t ? t : "";
    }
    // Adds n online friends with ids from 20000 up, as if the lobby had confirmed each one. A
    // second call starts again at 20000: AddFriends(40) followed by AddFriends(44) gives 44
    // friends, because the first 40 ids are repeats.
    void AddFriends(int n)
    {
        for (int i = 0; i < n; ++i) {
            const std::string id = std::to_string(20000 + i);
            session->m_client.OnLobbyAddFriendRet(0, Friend(id.c_str(), ("F" + id).c_str(), UserInfo_V2::STATE_ONLINE),
                                                  false);
        }
    }
    // Hands the clip straight to the handler with a default cursor, so no hit test takes place. A
    // handler that depends on the cursor position needs a real one, as in the scrolled grid test.
    void Click(const std::string& path) { list->onClicked(nullptr, Clip(path), 0, RoradeVO::Cursor()); }
    // Returns the texts waiting in the message box, oldest notices included. Reading does not
    // remove them, so a test clears the box before it checks the next action alone.
    std::vector<std::string> Notices() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : box->GetQueue())
            texts.push_back(entry.text);
        return texts;
    }
    // Types a name into the search field and ends the typing.
    void Type(const char* name)
    {
        // Clicking the field comes first because it opens the typing and arms the search again
        // after an earlier one.
        Click(kList + ".btnchatIcon");
        list->GetEditBox()->SetValue(name);
        list->GetEditBox()->SetEditEnded();
        // The end of typing is only marked on the edit box; the screen takes over the name in its
        // next Update.
        list->Update(16);
    }

    // Text 815 gets a real format so that the player's name can be seen going into it. The other
    // ids the tests check come back as "ui" and their number, such as "ui497".
    testkit::UiStrings strings{2000, {{815, "join %s"}}};
    Game* game = nullptr;
    CGameSession* session = nullptr;
    CMarriageMgr* marriage = nullptr;
    CGM* cgm = nullptr;
    DlgFriendList* list = nullptr;
    DlgMsgBox* box = nullptr;
    std::string savedRegion, savedChannel;
};

TEST_F(DlgFriendListTest, TheFirstOpeningChoosesItsView)
{
    const struct {
        int friends;
        int target;
        // A target of -1 leaves the choice to the screen: fewer than two friends open view 0, two
        // open view 2. A given target wins over the friend count, as the row with five friends and
        // target 1 shows.
        int view;
    } rows[] = {{0, -1, 0}, {1, -1, 0}, {2, -1, 2}, {5, 1, 1}};
    for (const auto& r : rows) {
        // The choice is made only on the first opening, so each row needs a dialog that was never
        // shown. The menu is dropped and rebuilt, and the list and box pointers must be fetched
        // again because the old dialogs went with it.
        cgm->Release();
        testkit::DropSingleton<CGM>();
        // The session outlives the menu, so an empty friend list reply clears the friends of the
        // previous row.
        session->m_client.OnLobbyGetFriendListRet(0, {}, {});
        AddFriends(r.friends);
        cgm = CGM::newInstance();
        cgm->Init(0);
        list = dynamic_cast<DlgFriendList*>(cgm->GetDlg(CGM::DLG_FRIEND_LIST));
        box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
        list->SetTargetTabType(r.target);
        list->Show(true);
        EXPECT_EQ(r.view, list->GetCurPage()) << r.friends << " friends, target " << r.target;
        // Hiding and showing again must keep the view and not choose a second time.
        list->Show(false);
        list->Show(true);
        EXPECT_EQ(r.view, list->GetCurPage()) << "the view stays";
    }
}

// N friends fill N + 1 slots made even; the last friend always has a slot.
TEST_F(DlgFriendListTest, FriendSlotsHoldTheAddEntryAndEveryFriend)
{
    const struct {
        uint32_t friends;
        // Two friends and the add entry make 3, raised to 4; 99 friends make exactly 100, while
        // 100 friends make 101, raised to 102.
        int slots;
    } rows[] = {{0, 2}, {1, 2}, {2, 4}, {9, 10}, {99, 100}, {100, 102}, {101, 102}};
    for (const auto& r : rows)
        EXPECT_EQ(r.slots, DlgFriendList::FriendSlotCount(r.friends)) << r.friends;

    // Two friends give four slots. Column r holds slots 2r and 2r + 1, so slot 0 is the add entry,
    // slots 1 and 2 are the friends, and slot 3 is the filler that stays visible without a user.
    // Slot 4, in the third column, is hidden.
    AddFriends(2);
    list->SetTargetTabType(DlgFriendList::VIEW_FRIENDS);
    list->Show(true);
    const auto& rows0 = list->GetFriendRows();
    ASSERT_GE(rows0.size(), 2u);
    EXPECT_EQ(nullptr, rows0[0].m_itemA.m_pUser) << "slot 0: the add entry";
    ASSERT_NE(nullptr, rows0[0].m_itemB.m_pUser);
    ASSERT_NE(nullptr, rows0[1].m_itemA.m_pUser);
    EXPECT_EQ(nullptr, rows0[1].m_itemB.m_pUser) << "an even count ends with an empty entry";
    EXPECT_TRUE(rows0[1].m_itemB.m_pClip->m_visible);
    EXPECT_FALSE(rows0[2].m_itemA.m_pClip->m_visible) << "past the slots";
    list->Update(16);
    EXPECT_EQ("2/2", Text(kList + ".bgonlinefriend.text"));
}

TEST_F(DlgFriendListTest, ARefreshKeepsTheFirstVisibleSlot)
{
    AddFriends(40);
    list->SetTargetTabType(DlgFriendList::VIEW_FRIENDS);
    list->Show(true);
    // Slot 4 is the first entry of the third column, so the grid is scrolled away from its start
    // before the friends change.
    list->FriendBook().SetFirstItemIdx(4, false);
    list->FriendBook().ShowResItem();
    AddFriends(44);
    // The refresh must take the new count, 44 + 1 raised to 46 slots, without jumping back to the
    // first slot.
    list->ForceRefreshFriendInfo();
    EXPECT_EQ(4, list->GetFriendBook().m_firstItemIdx);
    EXPECT_EQ(DlgFriendList::FriendSlotCount(44), list->GetFriendBook().m_itemCount);
}

// The chat button of an online friend by the situation; an offline friend's state instead.
TEST_F(DlgFriendListTest, TheChatButtonFollowsTheFriendAndTheRoom)
{
    const struct {
        const char* why;
        uint8_t state;
        bool inMatch, matching;
        const char* chat;
        bool whisper;
        // The frame counts from 0. Idle friends keep the chat button on frame 0 in whisper mode,
        // in a room or out of it; a playing or observing friend gets a state text on frame 2 and
        // no whisper.
        int frame;
    } rows[] = {
        {"idle", UserInfo_V2::STATE_ONLINE, false, false, "ui497", true, 0},
        {"playing", UserInfo_V2::STATE_ONLINE | UserInfo_V2::STATE_PLAYING, false, false, "ui325", false, 2},
        {"observing", UserInfo_V2::STATE_ONLINE | UserInfo_V2::STATE_OBSERVER, false, false, "ui892", false, 2},
        {"match for matching", UserInfo_V2::STATE_ONLINE, true, true, "ui497", true, 0},
        {"full room", UserInfo_V2::STATE_ONLINE, true, false, "ui497", true, 0},
    };
    for (const auto& r : rows) {
        // The list is emptied first so that the new friend is always friend 0. That puts him in
        // slot 1, the lower entry of the first column, because slot 0 is the add entry.
        session->m_client.OnLobbyGetFriendListRet(0, {}, {});
        session->m_client.OnLobbyAddFriendRet(0, Friend("20002", "Coral", r.state, 2), false);
        session->m_gameRoom.m_roomId = r.inMatch ? 9 : 0;
        game->SetMatchState(r.matching);
        // The accessor gives a const view, but SetChatBtnState writes the button and the whisper
        // mode into the entry.
        _st_Item& entry = const_cast<_st_Item&>(list->GetFriendRows()[0].m_itemB);
        list->SetChatBtnState(0, &entry);
        EXPECT_EQ(r.chat, Text(kList + ".group.animegroup.Item01.bg02.bgItem.bgchat.text")) << r.why;
        EXPECT_EQ(r.whisper, entry.m_bWhisperMode) << r.why;
        EXPECT_EQ(r.frame, entry.m_pBtnChat->get_current_frame()) << r.why;
        EXPECT_TRUE(Clip(kList + ".group.animegroup.Item01.bg02.bgItem.bggender.bgwomen")->m_visible) << r.why;
    }
    // The room and the matching state are put back, so the offline check below depends on the
    // friend alone.
    session->m_gameRoom.m_roomId = 0;
    game->SetMatchState(false);
    session->m_client.OnLobbyGetFriendListRet(0, {}, {});
    session->m_client.OnLobbyAddFriendRet(0, Friend("20003", "Finn", 0, 3), false);
    _st_Item& entry = const_cast<_st_Item&>(list->GetFriendRows()[0].m_itemB);
    list->SetChatBtnState(0, &entry);
    EXPECT_EQ("ui541", Text(kList + ".group.animegroup.Item01.bg02.bgItem.txtstate")) << "offline";
    EXPECT_FALSE(entry.m_pBtnChat->m_visible);
    EXPECT_TRUE(entry.m_pBgOffline->m_visible);
    EXPECT_FALSE(Clip(kList + ".group.animegroup.Item01.bg02.bgItem.bggender")->m_visible) << "gender 3";
}

TEST_F(DlgFriendListTest, RecommendedRecordsFillFiveColumnsUnderTheirNames)
{
    // Ten records at two per column fill five of the ten columns. The record at index 3 has an
    // empty name, to test the name that replaces it.
    std::vector<UserInfo_V2> records(10);
    for (int i = 0; i < 10; ++i) {
        records[size_t(i)].m_userId = _UserId(std::to_string(30001 + i).c_str());
        records[size_t(i)].m_name = i == 3 ? "" : ("P" + std::to_string(i)).c_str();
    }
    list->SetTargetTabType(DlgFriendList::VIEW_ADD_PLAYER);
    list->Show(true);
    list->ReceiveRecommendFriends(records);
    ASSERT_EQ(10u, list->GetRecommended().size());
    // An empty name is filled with the default made from the user id, here 30001 + 3 = 30004.
    EXPECT_EQ(vkrn::User::GetDefaultUserName(_UserId("30004")).str(), list->GetRecommended()[3].m_name.str());
    for (int r = 0; r < 5; ++r)
        EXPECT_TRUE(list->GetRecommendRows()[size_t(r)].m_pRow->m_visible) << r;
    for (int r = 5; r < 10; ++r)
        EXPECT_FALSE(list->GetRecommendRows()[size_t(r)].m_pRow->m_visible) << r;
    // Index 9 is column 9 / 2 = 4, counted from 0, and the lower entry, which is Item02 of
    // bgItemgroup05.
    EXPECT_EQ("P9", Text(kAdd + ".bginvitation.bgItemgroup05.Item02.txtname"));

    // The second tab leaves the recommended view. The late reply is empty, so had it been accepted
    // the ten records would be gone.
    Click(kAdd + ".btntab02");
    list->ReceiveRecommendFriends({});
    EXPECT_EQ(10u, list->GetRecommended().size()) << "a reply to the invitations view is dropped";
}

TEST_F(DlgFriendListTest, TheNameSearchAsksOnceAndRefusesAFriendsName)
{
    session->m_client.OnLobbyAddFriendRet(0, Friend("20002", "Coral", UserInfo_V2::STATE_ONLINE), false);
    list->SetTargetTabType(DlgFriendList::VIEW_ADD_PLAYER);
    list->Show(true);
    // Nothing was typed yet: the search answers with the tip instead of a notice and stays armed,
    // so the player can type and press again.
    Click(kList + ".btnsearch");
    EXPECT_TRUE(Clip(kAdd + ".bgtip")->m_visible);
    EXPECT_EQ("ui378", Text(kAdd + ".bgtip.text"));
    EXPECT_TRUE(list->IsSearchArmed()) << "an empty name keeps the search armed";

    Type("Coral");
    EXPECT_EQ("Coral", Text(kList + ".btnchatIcon.text"));
    // Coral is already a friend, so the search ends with a notice. It also disarms the search and
    // moves the button to frame 2, which is why the next click adds nothing to the queue.
    Click(kList + ".btnsearch");
    EXPECT_EQ(std::vector<std::string>{"ui547"}, Notices());
    EXPECT_FALSE(list->IsSearchArmed());
    EXPECT_EQ(2, Clip(kList + ".btnsearch")->get_current_frame());
    Click(kList + ".btnsearch");
    EXPECT_EQ(1u, Notices().size()) << "no second search without opening the field";

    box->Clear();
    // Typing again arms the search. No session was started, so an unknown name gets as far as
    // sending and fails there with a different notice.
    Type("Nobody");
    Click(kList + ".btnsearch");
    EXPECT_EQ(std::vector<std::string>{"ui327"}, Notices()) << "the lobby is not there: not sent";
}

// In a match the web search and Twitter refuse with 330; the mail invitation still goes, its
// body naming the player.
TEST_F(DlgFriendListTest, InAMatchPortalButtonsRefuseButMailGoes)
{
    list->SetTargetTabType(DlgFriendList::VIEW_ADD_PLAYER);
    list->Show(true);
    // Any room id other than 0 counts as being in a match. The screen reads it in Update, so the
    // button turns grey only after the next call.
    session->m_gameRoom.m_roomId = 9;
    list->Update(16);
    EXPECT_TRUE(Clip(kList + ".btnAdd.bgmyfriendgray")->m_visible) << "the web search greys in a match";
    for (const char* button : {".btnAdd", ".modeaddplayer.btntwitter"}) {
        box->Clear();
        Click(kList + button);
        EXPECT_EQ(std::vector<std::string>{"ui330"}, Notices()) << button;
        EXPECT_FALSE(g_showReefGemPlus) << button;
    }
    box->Clear();
    Click(kAdd + ".btnmail");
    EXPECT_TRUE(Notices().empty());
    // The mail is not opened here: the click leaves a flag, a subject and a body in globals, and
    // TearDown clears the flag for the next test.
    EXPECT_TRUE(g_bGoToEmail);
    EXPECT_EQ("ui814", g_emailSubject);
    EXPECT_EQ("join Me", g_emailBody) << "no portal: no download address";
    EXPECT_FALSE(IsCanAccessReefgem());

    // Once the room is left, the same button that refused before opens the portal at its search
    // page.
    session->m_gameRoom.m_roomId = 0;
    Click(kList + ".btnAdd");
    EXPECT_TRUE(g_showReefGemPlus);
    EXPECT_EQ("search_player", g_strReefGemPage);
}

TEST_F(DlgFriendListTest, SocialButtonsFollowRegionAndChannel)
{
    const struct {
        const char* lobby;
        const char* region;
        const char* channel;
        // The mail button shows in each row, whatever the region. The tw release has Facebook but
        // no Twitter, the cn row has only Sina and Tengxun, and the android_tencent channel hides
        // all four social buttons.
        bool sina, facebook, twitter;
    } rows[] = {{"us", "us", "store", false, true, true},
                {"us", "tw", "store", false, true, false},
                {"cn1", "cn", "store", true, false, false},
                {"us", "us", "android_tencent", false, false, false}};
    // The fixture keeps the release region and the channel but not the lobby region, so this test
    // saves and restores it itself.
    const std::string savedLobby = _app_lobby_region;
    for (const auto& r : rows) {
        _app_lobby_region = r.lobby;
        _app_release_region = r.region;
        _app_sale_channel = r.channel;
        list->SetWeiboBtnType(true);
        EXPECT_TRUE(Clip(kAdd + ".btnmail")->m_visible) << r.region << " " << r.channel;
        EXPECT_EQ(r.facebook, Clip(kAdd + ".btnfacebook")->m_visible) << r.region << " " << r.channel;
        EXPECT_EQ(r.twitter, Clip(kAdd + ".btntwitter")->m_visible) << r.region << " " << r.channel;
        EXPECT_EQ(r.sina, Clip(kAdd + ".btnsina")->m_visible) << r.lobby;
        EXPECT_EQ(r.sina, Clip(kAdd + ".btntengxun")->m_visible) << r.lobby;
        list->SetWeiboBtnType(false);
        EXPECT_FALSE(Clip(kAdd + ".btnmail")->m_visible);
    }
    _app_lobby_region = savedLobby;
}

TEST_F(DlgFriendListTest, BackFromTheAddPlayerViewLandsOnTheFriends)
{
    AddFriends(3);
    list->SetTargetTabType(DlgFriendList::VIEW_ADD_PLAYER);
    list->Show(true);
    EXPECT_TRUE(Clip(kAdd)->m_visible);
    // The first step back changes the view and keeps the screen open; the second closes it. Both
    // return true, so the result alone does not tell which one happened.
    EXPECT_TRUE(list->BackToLastDlg());
    EXPECT_TRUE(list->IsShow());
    EXPECT_EQ(DlgFriendList::VIEW_FRIENDS, list->GetCurPage());
    EXPECT_FALSE(Clip(kAdd)->m_visible);
    EXPECT_TRUE(list->BackToLastDlg());
    EXPECT_FALSE(list->IsShow()) << "back from the friends closes the screen";
}

// A friend's portrait is drawn grey only while he is offline; a recommended player's never is.
TEST_F(DlgFriendListTest, OnlyAnOfflineFriendsPortraitIsGrey)
{
    const std::string plain = "ui/icons/portrait/fish1.png", grey = "ui/icons/portrait/fish1-gray.png";
    testkit::TempDir iconDir;
    ASSERT_TRUE(testkit::ServeIcons(*device, iconDir, {plain}));
    const struct {
        const char* id;
        uint8_t state;
    } friends[] = {{"20002", UserInfo_V2::STATE_ONLINE},
                   {"20003", 0},
                   {"20004", UserInfo_V2::STATE_ONLINE | UserInfo_V2::STATE_PLAYING}};
    for (const auto& f : friends) {
        FriendInfo_V3 entry = Friend(f.id, f.id, f.state);
        entry.m_user.m_portrait = plain.c_str();
        session->m_client.OnLobbyAddFriendRet(0, entry, false);
    }
    list->SetTargetTabType(DlgFriendList::VIEW_FRIENDS);
    list->Show(true);
    // The pictures the friend's slot draws.
    auto drawnFor = [&](const char* id) {
        const auto& rows = list->GetFriendRows();
        for (size_t r = 0; r < rows.size(); ++r)
            for (int e = 0; e < 2; ++e) {
                const _st_Item& entry = e ? rows[r].m_itemB : rows[r].m_itemA;
                if (!entry.m_pUser || entry.m_pUser->m_userId != _UserId(id))
                    continue;
                // Earlier rectangles are cleared so that only this one draw is counted.
                driver->Rects2D.clear();
                // The draw id is the slot number: the upper entry of the second column is 2 * 1 +
                // 0 = 2.
                list->displayCallback(10, 10, 40, 40, int(2 * r) + e, nullptr);
                return testkit::DrawnIcons(*driver, {plain, grey});
            }
        return std::vector<std::string>{"no slot"};
    };
    EXPECT_EQ(std::vector<std::string>{plain}, drawnFor("20002")) << "online";
    EXPECT_EQ(std::vector<std::string>{plain}, drawnFor("20004")) << "online and playing";
    EXPECT_EQ(std::vector<std::string>{grey}, drawnFor("20003")) << "offline";

    UserInfo_V2 stranger;
    stranger.m_userId = _UserId("30001");
    stranger.m_name = "Stranger";
    stranger.m_portrait = plain.c_str();
    session->m_client.OnLobbyGetUserInfoRet(stranger);
    list->SetTargetTabType(DlgFriendList::VIEW_ADD_PLAYER);
    // The target view is taken up when the screen opens, so the open screen is hidden and shown
    // again.
    list->Show(false);
    list->Show(true);
    list->ReceiveRecommendFriends({stranger});
    driver->Rects2D.clear();
    // Recommended slots have their own range of draw ids, starting at kRecommendIds, which keeps
    // them apart from friend slots. The first id is the first recommended player.
    list->displayCallback(10, 10, 40, 40, DlgFriendList::kRecommendIds, nullptr);
    EXPECT_EQ(std::vector<std::string>{plain}, testkit::DrawnIcons(*driver, {plain, grey})) << "offline, recommended";
}

// A tap on a recommended player's add button in the scrolled grid asks the lobby to befriend the
// player that slot shows, not the one the grid showed there before it scrolled.
TEST_F(DlgFriendListTest, AddInTheScrolledRecommendedGridBefriendsThePlayerUnderTheFinger)
{
    testkit::FakeLobby lobby;
    testkit::ClientEnv env{lobby.Port()};
    // The packet handler runs on the lobby's thread while the test reads the list from its own, so
    // each access is locked until the server is stopped.
    std::mutex lock;
    std::vector<std::string> added;
    testkit::LobbyThread server(lobby, [&](const testkit::wire::Packet& p) {
        testkit::LobbyBodyReader rd(p.body);
        std::string id;
        // Other packets are let through unrecorded, and so is one whose user id cannot be read.
        // The list therefore holds only the requested ids, in order of arrival.
        if (p.opcode == 0x1241 && rd.UserId(id)) {
            std::lock_guard<std::mutex> guard(lock);
            added.push_back(id);
        }
        return true;
    });
    session->StartSession("player", _UserId(), "pw", false);
    // Runs game frames until the condition holds or the limit is reached. The client's network
    // work needs these frames, so a plain wait would not get the login or the requests through.
    auto pump = [&](const std::function<bool()>& until) {
        return testkit::PumpUntil([&] { game->FrameUpdate(16); }, until, 6000);
    };
    // Both ends must agree: the server has seen the login and the client's session has reached at
    // least the logged-in state. The result is kept and asserted only after the server is stopped.
    const bool in = pump([&] {
        const vkrn::LobbySession* lobbySession = session->m_client.GetLobbySession();
        return server.LoggedIn() && lobbySession && lobbySession->GetLobbyState() >= vkrn::LobbySession::LS_LOGGED_IN;
    });

    // Thirty players need fifteen columns but the movie has ten, so the column clips are reused
    // when the grid scrolls. A lookup by column number alone would then find the wrong player.
    std::vector<UserInfo_V2> records(30);
    for (int i = 0; i < 30; ++i) {
        records[size_t(i)].m_userId = _UserId(std::to_string(30001 + i).c_str());
        records[size_t(i)].m_name = ("P" + std::to_string(i)).c_str();
    }
    list->SetTargetTabType(DlgFriendList::VIEW_ADD_PLAYER);
    list->Show(true);
    list->ReceiveRecommendFriends(records);
    // Starting at index 4 moves the grid by two columns, and the first column clip now shows P4
    // where it showed P0.
    list->RecommendBook().SetFirstItemIdx(4, false);
    list->RecommendBook().ShowResItem();
    // A point where this add button is the first of the grid's add buttons, row by row, that
    // covers it (the test movie's buttons overlap).
    auto pointOn = [&](const fplayer::character* button, RoradeVO::Cursor& at) {
        for (float y = 0; y < 640; y += 4)
            for (float x = 0; x < 960; x += 4) {
                at.x = x;
                at.y = y;
                const fplayer::character* first = nullptr;
                for (const _st_Item_List& row : list->GetRecommendRows())
                    for (const _st_Item* entry : {&row.m_itemA, &row.m_itemB})
                        if (!first && entry->m_pBtnInvite && DlgBase::IsCursorOnChr(entry->m_pBtnInvite, 0, at))
                            first = entry->m_pBtnInvite;
                if (first && first == button)
                    return true;
            }
        return false;
    };
    std::vector<std::string> expected;
    for (const char* slot : {"bgItemgroup01.Item01", "bgItemgroup03.Item01", "bgItemgroup05.Item02"}) {
        if (!in)
            break;
        const std::string path = kAdd + ".bginvitation." + slot;
        const std::string shown = Text(path + ".txtname");
        RoradeVO::Cursor at;
        if (!pointOn(Clip(path + ".btninvite"), at)) {
            ADD_FAILURE() << "no point only " << slot << "'s add button covers";
            break;
        }
        // The click goes to the scroll area that covers the grid, not to the button, so the screen
        // has to work out the player from the cursor position.
        list->onClicked(nullptr, Clip(kAdd + ".btnScroll"), 0, at);
        // The expected id comes from the name on the slot: "P4" gives index 4 and so the id 30005.
        // This ties the request to what the player sees, not to the grid's own numbering.
        const size_t index = size_t(std::stoi(shown.substr(1)));
        expected.push_back(records[index].m_userId.c_str());
    }
    EXPECT_EQ("P4", Text(kAdd + ".bginvitation.bgItemgroup01.Item01.txtname")) << "the grid was scrolled";
    // Waiting for at least the expected number lets the pump end even if too many requests arrive;
    // the comparison at the end then checks the exact ids and their order.
    const bool all = pump([&] {
        std::lock_guard<std::mutex> guard(lock);
        return added.size() >= expected.size();
    });
    // The server stops before the assertions, which can leave the test early, and before the list
    // is read without the lock.
    server.Stop();
    ASSERT_TRUE(in) << "the fake lobby never let the player in";
    ASSERT_TRUE(all);
    EXPECT_EQ(expected, added);
}

TEST_F(DlgFriendListTest, TheProposalBadgeCountsTheLowBits)
{
    const struct {
        uint32_t state;
        bool shown;
        const char* text;
    } rows[] = {{0, false, "0"}, {3, true, "3"}, {CMarriageMgr::kMarried | 3, false, nullptr}};
    for (const auto& r : rows) {
        marriage->m_state = r.state;
        list->UpdateBeProposedNumber();
        EXPECT_EQ(r.shown, Clip(kList + ".bgheart")->m_visible) << r.state;
        if (r.text) {
            EXPECT_EQ(r.text, Text(kList + ".bgheart.text")) << r.state;
        }
    }
    // Here Update, not a direct call, must notice the change bit, refresh the badge from the count
    // of 2 and clear the bit, so that later frames do not repeat the work.
    marriage->m_state = 2 | CMarriageMgr::kDataChanged;
    list->Update(16);
    EXPECT_TRUE(Clip(kList + ".bgheart")->m_visible);
    EXPECT_FALSE(marriage->m_state & CMarriageMgr::kDataChanged) << "the change bit is taken";
}

} // namespace friend_list_test
