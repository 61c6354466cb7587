// The game session with the menus' screens: rooms, the login and join road, characters and maps,
// and the callbacks of modes and users, as the interruption and wait managers and the screens show
// them.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/MatchScreens.h"
#include "Game/app/StartupIncludes.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgInviteMsg.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgOtherAquarium.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/IGM.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuScreens.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "Game/storekit/CStoreFacade.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/ActorPackets.h"
#include "support/MoneyChanges.h"
#include "support/PacketRecordWriter.h"
#include "support/TempDir.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/User.h"

#include "support/SentPackets.h"
#include "support/SessionPackets.h"
#include "support/SessionSendFixture.h"

#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChatText.h"
#include "support/ChatPanelLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using testkit::BodyWriter;

using Sent = testkit::SentPacket;

// The lobby's chest shop, shown (it has no clip here).
class ShownShop : public DlgChestShop {
public:
    using DlgChestShop::DlgChestShop;
    bool IsShow() override { return true; }
};

// A screen without a clip that remembers whether it was last shown or hidden.
template <class D>
class Tracked : public D {
public:
    using D::D;
    void Show(bool show) override
    {
        m_shown = show;
        D::Show(show);
    }
    bool IsShow() override { return m_shown; }
    bool m_shown = false;
};

class GameSessionTest : public testkit::SessionSendFixture {
protected:
    void SetUp() override
    {
        // The menu layer's screens, as the first screen manager registers them.
        RegisterMenuScreens();
        SessionSendFixture::SetUp();
        interrupts = InterruptMgr::newInstance();
        UIWaitMgr::newInstance();
        LGM::s_msgDelay = 0;
    }
    void TearDown() override
    {
        testkit::DropSingleton<InterruptMgr>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<WaitingRoomViewModel>();
        testkit::DropSingleton<DataFromServer>();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<CMarriageMgr>();
        SessionSendFixture::TearDown();
        LGM::s_msgDelay = 0;
    }
    // The interruption on screen, by its entry point's name (empty for none).
    std::vector<std::string> Shown() const
    {
        static const std::map<int, std::string> kNames = {
            {2, "ConnectHttpFailed"}, {3, "ConnectGameLobbyFailed"}, {4, "ConnectGameServerFailed"},
            {6, "ConnectLost"}, {11, "UserNotExist"}, {12, "InvideUidToken"}, {13, "VersionLow"},
            {14, "NewVersion"}, {15, "UserFull"}, {16, "WrongPara"}, {18, "LoginAtOtherPlace"},
            {20, "SeverMaintain"}, {21, "SendMsgFailed"}, {22, "RoomNotExist"}, {24, "SearchUserRoomFailed"},
            {25, "RoomUserFull"}, {26, "UserPowerNotEnough"}, {27, "JoinRoomFailed"}, {28, "TargetVersionNotMatch 1"},
            {29, "TargetVersionNotMatch 0"}};
        const int state = interrupts->m_lastState;
        if (state < 0)
            return {};
        if (state == 30)
            return {"CanNotJoinGame " + std::to_string(interrupts->m_joinGameReason)};
        auto it = kNames.find(state);
        return {it == kNames.end() ? std::to_string(state) : it->second};
    }
    // Takes the message down, as a confirmation would.
    void ClearShown() { interrupts->m_lastState = -1; }
    // The overlay with its chat bar, whose lines the test reads; the player is named "Me".
    testkit::ChatLines OverlayChat()
    {
        CGM* cgm = CGM::newInstance();
        cgm->SetDlg(CGM::DLG_CHAT_TEXT, new DlgChatText(cgm, "chat"));
        auto* panel = new DlgChatControl(cgm, "panel");
        cgm->SetDlg(CGM::DLG_CHAT_CONTROL, panel);
        session->m_client.GetCurUser().m_name = "Me";
        return testkit::ChatLines(panel);
    }

    InterruptMgr* interrupts = nullptr;
};

TEST_F(GameSessionTest, APurchaseRecordSurvivesAReload)
{
    testkit::TempDir dir;
    Game::SetDocumentDirectory(dir.path());
    LGM::ReleaseLocalConfig();
    EXPECT_FALSE(DidInAppPurchaseTransactionSubmit(""));
    EXPECT_FALSE(DidInAppPurchaseTransactionSubmit("tx-1"));
    SaveInAppPurchaseTransaction("tx-1");
    LGM::ReleaseLocalConfig();
    LGM::_LoadLocalConfig();
    EXPECT_TRUE(DidInAppPurchaseTransactionSubmit("tx-1"));
    EXPECT_FALSE(DidInAppPurchaseTransactionSubmit("tx-2"));
    LGM::ReleaseLocalConfig();
    Game::SetDocumentDirectory("");
}

// ---- rooms ----

