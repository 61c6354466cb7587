// The player card through an overlay movie of its clips against the platform client's caches:
// hearts by intimacy, a target that fills in when his record arrives, the buttons' rules and
// looks, confirmations that act on OK only, the proposal checks in their order, the mate box,
// the guild line, the kept name and the centre of the stage.
#include "Game/menu/DlgPlayerLink.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"
#include "Game/game/SocialValues.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/Marry/DlgMarry.h"
#include "Game/menu/Marry/DlgMarrySelRing.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/proto/UserRecords.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/FakeLobby.h"
#include "support/LobbyThread.h"
#include "support/MenuPackFixture.h"
#include "support/ScopedScreenSize.h"
#include "support/ScopedGlobal.h"
#include "support/UiStringsFixture.h"
#include "support/VkrnClientEnv.h"
#include "vkrn_client/GuildCache.h"
#include "vkrn_client/GuildOperations.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <functional>
#include <ctime>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace player_link_test {

const std::string kCard = "dlgPlayerLink";
const std::string kGroup = kCard + ".allgroup";

std::string CardMovie()
{
    testkit::ClipTreeMovie m("CGM");
    m.Box("DlgMsgBox", 300, 200, 660, 440).Text("DlgMsgBox.textMsg", 320, 220);
    m.Box("DlgFriendList", 0, 0, 960, 640);
    m.Box(kCard, 200, 80, 760, 560);
    m.Box(kCard + ".bgclose", 260, 160, 700, 420).Text(kCard + ".bgclose.txttitle", 280, 170);
    m.Box(kCard + ".bgclose.btnWindowClose", 650, 166, 694, 210, 3);
    for (const char* box : {"bgplayer01", "bgplayer02"}) {
        const std::string b = kGroup + "." + box;
        m.Box(b, 220, 100, 460, 220).Box(b + ".bgvip", 0, 0, 20, 20).Box(b + ".btnallplayerinfo", 220, 100, 460, 220);
        m.Box(b + ".displaycallback", 230, 110, 300, 180).Box(b + ".bggender", 400, 110, 430, 140);
        m.Box(b + ".bggender.bgman", 400, 110, 430, 140).Box(b + ".bggender.bgwomen", 400, 110, 430, 140);
    }
    m.Box(kGroup + ".bgheart", 460, 140, 490, 180);
    for (const char* text : {"txtmarry", "txtplayername", "txtplayername01", "txtcharm", "txtnumber", "txthonor",
                             "txtmedal", "txtheart"})
        m.Text(kGroup + "." + text);
    m.Box(kGroup + ".bgguildInfo", 220, 250, 740, 280).Text(kGroup + ".bgguildInfo.txtfamily").Text(
        kGroup + ".bgguildInfo.txtfamily01");
    for (int k = 1; k <= 3; ++k)
        m.Box(kGroup + ".bgclose0" + std::to_string(k), 360 + 30 * k, 350, 380 + 30 * k, 370, 3);
    m.Box(kGroup + ".btnWindowClose", 700, 90, 740, 130, 3).Box(kGroup + ".btnhelp01", 480, 350, 500, 370, 3);
    for (int n = 1; n <= 10; ++n) {
        const std::string b = kGroup + ".btn" + (n < 10 ? "0" : "") + std::to_string(n);
        m.Box(b, 220 + 50 * n, 400, 260 + 50 * n, 440, 3).Box(b + ".icon01", 0, 0, 10, 10, 13).Text(b + ".text");
    }
    return m.Bytes();
}

UserInfo_V2 Record(const char* id, const char* name, int gender, bool online)
{
    UserInfo_V2 r;
    r.m_userId = _UserId(id);
    r.m_name = name;
    r.m_gender = uint8_t(gender);
    r.m_state = online ? UserInfo_V2::STATE_ONLINE : 0;
    return r;
}

class DlgPlayerLinkTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        Mount({{"ui/CGM.swf", CardMovie()}});
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
        session->m_client.GetCurUser().m_gender = 1;
        marriage = CMarriageMgr::newInstance();
        cgm = CGM::newInstance();
        cgm->Init(0);
        card = dynamic_cast<DlgPlayerLink*>(cgm->GetDlg(CGM::DLG_PLAYER_LINK));
        box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
        ASSERT_NE(nullptr, card);
        ASSERT_NE(nullptr, box);
        g_friendIntimacyThresholds = {10, 20, 30, 40, 50, 60};
        vkrn::GuildCacheManager::newInstance();
    }
    void TearDown() override
    {
        g_friendIntimacyThresholds.clear();
        testkit::DropSingleton<vkrn::GuildCacheManager>();
        cgm->Release();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<CMarriageMgr>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        MenuPackFixture::TearDown();
    }
    fplayer::character* Clip(const std::string& path) { return cgm->GetMovie()->Find(("CGM." + path).c_str()); }
    fplayer::character* Button(int n)
    {
        return Clip(kGroup + ".btn" + (n < 10 ? "0" : "") + std::to_string(n));
    }
    int Frame(const std::string& path) { return Clip(path)->get_current_frame(); }
    std::string Text(const std::string& path)
    {
        const char* t = RoradeVO::GetText(Clip(path));
        return t ? t : "";
    }
    std::string Label(int n) { return Text(kGroup + ".btn" + (n < 10 ? "0" : "") + std::to_string(n) + ".text"); }
    void Known(const UserInfo_V2& r) { session->m_client.OnLobbyGetUserInfoRet(r); }
    void Befriend(const UserInfo_V2& r, bool mutual, int intimacy = 0)
    {
        FriendInfo_V3 f;
        f.m_user = r;
        f.m_realFriend = mutual ? 1 : 0;
        f.m_intimacy = intimacy;
        session->m_client.OnLobbyAddFriendRet(0, f, false);
    }
    void Open(const char* id, const char* name, bool guildMode = false)
    {
        eng::core::rect<int> at(1, 2, 3, 4);
        cgm->AddFriend(at, _UserId(id), name, nullptr, false, guildMode);
    }
    void Click(fplayer::character* ch) { card->onClicked(nullptr, ch, 0, RoradeVO::Cursor()); }
    std::vector<std::string> Notices() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : box->GetQueue())
            texts.push_back(entry.text);
        return texts;
    }
    // The player in guild 55 as its master, with every right.
    void JoinGuildAsMaster()
    {
        GUILD guild;
        guild.id = 55;
        guild.name = "Reef";
        guild.titles[0].rights = 0x7FF;
        vkrn::GuildCacheManager::instance()->UpdateGuild(guild);
        session->m_client.GetCurUser().SetGuildId(55);
        Member("10001", 0, std::time(nullptr));
    }
    // A member of the player's guild, online, with that title, who joined at `joined`.
    void Member(const char* id, uint32_t title, std::time_t joined)
    {
        vkrn::User* user = &session->m_client.GetCurUser();
        if (_UserId(id) != user->m_userId) {
            Known(Record(id, id, 1, true));
            user = session->m_client.GetUser(_UserId(id), true);
        }
        GUILD_MEMBER member;
        member.id = id;
        member.title = title;
        member.join_time = int32_t(joined);
        user->UpdateMemberInfo(member);
        user->m_state = vkrn::User::STATE_ONLINE;
        session->m_client.GuildMembers().insert(_UserId(id));
    }

    testkit::UiStrings strings{2200, {{1118, "expel %s?"}, {1480, "members of %d days"}, {1789, "level %d"}, {1790, "their level %d"}}};
    Game* game = nullptr;
    CGameSession* session = nullptr;
    CMarriageMgr* marriage = nullptr;
    CGM* cgm = nullptr;
    DlgPlayerLink* card = nullptr;
    DlgMsgBox* box = nullptr;
};

// Heart k shows frame 2 below level 2k - 1, frame 0 at it and frame 1 above; the level is the
// count of thresholds not above the intimacy of a mutual friend.
TEST_F(DlgPlayerLinkTest, HeartsFollowTheIntimacyThresholds)
{
    const struct {
        int intimacy;
        bool mutual;
        int hearts[3];
    } rows[] = {{9, true, {2, 2, 2}},  {10, true, {0, 2, 2}}, {19, true, {0, 2, 2}}, {20, true, {1, 2, 2}},
                {30, true, {1, 0, 2}}, {60, true, {1, 1, 1}}, {900, true, {1, 1, 1}}, {60, false, {2, 2, 2}}};
    for (const auto& r : rows) {
        Befriend(Record("20002", "Coral", 2, true), r.mutual, r.intimacy);
        Open("20002", "Coral");
        EXPECT_EQ(r.mutual ? uint32_t(r.intimacy) : 0u, card->GetIntimacy());
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(r.hearts[k], Frame(kGroup + ".bgclose0" + std::to_string(k + 1)))
                << r.intimacy << (r.mutual ? " mutual" : " one-sided") << ", heart " << k + 1;
    }
}