TEST_F(GameSessionTest, MembersJoiningAndLeavingAMatchAreAnnouncedInTheChat)
{
    testkit::ChatLines chat = OverlayChat();
    vkrn::User guest = User("20002");
    guest.m_name = "Guest";
    // Outside a match nothing is announced.
    session->m_gameRoom.AddUser(guest);
    EXPECT_TRUE(chat.empty());
    IGM* igm = IGM::newInstance();
    igm->SetDlg(IGM::DLG_HUD, new DlgHUD(igm, "hud"));
    session->m_gameRoom.RemoveUser(guest);
    session->m_gameRoom.AddUser(guest);
    testkit::DropSingleton<IGM>();
    const std::vector<testkit::ChatLine> lines = chat.Lines();
    ASSERT_EQ(2u, lines.size());
    const char* texts[] = {"ui281", "ui280"};
    for (size_t i = 0; i < 2; ++i) {
        const testkit::ChatLine& line = lines[i];
        EXPECT_EQ(200, line.type);
        EXPECT_EQ(8, line.channel);
        // A system line: its label links nobody.
        EXPECT_EQ("ui508", line.LinkText(11));
        EXPECT_EQ("", line.LinkUser(11));
        EXPECT_EQ(texts[i], line.body);
    }
}

// ---- login, search and join ----

// The purchase facade is made at the first good login and kept: a later login of another user
// only gives it that user; a failed login makes none.
TEST_F(GameSessionTest, TheFirstLoginMakesThePurchaseFacadeAndLaterOnesGiveItTheirUser)
{
    session->OnLoginRet(8467);
    EXPECT_EQ(nullptr, game->GetStore());
    session->OnLoginRet(0);
    CStoreFacade* store = game->GetStore();
    ASSERT_NE(nullptr, store);
    EXPECT_EQ(Game::GetGGI(), store->m_ggi);
    EXPECT_EQ(&DlgRecharge::CallBackInAppBuy, store->m_buyCallback);
    EXPECT_EQ("10001", store->m_uid);
    session->m_client.GetCurUser().m_userId = "10002";
    session->OnLoginRet(0);
    EXPECT_EQ(store, game->GetStore());
    EXPECT_EQ("10002", store->m_uid);
}

TEST_F(GameSessionTest, SearchRepliesActOnPageZeroOnly)
{
    RoomProperty aquarium;
    aquarium.m_roomId = 70;
    aquarium.m_attrs[1].m_int = 1;
    RoomProperty other = aquarium;
    other.m_roomId = 71;
    session->OnSearchRoomRet(0, {aquarium}, 7);
    EXPECT_EQ(0u, session->m_aquariumRoom.m_roomId);
    // The first room is joined; without a lobby the client refuses the request.
    session->OnSearchRoomRet(0, {aquarium, other}, 0);
    EXPECT_EQ(70u, session->m_aquariumRoom.m_roomId);
    EXPECT_EQ(std::vector<std::string>{"SendMsgFailed"}, Shown());
    for (int result : {0, 3}) {
        ClearShown();
        session->OnSearchRoomRet(result, {}, 0);
        EXPECT_EQ(std::vector<std::string>{"JoinRoomFailed"}, Shown()) << result;
    }
    // A failed search (an unreadable reply among them) also ends the search's wait.
    const int searchWait = kSessionWaitBase + WAIT_SEARCH;
    InterruptMgr::instance()->SetOverTimeUIWait(searchWait, false);
    ASSERT_TRUE(UIWaitMgr::instance()->IsWaiting(searchWait));
    session->OnSearchRoomRet(-1, {}, 0);
    EXPECT_FALSE(UIWaitMgr::instance()->IsWaiting(searchWait));
}

TEST_F(GameSessionTest, JoinResultsKeepOrResetTheGameRoom)
{
    const struct {
        int result;
        bool keeps;
        const char* message;
    } rows[] = {
        {8513, true, "RoomUserFull"},      {8498, true, "RoomUserFull"},   {51, true, "ConnectGameServerFailed"},
        // A room that cannot be joined shows the missing room's message.
        {10, false, "RoomNotExist"},       {12548, false, "RoomNotExist"}, {14, false, "RoomNotExist"},
        {15, false, "TargetVersionNotMatch 1"}, {99, false, "ConnectGameServerFailed"},
    };
    for (const auto& row : rows) {
        ClearShown();
        session->m_gameRoom.m_roomId = 5;
        g_bObserverMode = true;
        session->OnJoinRoomRet(row.result, 5, USER_ROLE(0));
        EXPECT_EQ(row.keeps ? 5u : 0u, session->m_gameRoom.m_roomId) << row.result;
        EXPECT_EQ(std::vector<std::string>{row.message}, Shown()) << row.result;
        EXPECT_FALSE(g_bObserverMode);
    }
}

// A full room (11): a room asked for from the mode screen is searched for again, one picked from
// the hall's list is searched again in the hall's mode; otherwise the room full message shows.
TEST_F(GameSessionTest, AFullRoomIsSearchedAgainOrReported)
{
    LGM* lgm = LGM::newInstance();
    auto* hall = new DlgHall(lgm, "bghallgroup");
    g_iJoinGameModeFromHallRoomList = 7;
    lgm->SetDlg(LGM::DLG_HALL, hall);
    const struct {
        bool withFriend, fromHall, fromHallList;
        bool fullMessage, searchedSameMode;
    } rows[] = {
        {false, false, false, false, false},
        {false, true, true, false, true},
        {false, true, false, true, false},
        {true, false, true, true, false},
    };
    for (const auto& row : rows) {
        ClearShown();
        g_bPlayWithFriend = row.withFriend;
        g_bJoinRoomFromHall = row.fromHall;
        g_bJoinGameFromHallRoomList = row.fromHallList;
        g_bJoinFullUserRoomFailed = g_bSearchNewSameModeRoom = false;
        game->SetGameModeID(0);
        session->m_gameRoom.m_roomId = 5;
        session->OnJoinRoomRet(11, 5, USER_ROLE(0));
        EXPECT_EQ(0u, session->m_gameRoom.m_roomId);
        EXPECT_EQ(row.fullMessage, Shown() == std::vector<std::string>{"RoomUserFull"}) << row.fromHallList;
        EXPECT_EQ(row.searchedSameMode, g_bSearchNewSameModeRoom) << row.fromHallList;
        EXPECT_EQ(row.searchedSameMode ? 7 : 0, game->GetGameModeID()) << row.fromHallList;
        if (row.fullMessage) {
            EXPECT_FALSE(g_bPlayWithFriend || g_bJoinRoomFromHall || g_bJoinGameFromHallRoomList);
            EXPECT_EQ(row.fromHallList, g_bJoinFullUserRoomFailed);
        }
    }
    g_bPlayWithFriend = g_bJoinRoomFromHall = g_bJoinGameFromHallRoomList = false;
    g_bJoinFullUserRoomFailed = g_bSearchNewSameModeRoom = false;
    LGM::s_instance = nullptr;
    delete lgm;
}

// A member's fish reaches the waiting room's view with its figures in the member's record; a
// fish the member chose instead takes the last one's place, which does not stay loaded.
TEST_F(GameSessionTest, AMembersNewFishTakesThePlaceOfItsLastOne)
{
    session->m_gameRoom.m_roomId = 3;
    session->m_gameRoom.AddUser(User("7"));
    const uint64_t first = 0x480A00000009ULL, second = 0x480A0000000AULL;
    auto member = [](const char* id, uint64_t guid) {
        return BodyWriter().i32(1).userId(id).guid(guid).u32(0).text("Fin").u32(1).u32(2).u32(3).str();
    };
    Receive(47, member("8", first));
    Receive(47, BodyWriter().i32(0).userId("7").guid(first).str());
    WaitingRoomViewModel* view = WaitingRoomViewModel::s_instance.get();
    EXPECT_TRUE(!view || !view->GetViewFish(first)) << "an unknown member or an absent one adds no fish";
    Receive(47, member("7", first));
    view = WaitingRoomViewModel::s_instance.get();
    ASSERT_NE(nullptr, view);
    EXPECT_NE(nullptr, view->GetViewFish(first));
    const GameRoomUser* record = session->m_gameRoom.GetGameRoomUser(_UserId("7"));
    EXPECT_EQ(first, record->m_guid);
    EXPECT_EQ(1, record->m_attr4);
    EXPECT_EQ(2, record->m_level);
    EXPECT_EQ(3, record->m_attr5);
    Receive(47, member("7", second));
    EXPECT_EQ(nullptr, view->GetViewFish(first));
    EXPECT_NE(nullptr, view->GetViewFish(second));
    EXPECT_EQ(second, record->m_guid);
}

// The room's start count-down is a server number the waiting room counts down in signed
// milliseconds: one past what it can hold is cut, never turned negative or overflowed.
TEST_F(GameSessionTest, ARoomReadyCountDownIsBounded)
{
    LGM* lgm = LGM::newInstance();
    auto* waiting = new DlgWaiting(lgm, "waiting", nullptr);
    lgm->SetDlg(LGM::DLG_WAITING, waiting);
    const struct {
        uint32_t sent;
        int length;
    } rows[] = {
        {3000, 2500},
        {CGameSession::kMaxRoomReadyMs, int(CGameSession::kMaxRoomReadyMs) - 500},
        {0x7FFFFFFF, int(CGameSession::kMaxRoomReadyMs) - 500},
        {0x80000000u, int(CGameSession::kMaxRoomReadyMs) - 500},
        {0xFFFFFFFFu, int(CGameSession::kMaxRoomReadyMs) - 500},
    };
    for (const auto& row : rows) {
        Receive(100, BodyWriter().u8(1).u32(row.sent).str());
        EXPECT_EQ(row.length, waiting->GetStartLength()) << row.sent;
    }
    testkit::DropSingleton<LGM>();
}