// A target not cached yet leaves an empty card with every button greyed; the frame after his
// record arrives fills it in with the buttons a stranger offline gets.
TEST_F(DlgPlayerLinkTest, AnUncachedTargetFillsInWhenHisRecordArrives)
{
    Open("30003", "Finn");
    ASSERT_TRUE(card->IsShow());
    EXPECT_FALSE(Clip(kGroup + ".bgplayer01")->m_visible);
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(2, Button(n)->get_current_frame()) << n;
    card->Update(16);
    EXPECT_EQ(2, Button(1)->get_current_frame());

    Known(Record("30003", "Finn\x12x", 1, false));
    card->Update(16);
    EXPECT_TRUE(Clip(kGroup + ".bgplayer01")->m_visible);
    EXPECT_EQ("Finn", Text(kGroup + ".txtplayername")) << "the name the card was opened with";
    EXPECT_TRUE(Clip(kGroup + ".bgplayer01.bggender.bgman")->m_visible);
    EXPECT_FALSE(Clip(kGroup + ".bgplayer01.bggender.bgwomen")->m_visible);
    // Normal set: chat, join, friend, visit, watch, propose | mail, flowers, guild, black list.
    const int enabled[10] = {2, 2, 0, 0, 2, 0, 0, 0, 2, 0};
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(enabled[n - 1], Button(n)->get_current_frame()) << "button " << n;
    EXPECT_EQ("ui499", Label(3));
    EXPECT_EQ(2, Clip(kGroup + ".btn03.icon01")->get_current_frame());
    EXPECT_EQ("ui1779", Text(kGroup + ".txtnumber")) << "no flowers and offline";
}

// The rules of a few situations: a friend's button turns to delete with its icon; a match turns
// join into invite; the player himself gets no chat, friend, mail or black list; a black-listed
// target no chat.
TEST_F(DlgPlayerLinkTest, ButtonsFollowTheSituation)
{
    Befriend(Record("20002", "Coral", 2, true), true);
    Open("20002", "Coral");
    EXPECT_EQ("ui534", Label(3));
    EXPECT_EQ(6, Clip(kGroup + ".btn03.icon01")->get_current_frame());
    EXPECT_EQ(0, Button(1)->get_current_frame()) << "an online friend can be whispered to";
    EXPECT_EQ("ui532", Label(2));

    session->m_gameRoom.m_roomId = 5;
    card->Update(16);
    EXPECT_EQ("ui529", Label(2)) << "in a match join becomes invite";
    EXPECT_EQ(12, Clip(kGroup + ".btn02.icon01")->get_current_frame());
    EXPECT_EQ(2, Button(4)->get_current_frame()) << "no visit from a match";
    session->m_gameRoom.m_roomId = 0;

    Known(Record("10001", "Me", 1, true));
    Open("10001", "Me", true);
    for (int n : {1, 2, 7})
        EXPECT_EQ(2, Button(n)->get_current_frame()) << "the guild set on oneself, button " << n;

    FriendInfo_V3 blocked;
    blocked.m_user = Record("40004", "Troll", 1, true);
    session->m_client.OnLobbyAddFriendRet(0, blocked, true);
    Known(Record("40004", "Troll", 1, true));
    Open("40004", "Troll");
    EXPECT_EQ(2, Button(1)->get_current_frame()) << "no chat with a black-listed player";
    EXPECT_EQ(2, Button(10)->get_current_frame()) << "already on the black list";

    // A greyed button ignores a press and a click.
    card->onPressed(nullptr, Button(1), 0, RoradeVO::Cursor());
    EXPECT_EQ(2, Button(1)->get_current_frame());
    Click(Button(1));
    EXPECT_TRUE(card->IsShow());
}

// Deleting a friend asks first; only OK (10) deletes and closes the card.
TEST_F(DlgPlayerLinkTest, ConfirmationsActOnOkOnly)
{
    Befriend(Record("20002", "Coral", 2, true), true);
    Open("20002", "Coral");
    Click(Button(3));
    ASSERT_EQ(std::vector<std::string>{"ui1129"}, Notices());
    EXPECT_TRUE(card->IsShow()) << "the card stays behind the confirmation";
    for (int result : {11, 0}) {
        card->CallBackDeleteFriend(&result);
        EXPECT_TRUE(card->IsShow()) << result;
    }
    int ok = 10;
    card->CallBackDeleteFriend(&ok);
    EXPECT_FALSE(card->IsShow());

    Known(Record("30003", "Finn", 1, true));
    Open("30003", "Finn", true);
    card->CallBackKickGuildMember(nullptr);
    EXPECT_TRUE(card->IsShow()) << "no result is no OK";
}

// The proposal checks stop at the first that fails; a target without a record goes straight to
// the ring shop.
TEST_F(DlgPlayerLinkTest, ProposalChecksRunInOrder)
{
    auto* friends = dynamic_cast<DlgFriendList*>(cgm->GetDlg(CGM::DLG_FRIEND_LIST));
    ASSERT_NE(nullptr, friends);
    const struct {
        const char* why;
        int myGender;
        uint32_t state;
        bool locked;
        int theirGender;
        const char* mate;
        const char* notice;
    } rows[] = {
        {"no own gender", 0, 0, false, 2, nullptr, "ui1785"},
        {"already proposing", 1, CMarriageMgr::kProposing, false, 2, nullptr, "ui1787"},
        {"locked", 1, 0, true, 2, nullptr, "level 10"},
        {"no target gender", 1, 0, false, 0, nullptr, "ui1788"},
        {"same gender", 1, 0, false, 1, nullptr, "ui1786"},
        {"married target", 1, 0, false, 2, "20009", "ui1791"},
        {"a mate of 0 is none", 1, 0, false, 2, "0", nullptr},
    };
    auto* user = new GameRoomUser();
    game->SetCurUser(user);
    for (const auto& r : rows) {
        session->m_client.GetCurUser().m_gender = uint8_t(r.myGender);
        marriage->m_state = r.state;
        // Proposals open at level 10.
        user->m_level = r.locked ? 9 : 10;
        UserInfo_V2 target = Record("20002", "Coral", r.theirGender, true);
        if (r.mate)
            target.m_attrs[35] = ObjAttrValue::MakeText(r.mate);
        Known(target);
        box->Clear();
        friends->GetMarry()->GetSelRing()->m_target = _UserId();
        Open("20002", "Coral");
        Click(Button(6));
        if (r.notice) {
            EXPECT_EQ(std::vector<std::string>{r.notice}, Notices()) << r.why;
            EXPECT_TRUE(card->IsShow()) << r.why;
            EXPECT_STREQ("", friends->GetMarry()->GetSelRing()->m_target.c_str()) << r.why;
        } else {
            EXPECT_TRUE(Notices().empty()) << r.why;
            EXPECT_STREQ("20002", friends->GetMarry()->GetSelRing()->m_target.c_str()) << r.why;
            EXPECT_EQ(DlgFriendList::VIEW_MARRIAGE, friends->GetCurPage()) << r.why;
        }
    }
    box->Clear();
    friends->GetMarry()->GetSelRing()->m_target = _UserId();
    marriage->m_state = 0;
    Open("55555", "Nobody");
    // The button was enabled before the record left the cache.
    StopClipOnFrame(Button(6), 0);
    Click(Button(6));
    EXPECT_TRUE(Notices().empty());
    EXPECT_STREQ("55555", friends->GetMarry()->GetSelRing()->m_target.c_str()) << "no record: the ring shop";
    EXPECT_FALSE(card->IsShow());
}

// The mate box: the player himself as the partner of the marriage record, or the user of
// attribute 35 once his record is cached; a tap on the player in the mate box stays on the card.
TEST_F(DlgPlayerLinkTest, TheMateBoxShowsThePartner)
{
    session->m_client.GetCurUser().m_name = "Me";
    Known(Record("20002", "Coral", 2, true));
    marriage->m_state = CMarriageMgr::kMarried;
    marriage->m_partners[0] = _UserId("10001");
    marriage->m_partners[1] = _UserId("20002");
    Open("20002", "Coral");
    EXPECT_TRUE(Clip(kGroup + ".bgplayer02")->m_visible);
    EXPECT_TRUE(Clip(kGroup + ".bgheart")->m_visible);
    EXPECT_EQ("Me", Text(kGroup + ".txtplayername01"));
    EXPECT_EQ("ui1763", Text(kGroup + ".txtmarry"));
    Click(Clip(kGroup + ".bgplayer02.btnallplayerinfo"));
    EXPECT_EQ(_UserId("20002"), card->GetUserId()) << "the player's own box opens no card";

    marriage->m_state = 0;
    UserInfo_V2 wed = Record("30003", "Finn", 1, true);
    wed.m_attrs[35] = ObjAttrValue::MakeText("40004");
    Known(wed);
    Open("30003", "Finn");
    EXPECT_FALSE(Clip(kGroup + ".bgplayer02")->m_visible) << "the mate's record is not cached yet";
    Known(Record("40004", "Mira\x13", 2, true));
    card->Update(16);
    EXPECT_TRUE(Clip(kGroup + ".bgplayer02")->m_visible);
    EXPECT_EQ("Mira", Text(kGroup + ".txtplayername01")) << "names from the cache lose their markup bytes";
    Click(Clip(kGroup + ".bgplayer02.btnallplayerinfo"));
    EXPECT_EQ(_UserId("40004"), card->GetUserId()) << "the card opens on the mate";
    EXPECT_EQ(eng::core::rect<int>(1, 2, 3, 4), card->GetRect());
}