TEST_F(GameSessionTest, RoomInformationOpensTheChatChannelsOfItsMask)
{
    CGM* cgm = CGM::newInstance();
    auto* chat = new DlgChatControl(cgm, "chat");
    cgm->SetDlg(CGM::DLG_CHAT_CONTROL, chat);
    const int mask = (1 << 2) | (1 << 5) | (1 << 14);
    const std::pair<int, bool> modes[] = {{3, true}, {38, false}, {41, true}, {2, false}};
    for (const auto& [mode, channel5] : modes) {
        Receive(101, BodyWriter().i32(mode).i32(2).u8(1).i32(6).i32(mask).str());
        EXPECT_EQ(channel5, chat->m_channelValid[5]) << mode;
        EXPECT_TRUE(chat->m_channelValid[2]);
        EXPECT_FALSE(chat->m_channelValid[3]);
        EXPECT_FALSE(chat->m_channelValid[14]);
    }
    EXPECT_EQ(6, g_waitingroom_max_player_num);
    EXPECT_EQ(mask, s_cur_chatChannelConfig);
}

// ---- characters and maps ----

// A new look of a fish in the map reaches its copy in the waiting room's fish view, and the
// shown chest shop hears that its equipping is done.
TEST_F(GameSessionTest, AnAppearanceChangeReachesTheWaitingRoomsCopy)
{
    LGM* lgm = LGM::newInstance();
    Aquarium* aquarium = Aquarium::newInstance();
    auto* shop = new ShownShop(lgm, "moduleshop");
    lgm->SetDlg(LGM::DLG_SHOP, shop);
    shop->m_itemRequestPending = true;
    ObjectServer::instance()->AddClient(ObjectMgr::instance());
    CNetPacket<64> empty;
    const uint64_t fishId = MakeGuid(KIND_PLAYER, 41);
    auto* inMap = dynamic_cast<Player*>(ObjectServer::instance()->SpawnUnit(fishId, empty, true));
    ASSERT_NE(nullptr, inMap);
    inMap->SetPosition(4, 5, 6);
    auto* copy = new Player(KIND_PLAYER);
    copy->SetGUID(fishId);
    WaitingRoomViewModel::instance()->AddViewFish(copy, false);

    testkit::CharacterEntry look;
    for (int i = 0; i < 27; ++i)
        look.equipment[i] = 100 + i;
    std::string body = BodyWriter().i64(int64_t(fishId)).str();
    body += testkit::WriteCharacterEntry(look, uint32_t(body.size()));
    Receive(92, body);
    bool worn = false;
    for (unsigned value : {41u, 42u, 43u, 44u, 45u, 46u, 47u, 48u, 53u, 54u, 57u, 58u, 59u, 60u, 61u, 62u, 63u,
                           64u, 65u, 66u, 67u, 24u, 25u, 55u, 26u, 27u, 56u, 28u, 29u, 69u, 68u}) {
        EXPECT_EQ(inMap->GetUInt32Value(value), copy->GetUInt32Value(value)) << value;
        worn = worn || inMap->GetUInt32Value(value) != 0;
    }
    EXPECT_TRUE(worn);
    EXPECT_EQ(eng::core::vector3d<float>(4, 5, 6), inMap->GetPosition());
    EXPECT_FALSE(shop->m_itemRequestPending) << "the shown shop took the new look";
    // An unknown fish changes nothing.
    shop->m_itemRequestPending = true;
    Receive(92, BodyWriter().i64(int64_t(MakeGuid(KIND_PLAYER, 99))).str());
    EXPECT_TRUE(shop->m_itemRequestPending);
    Aquarium::s_instance = nullptr;
    delete aquarium;
    LGM::s_instance = nullptr;
    delete lgm;
}

// Another account's aquarium is a visit the player card hears of; the own one is not.
TEST_F(GameSessionTest, AnotherAccountsAquariumIsAVisit)
{
    CGM* cgm = CGM::newInstance();
    auto* link = new DlgPlayerLink(cgm, "playerlink");
    cgm->SetDlg(CGM::DLG_PLAYER_LINK, link);
    LGM* lgm = LGM::newInstance();
    auto* visit = new DlgOtherAquarium(lgm, "othertank");
    lgm->SetDlg(LGM::DLG_OTHER_AQUARIUM, visit);
    eng::core::rect<int> at;
    link->SetPlayer(at, _UserId("77"), "Coral", false, false);
    Receive(131, BodyWriter().userId("10001").str());
    EXPECT_TRUE(visit->GetOwnerGuid().empty());
    Receive(131, BodyWriter().userId("77").str());
    EXPECT_EQ(_UserId("77"), visit->GetOwnerGuid()) << "the card's player owns the visited tank";
    EXPECT_EQ("Coral", visit->GetOwnerName());
    EXPECT_FALSE(link->IsShow());
    LGM::s_instance = nullptr;
    delete lgm;
}

TEST_F(GameSessionTest, DeletingTheSelectedFishReselectsAmongTheRest)
{
    LGM* lgm = LGM::newInstance();
    Aquarium* aquarium = Aquarium::newInstance();
    ObjectMgr::instance();
    const uint64_t kind = 0x480AULL << 32;
    // Two fish: each an object id and a character entry (whose end is a position in the body).
    testkit::CharacterEntry a, b;
    a.name = "A";
    b.name = "B";
    std::string fish = BodyWriter().u32(2).i64(int64_t(kind | 5)).str();
    fish += testkit::WriteCharacterEntry(a, uint32_t(fish.size()));
    fish += BodyWriter().i64(int64_t(kind | 6)).str();
    fish += testkit::WriteCharacterEntry(b, uint32_t(fish.size()));
    CNetPacket<512> list(38);
    list.Append(fish.data(), fish.size());
    aquarium->InitAquariumFromCreatePacket(list);
    session->m_characterGuid = kind | 5;
    for (uint32_t id : {5u, 9u}) {
        game->m_vecStrengthenInfo.emplace_back();
        game->m_vecStrengthenInfo.back().characterId = id;
    }
    // Another result keeps the fish but drops a deleted one's enhancement record, and ends the wait.
    UIWaitMgr::s_instance->StartWait(36, 30000, "", nullptr, nullptr, nullptr, nullptr, false);
    Receive(36, BodyWriter().i32(1).i32(1).u32(5).u8(1).str());
    EXPECT_EQ(2, aquarium->GetFishNum(false));
    EXPECT_FALSE(UIWaitMgr::s_instance->IsWaiting(36));
    ASSERT_EQ(1u, game->m_vecStrengthenInfo.size());
    EXPECT_EQ(9u, game->m_vecStrengthenInfo[0].characterId);
    // The shown chest shop hears how many entries the deletion named and how many went.
    auto* shop = new ShownShop(lgm, "moduleshop");
    lgm->SetDlg(LGM::DLG_SHOP, shop);
    Receive(36, BodyWriter().i32(20482).i32(2).u32(5).u8(1).u32(9).u8(0).str());
    EXPECT_EQ(1, aquarium->GetFishNum(false));
    EXPECT_EQ(kind | 6, session->m_characterGuid);
    EXPECT_EQ(2, shop->m_entryCount);
    EXPECT_EQ(1, shop->m_deletedCount);
    LGM::s_instance = nullptr;
    delete lgm;
}

// The first character list of an account takes the account's data over and asks for all of it;
// a later one of the same account asks for the tasks' update and the marriage again.
TEST_F(GameSessionTest, TheCharacterListAsksForTheAccountsTasksAndMarriage)
{
    CMarriageMgr* marriage = CMarriageMgr::newInstance();
    game->SetCurUser(new GameRoomUser());
    // A new account: the mode targets of the 13 modes, then its items, tasks, fish enhancement,
    // marriage, locked mode achievements and fish states, then the mode synchronisation.
    std::vector<Sent> first;
    for (int mode : {26, 16, 11, 12, 13, 14, 15, 23, 20, 25, 27, 28, 32})
        first.push_back({132, BodyWriter().i32(mode).str()});
    const std::vector<Sent> rest = {{86, BodyWriter().userId("10001").str()},
                                    {104, BodyWriter().u8(1).str()},
                                    {196, BodyWriter().u8(1).u32(0).u32(0).u32(0).u32(0).str()},
                                    {200, ""},
                                    {216, ""},
                                    {246, ""},
                                    {239, BodyWriter().u8(1).str()},
                                    {136, BodyWriter().u8(1).str()}};
    first.insert(first.end(), rest.begin(), rest.end());
    const std::vector<Sent> again = {{104, BodyWriter().u8(0).u8(0).str()}, {200, ""}, {216, ""}};
    const struct {
        const std::vector<Sent>* expected;
        uint32_t stateAfter;
    } lists[] = {{&first, 0}, {&again, CMarriageMgr::kMarried}};
    for (const auto& list : lists) {
        marriage->m_state = CMarriageMgr::kMarried;
        marriage->m_requests.assign(2, MarriageRequest());
        game->m_vecStrengthenInfo.assign(1, Game::st_strengthen_info());
        Game::m_fileItemMap[0].AddFileItem(_FileItem{}, "portrait.png");
        Game::m_fileItemMap[0].m_refused = true;
        sent.clear();
        Receive(38, "");
        ASSERT_EQ(list.expected->size(), sent.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ((*list.expected)[i].code, sent[i].code) << i;
            EXPECT_EQ((*list.expected)[i].body, sent[i].body) << i;
        }
        EXPECT_TRUE(marriage->GetMarriageRequests().empty());
        EXPECT_EQ(list.stateAfter, marriage->m_state);
        EXPECT_EQ(list.stateAfter == 0 ? 0u : 1u, game->m_vecStrengthenInfo.size());
        EXPECT_EQ(_UserId("10001"), game->m_accountDataUserId);
        // Only the new account's data is reloaded, and its archive's index is read afresh.
        EXPECT_EQ(list.stateAfter == 0, game->m_bAccountReloaded);
        EXPECT_EQ(list.stateAfter == 0 ? 0u : 1u, Game::m_fileItemMap[0].Count());
        EXPECT_EQ(list.stateAfter != 0, Game::m_fileItemMap[0].m_refused);
        Game::ResetExFileIndex(0);
        game->m_bAccountReloaded = false;
    }
}