// A kept name is cut where a character ends and is always terminated.
TEST_F(DlgPlayerLinkTest, AKeptNameIsCutAtACharacterBoundary)
{
    std::string name;
    while (name.size() < 200)
        name += "\xE6\xB5\xB7"; // three bytes each
    Known(Record("20002", name.c_str(), 2, true));
    Open("20002", "Coral");
    const char* kept = card->GetGroup().m_player.m_name;
    const size_t n = strnlen(kept, DlgPlayerLink::kNameBytes);
    ASSERT_LT(n, DlgPlayerLink::kNameBytes);
    EXPECT_EQ(0u, n % 3) << "no character is cut in two";
    EXPECT_EQ(name.substr(0, n), std::string(kept, n));
}

// The guild line: the guild's logo as an image tag before its name, both without markup bytes of
// their own; no guild hides the line.
TEST_F(DlgPlayerLinkTest, TheGuildLineShowsLogoAndName)
{
    UserInfo_V2 loner = Record("30003", "Finn", 1, true);
    Known(loner);
    Open("30003", "Finn");
    EXPECT_FALSE(Clip(kGroup + ".bgguildInfo")->m_visible) << "no guild";

    GUILD guild;
    guild.id = 77;
    guild.name = "Reef\x12" "ers";
    guild.logo = "logo\x13.png";
    vkrn::GuildCacheManager::instance()->UpdateGuild(guild);
    UserInfo_V2 member = Record("20002", "Coral", 2, true);
    member.m_attrs[vkrn::kGuildIdAttr] = ObjAttrValue::Make<uint32_t>(6, 77);
    Known(member);
    Open("20002", "Coral");
    EXPECT_TRUE(Clip(kGroup + ".bgguildInfo")->m_visible);
    EXPECT_EQ("\x12img src='logo.png'/\x13Reefers", Text(kGroup + ".bgguildInfo.txtfamily"));
    EXPECT_EQ("", Text(kGroup + ".bgguildInfo.txtfamily01"));
}

// The guild set's raise (button 3) asks the lobby for the title two above the member's, title 1
// at most; the card closes.
TEST_F(DlgPlayerLinkTest, RaisingAMemberAsksForTheTitleTwoAbove)
{
    testkit::FakeLobby lobby;
    testkit::ClientEnv env{lobby.Port()};
    std::mutex lock;
    std::vector<std::string> raises;
    testkit::LobbyThread server(lobby, [&](const testkit::wire::Packet& p) {
        testkit::LobbyBodyReader rd(p.body);
        uint32_t kind = 0, title = 0, unused = 0;
        std::string target;
        if (p.opcode != 0x1271 || !(rd.U32(kind) && rd.UserId(target) && rd.U32(title) && rd.U32(unused)) ||
            kind != GUILD_OP_UPGRADE_TITLE)
            return true;
        std::lock_guard<std::mutex> guard(lock);
        raises.push_back(target + " to " + std::to_string(title));
        return true;
    });
    session->StartSession("player", _UserId(), "pw", false);
    auto pump = [&](const std::function<bool()>& until) {
        return testkit::PumpUntil([&] { game->FrameUpdate(16); }, until, 6000);
    };
    const bool in = pump([&] { return server.LoggedIn(); });
    session->m_client.GetCurUser().m_userId = "10001";
    JoinGuildAsMaster();
    const struct {
        const char* id;
        uint32_t title;
        const char* asked;
    } rows[] = {{"30002", 2, "30002 to 1"}, {"30003", 3, "30003 to 1"}, {"30004", 4, "30004 to 2"},
                {"30005", 5, "30005 to 3"}};
    std::vector<std::string> expected;
    for (const auto& r : rows) {
        if (!in)
            break;
        Member(r.id, r.title, std::time(nullptr));
        Open(r.id, r.id, true);
        EXPECT_EQ(0, Button(3)->get_current_frame()) << "raise is offered on title " << r.title;
        EXPECT_EQ("ui985", Label(3));
        Click(Button(3));
        EXPECT_FALSE(card->IsShow()) << r.title;
        expected.push_back(r.asked);
    }
    const bool all = pump([&] {
        std::lock_guard<std::mutex> guard(lock);
        return raises.size() >= expected.size();
    });
    server.Stop();
    ASSERT_TRUE(in) << "the fake lobby never let the player in";
    ASSERT_TRUE(all);
    EXPECT_EQ(expected, raises);
}