// The aquarium's character list takes the lobby's focus mask away and sets it up for its next use.
TEST_F(GameSessionTest, TheAquariumsCharacterListTakesTheFocusMaskAway)
{
    game->SetCurUser(new GameRoomUser());
    LGM* lgm = LGM::newInstance();
    Aquarium::newInstance();
    lgm->m_focusMaskOn = true;
    lgm->m_focusScale = 1.0f;
    lgm->m_focusAlpha = 10;
    Receive(38, BodyWriter().u32(0).str());
    EXPECT_FALSE(lgm->m_focusMaskOn);
    EXPECT_EQ(3.0f, lgm->m_focusScale);
    EXPECT_EQ(255, lgm->m_focusAlpha);
    LGM::s_instance = nullptr;
    delete lgm;
}

// ---- modes and users ----

// The answers to team invitations: the player's own invitation and an accepted one are chat lines
// from the player naming the friend; a refused or accepted invitation is forgotten.
TEST_F(GameSessionTest, TeamInviteAnswersNameThePlayersAndForgetTheInvitation)
{
    testkit::ChatLines chat = OverlayChat();
    vkrn::User pal = User("5");
    pal.m_name = "Pal";
    const _UserId id("5");
    game->m_mapInviteTime[id] = 1;
    session->OnTeamInviteRet(0, pal);
    EXPECT_EQ(1u, game->m_mapInviteTime.count(id));
    session->OnTeamInviteReply(pal, true, TEAM_INVITE_REPLY_REASON());
    EXPECT_EQ(0u, game->m_mapInviteTime.count(id));
    const std::vector<testkit::ChatLine> lines = chat.Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(101, lines[0].type);
    EXPECT_EQ(200, lines[1].type);
    // The invitation I sent names the friend; the answer is a notice.
    EXPECT_EQ("Pal", lines[0].LinkText(0)) << lines[0].text;
    EXPECT_EQ(id.c_str(), lines[0].LinkUser(0)) << lines[0].text;
    EXPECT_EQ("ui520", lines[1].body);
    game->m_mapInviteTime[id] = 1;
    session->OnTeamInviteRet(13, pal);
    EXPECT_EQ(0u, game->m_mapInviteTime.count(id));
}

// A changed mode goes to matching or back to the waiting room by the game's mode and match kind;
// only matching takes the mode as the one matched for.
TEST_F(GameSessionTest, AChangedModeMatchesOrReturnsToTheWaitingRoom)
{
    LGM* lgm = LGM::newInstance();
    auto* modes = new Tracked<DlgNewGameMode>(lgm, "modes");
    lgm->SetDlg(LGM::DLG_NEW_GAME_MODE, modes);
    auto* waiting = new Tracked<DlgWaiting>(lgm, "waiting", nullptr);
    lgm->SetDlg(29, waiting);
    const struct {
        int mode; // -1: attribute 2 is a text
        bool teams; // kind 2
        bool matching;
    } rows[] = {
        {-1, false, true}, {0, false, true},  {5, false, true},  {24, false, true}, {38, false, true},
        {42, false, true}, {3, true, true},   {22, true, true},  {3, false, false}, {22, false, false},
        {7, false, false}, {19, true, false}, {33, false, false}, {41, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " teams " << row.teams);
        GameInfo info;
        info.m_attrs[2].m_type = row.mode < 0 ? 0 : 1;
        info.m_attrs[2].m_int = std::max(row.mode, 0);
        game->m_gameInfo = info;
        game->m_gameInfo.m_kind = row.teams ? 2 : 1;
        game->m_bForMatching = false;
        modes->m_fromWaitingRoom = true;
        modes->m_shown = true;
        waiting->m_state = 0;
        waiting->m_shown = false;
        session->OnChangeGameModeRet(0);
        EXPECT_EQ(row.matching, game->m_bForMatching);
        if (row.matching) {
            EXPECT_FALSE(modes->m_fromWaitingRoom);
        }
        EXPECT_EQ(row.matching, modes->IsShow());
        EXPECT_EQ(!row.matching, waiting->IsShow());
        EXPECT_EQ(row.matching ? 0 : 1, waiting->m_state);
    }
    game->m_bForMatching = false;
    session->OnChangeGameModeRet(3);
    EXPECT_FALSE(game->m_bForMatching);
    lgm->Release();
    testkit::DropSingleton<LGM>();
}