// From the guild home page a member who joined fewer than 7 days ago cannot be invited into the
// room: the invite shows the notice and closes the card; past a week it goes without one.
TEST_F(DlgPlayerLinkTest, InvitingANewGuildMemberFromTheGuildPageShowsTheSevenDayNotice)
{
    auto* home = dynamic_cast<DlgGuildHomepage*>(cgm->GetDlg(CGM::DLG_GUILD_HOMEPAGE));
    ASSERT_NE(nullptr, home);
    JoinGuildAsMaster();
    RoomProperty room;
    room.m_num1 = 4;
    room.m_num2 = 1;
    session->m_client.SetCurRoomForTesting(room);
    session->m_gameRoom.m_roomId = 5;
    // A room with seats to spare: the size is whatever the last room's board said otherwise.
    testkit::ScopedGlobal<int> seats(g_waitingroom_max_player_num, 8);
    const std::time_t day = 24 * 60 * 60;
    const struct {
        std::time_t joinedAgo;
        bool notice;
    } rows[] = {{0, true}, {5 * day, true}, {8 * day, false}, {30 * day, false}};
    for (const auto& r : rows) {
        box->Clear();
        Befriend(Record("20002", "Coral", 2, true), true);
        Member("20002", 4, std::time(nullptr) - r.joinedAgo);
        eng::core::rect<int> at(1, 2, 3, 4);
        cgm->AddFriend(at, _UserId("20002"), "Coral", home, false, false);
        ASSERT_TRUE(card->IsShow());
        ASSERT_EQ("ui529", Label(2)) << "in a match join becomes invite";
        ASSERT_EQ(0, Button(2)->get_current_frame());
        Click(Button(2));
        EXPECT_FALSE(card->IsShow()) << r.joinedAgo;
        if (r.notice)
            EXPECT_EQ(std::vector<std::string>{"members of 7 days"}, Notices()) << r.joinedAgo;
        else
            EXPECT_TRUE(Notices().empty()) << r.joinedAgo << ": " << testing::PrintToString(Notices());
    }
    // Opened from anywhere else the age in the guild does not matter.
    box->Clear();
    Member("20002", 4, std::time(nullptr));
    Open("20002", "Coral");
    Click(Button(2));
    EXPECT_FALSE(card->IsShow());
    EXPECT_TRUE(Notices().empty()) << testing::PrintToString(Notices());
    session->m_gameRoom.m_roomId = 0;
}

// The help panel is the card's own: a card closed behind it (by another screen) opens on the next
// player without it, so its help button shows it again.
TEST_F(DlgPlayerLinkTest, ACardOpensWithoutTheHelpOfTheCardBefore)
{
    Known(Record("20002", "Coral", 2, true));
    Known(Record("20003", "Reed", 1, true));
    Open("20002", "Coral");
    Click(Clip(kGroup + ".btnhelp01"));
    ASSERT_TRUE(Clip(kCard + ".bgclose")->m_visible);
    cgm->CloseAllDlg(nullptr);
    Open("20003", "Reed");
    EXPECT_TRUE(card->IsShow());
    EXPECT_FALSE(Clip(kCard + ".bgclose")->m_visible);
    Click(Clip(kGroup + ".btnhelp01"));
    EXPECT_TRUE(Clip(kCard + ".bgclose")->m_visible);
}

TEST_F(DlgPlayerLinkTest, TheMiddleOfTheStageIsAPoint)
{
    testkit::ScopedScreenSize screen(960, 640);
    testkit::ScopedSwfScale scale;
    eng::core::rect<int> r(7, 7, 9, 9);
    DlgPlayerLink::SetPlayerLinkPlacedMiddle(r);
    EXPECT_EQ(eng::core::rect<int>(480, 320, 480, 320), r);
}

} // namespace player_link_test