// Without a match to resume the lobby page that was due opens once; with one the match is kept
// and, once the modes are known, the player is asked whether to resume it.
TEST_F(GameSessionTest, AnUnfinishedMatchIsKeptAndOtherwiseTheDuePageOpens)
{
    LGM* lgm = LGM::newInstance();
    auto* hall = new Tracked<DlgHall>(lgm, "hall");
    lgm->SetDlg(LGM::DLG_HALL, hall);
    auto* aquarium = new Tracked<DlgBase>(lgm, "aquarium");
    lgm->SetDlg(LGM::DLG_AQUARIUM, aquarium);
    CGM* cgm = CGM::newInstance();
    auto* box = new DlgMsgBox(cgm, "msgbox");
    cgm->SetDlg(CGM::DLG_MSGBOX, box);

    aquarium->m_shown = true;
    game->m_pendingLobbyPage = 2;
    session->OnExistsUnfinishedGame(5, GameInfo(), {}, RoomProperty());
    EXPECT_FALSE(game->m_bHasUnfinishedGame);
    EXPECT_EQ(0, game->m_pendingLobbyPage);
    EXPECT_TRUE(hall->IsShow());
    EXPECT_FALSE(aquarium->IsShow());
    EXPECT_EQ(aquarium, hall->GetLastDlg());
    // The match information is asked for; the hall logs its showing (9).
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(161, sent[0].code);
    EXPECT_EQ(9, sent[1].code);
    EXPECT_TRUE(box->GetQueue().empty());

    GameInfo info;
    info.m_gameId = 6;
    RoomProperty room;
    room.m_roomId = 81;
    TeamInfo team;
    team.m_teamId = 3;
    game->m_pendingLobbyPage = 2;
    session->OnExistsUnfinishedGame(0, info, {team}, room);
    EXPECT_TRUE(game->m_bHasUnfinishedGame);
    EXPECT_EQ(6u, game->m_unfinishedGame.game.m_gameId);
    ASSERT_EQ(1u, game->m_unfinishedGame.teams.size());
    EXPECT_EQ(3u, game->m_unfinishedGame.teams[0].m_teamId);
    EXPECT_EQ(81u, game->m_unfinishedGame.room.m_roomId);
    EXPECT_EQ(2, game->m_pendingLobbyPage) << "no modes yet: the question waits for them";
    EXPECT_TRUE(box->GetQueue().empty());
    game->m_vecGameModes.resize(1);
    session->OnExistsUnfinishedGame(0, info, {team}, room);
    EXPECT_EQ(0, game->m_pendingLobbyPage);
    ASSERT_EQ(1u, box->GetQueue().size());
    EXPECT_EQ("ui1336", box->GetQueue().front().text);
    lgm->Release();
    testkit::DropSingleton<LGM>();
}

// An accepted invitation takes the inviter's mode for matching and opens the waiting room; the
// mode entered names the minimum number of players.
TEST_F(GameSessionTest, AnAcceptedInvitationTakesItsModeToTheWaitingRoom)
{
    GameInfo info;
    info.m_attrs[2].m_type = 1;
    info.m_attrs[2].m_int = 7;
    info.m_byte3 = 3;
    session->OnEnterGameModeRet(1, info, ObjAttrs());
    EXPECT_EQ(3, game->GetGameModeUserNumMin());

    LGM* lgm = LGM::newInstance();
    auto* waiting = new Tracked<DlgWaiting>(lgm, "waiting", nullptr);
    lgm->SetDlg(29, waiting);
    session->OnTeamInviteReplyRet(0, User("77"), false, info);
    EXPECT_FALSE(game->m_bForMatching);
    EXPECT_FALSE(waiting->IsShow());
    session->OnTeamInviteReplyRet(0, User("77"), true, info);
    EXPECT_TRUE(game->m_bForMatching);
    EXPECT_EQ(7, game->GetGameModeID());
    EXPECT_EQ(1, waiting->m_state);
    EXPECT_TRUE(waiting->IsShow());
    lgm->Release();
    testkit::DropSingleton<LGM>();
}

// A team invitation reaches the overlay's invitation box with its description by the kind of
// game; a join, an accepted answer and a team update clear the box.
TEST_F(GameSessionTest, TeamInvitationsFillTheInvitationBoxUntilItIsReset)
{
    CGM* cgm = CGM::newInstance();
    auto* box = new DlgInviteMsg(nullptr, "moudelinvite", nullptr);
    cgm->SetDlg(CGM::DLG_INVITE_MSG, box);
    auto* tip = new DlgTopTipMsg(nullptr, "dlgtip", nullptr);
    cgm->SetDlg(CGM::DLG_TOP_TIP, tip);
    struct Row {
        std::vector<std::pair<unsigned, int>> attrs;
        std::string description;
        bool flag;
    };
    const Row rows[] = {
        {{{10, 1}}, "ui1321", false}, {{{10, 3}}, "ui1323", false}, {{{10, 4}, {11, 7}}, "ui1324", true},
        {{{10, 4}}, "", true},        {{{10, 6}}, "ui1326", true},  {{{10, 9}}, "", false},
        {{}, "", false},
    };
    for (const Row& row : rows) {
        box->Reset();
        GameInfo info;
        info.m_gameId = 12;
        for (const auto& [key, value] : row.attrs)
            info.m_attrs[key].m_int = value;
        // The inviter's name loses the markup bytes it brought; a room without a mode has no mode name.
        session->OnTeamInvite(_UserId("77"), "A\x12nn\x13", info);
        ASSERT_EQ(1, box->GetInviteMsgNum());
        const _st_invite_data& got = *box->GetInvitations()[0];
        EXPECT_EQ(INVITATION_TEAM, got.Type());
        EXPECT_EQ((std::vector<std::string>{"77", "Ann", "", row.description}),
                  (std::vector<std::string>{got.m_inviter.c_str(), got.m_inviterName, got.m_modeText, got.m_gameText}));
        EXPECT_EQ(row.flag, got.m_flag);
        EXPECT_TRUE(got.m_attrs == info.m_attrs);
    }
    ASSERT_FALSE(tip->GetMsgs().empty());
    EXPECT_EQ("Annui513", tip->GetMsgs().back().text);
    EXPECT_EQ(2, tip->GetMsgs().back().type);

    // In a game room nothing arrives.
    session->m_gameRoom.m_roomId = 4;
    session->OnTeamInvite(_UserId("77"), "Ann", GameInfo());
    EXPECT_EQ(1, box->GetInviteMsgNum());
    session->m_gameRoom.Reset();

    // The aquarium's join keeps the box, another room's clears it.
    session->m_aquariumRoom.m_roomId = 3;
    session->OnJoinRoomRet(0, 3, USER_ROLE(0));
    EXPECT_EQ(1, box->GetInviteMsgNum());
    session->OnJoinRoomRet(11, 8, USER_ROLE(0));
    EXPECT_EQ(0, box->GetInviteMsgNum());

    session->OnTeamInvite(_UserId("77"), "Ann", GameInfo());
    TeamInfo team;
    session->OnTeamUpdate(team);
    EXPECT_EQ(1, box->GetInviteMsgNum());
    team.m_teamId = 2;
    session->OnTeamUpdate(team);
    EXPECT_EQ(0, box->GetInviteMsgNum());

    session->OnTeamInvite(_UserId("77"), "Ann", GameInfo());
    session->OnTeamInviteReplyRet(0, User("77"), false, GameInfo());
    EXPECT_EQ(1, box->GetInviteMsgNum());
    session->OnTeamInviteReplyRet(0, User("77"), true, GameInfo());
    EXPECT_EQ(0, box->GetInviteMsgNum());
}

TEST_F(GameSessionTest, CurrencyChangesWaitLongerAfterAPremiumChange)
{
    testkit::MoneyChanges changes;
    session->OnUpdateUserCurrency("10001", 5, 5, 0, 0);
    EXPECT_TRUE(changes.Take().empty());
    game->m_accountDataUserId = "10001";
    session->OnUpdateUserCurrency("20002", 5, 5, 0, 0);
    EXPECT_TRUE(changes.Take().empty());
    session->OnUpdateUserCurrency("10001", 0, 7, 0, 0);
    EXPECT_EQ(std::vector<std::string>{"+7 gold 10"}, changes.Take());
    // The bar adds its second to a change shown right after another.
    session->OnUpdateUserCurrency("10001", 2, 7, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"+2 reefgem 10", "+7 gold 2500"}), changes.Take());
}

} // namespace
