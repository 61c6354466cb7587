// The account records of the game server: the record of the local account and of other room
// members, the VIP state, the partial record behind the trophy, saved values and the honour
// lookups.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/DayInterval.h"
#include "Game/game/Game.h"
#include "Game/game/Honours.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuScreens.h"
#include "Game/menu/MenuServices.h"
#include "base/network/NetPacket.h"
#include "support/MoneyChanges.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"
#include "support/TempDir.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace accountrecord {

using testkit::BodyWriter;

// The record's fields, written in wire order; `tail` is what follows the mandatory ones.
struct Record {
    std::string id = "10001";
    int32_t level = 7, value2 = 2, seat = 0x103, team = 1, capacity = 12, capacityMax = 30;
    std::string tail;
    std::string Body() const
    {
        return BodyWriter().userId(id).i32(level).i32(value2).i32(seat).i32(team).i32(capacity).i32(capacityMax)
                   .i32(0).raw(tail).str();
    }
};

// Keys, value 9, VIP, value 11, value 12.
std::string Optionals(int32_t keys, int32_t vip)
{
    return BodyWriter().i32(keys).i32(9).i32(vip).i32(411).i32(12).str();
}

// Special items, selection, visit setting, lotto pair and online seconds; then the save/load
// groups (kind 0 with two steps, kind 3 with one) and one pair, and the closing value.
std::string AccountGroups()
{
    BodyWriter w;
    w.i32(3).i32(316).i32(0).i32(319).i32(319).i32(2).u32(5).u32(6).i32(90);
    w.i32(2).i32(0).i32(2).i32(101).i32(102).i32(3).i32(1).i32(7);
    w.i32(1).u32(40).i32(41);
    w.i32(55);
    return w.str();
}

class AccountRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The menu layer's screens, as the first screen manager registers them.
        RegisterMenuScreens();
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        session->m_sendTap = [this](const INetPacket& p) {
            sent.push_back({p.GetOpcode(), std::string((const char*)p.Data(), p.Size())});
        };
        session->m_client.GetCurUser().m_userId = "10001";
        session->m_aquariumRoom.AddUser(User("10001"));
        session->m_gameRoom.AddUser(User("20002"));
        self = game->GetCurUser();
        other = session->m_gameRoom.GetGameRoomUser(_UserId("20002"));
    }
    void TearDown() override
    {
        testkit::DropSingleton<CGameSession>();
        testkit::DropSingleton<TuitionParser>();
        testkit::DropSingleton<UnlockFunctionMgr>();
        delete game;
        // The account's capacity terms go back to what they were, not to zero: later tests price tank room.
        g_aquarium_capacity_max_num = m_capacity[0];
        aquarium_init_capacity = m_capacity[1];
        first_add_capacity_moneyNum = m_capacity[2];
        add_capacity_moneyNum = m_capacity[3];
        add_capacity_addCap = m_capacity[4];
        g_refresh_menu_ice_state_once = 0;
        g_bForceRefreshGoodList = false;
    }
    void Receive(uint16_t code, const std::string& body) { testkit::ReceivePacket(*session, code, body); }
    static vkrn::User User(const char* id)
    {
        vkrn::User u;
        u.m_userId = id;
        return u;
    }
    int MatchInfoRequests() const
    {
        int n = 0;
        for (const auto& s : sent) n += s.code == 161;
        return n;
    }

    Game* game = nullptr;
    testkit::MoneyChanges moneyChanges;
    CGameSession* session = nullptr;
    GameRoomUser* self = nullptr;
    GameRoomUser* other = nullptr;
    std::vector<testkit::SentPacket> sent;
    const int m_capacity[5] = {g_aquarium_capacity_max_num, aquarium_init_capacity, first_add_capacity_moneyNum,
                               add_capacity_moneyNum, add_capacity_addCap};
};

TEST_F(AccountRecordTest, TheLocalRecordFillsTheMemberAndTheGame)
{
    ASSERT_NE(nullptr, self);
    TuitionParser* parser = TuitionParser::newInstance();
    UnlockFunctionMgr* unlocks = UnlockFunctionMgr::newInstance();
    game->m_accountDataUserId = "10001";
    self->m_keys = 50;
    self->m_hasAccountRecord = true;
    Record r;
    BodyWriter local;
    local.i32(8).i32(9).i32(10).i32(11);                                      // capacity rules
    local.i32(2).i32(16).i32(3).i32(5).i32(2).i32(6).i32(7).i32(4).i32(8).i32(9);  // mode 16: base 5, +2 without VIP, +4 with
    local.i32(17).i32(50).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1);
    local.i32(1).raw(std::string(16, '\0'));
    r.tail = Optionals(20, 2) + AccountGroups() + local.str();
    const time_t before = std::time(nullptr);
    Receive(102, r.Body());

    EXPECT_EQ(30, g_aquarium_capacity_max_num);
    EXPECT_EQ(7, self->m_level);
    EXPECT_EQ(3, self->m_accountValue3);  // the seat's low byte
    EXPECT_EQ(1, self->m_accountValue4);
    EXPECT_EQ(20, self->m_keys);
    EXPECT_EQ(2, self->m_vipLevel);
    EXPECT_EQ(2, self->m_vipConfirmed);
    EXPECT_EQ(2, game->m_vipConfirmed);
    EXPECT_EQ(55, self->m_selectedValue);
    EXPECT_EQ((std::map<int, bool>{{316, true}, {319, true}}), self->m_specialItems);
    EXPECT_EQ(319, self->m_selectedSpecialItem);
    EXPECT_EQ(2, game->m_visitSetting);
    EXPECT_EQ(5u, game->m_waitLotto[0]);
    EXPECT_EQ(90000, game->m_onlineTimeMs);
    EXPECT_GE(game->m_onlineTimeArrival, int64_t(before));
    EXPECT_EQ((std::vector<int32_t>{101, 102}), game->m_mapSaveLoad[0]);
    EXPECT_EQ(41u, game->m_mapSaveLoadPair[40]);
    EXPECT_EQ(12, game->m_aquariumCapacity);
    EXPECT_EQ(411, game->m_bagCapacity);
    EXPECT_EQ(11, add_capacity_addCap);
    EXPECT_EQ(std::vector<std::string>{"-30 keys 10"}, moneyChanges.Take());
    EXPECT_EQ((std::vector<int32_t>{101, 102}), parser->m_doneTuitions);
    EXPECT_TRUE(parser->m_doneListLoaded);
    EXPECT_EQ(1, g_refresh_menu_ice_state_once);
    EXPECT_EQ(11, unlocks->GetFuncTippedConfig()) << "a new user owns the functions of level 7";
    EXPECT_EQ(11, unlocks->GetFuncTippedAndClickedConfig());
    EXPECT_EQ(1, MatchInfoRequests());
    // VIP 2: base plus the VIP extra; the attempts are held to the total.
    const Game::st_challenge_times& sixteen = game->m_mapChalngTimes[16];
    EXPECT_EQ(9u, sixteen.limit);
    EXPECT_EQ(3u, sixteen.used);
    EXPECT_EQ(6u, sixteen.maxNormal);
    EXPECT_EQ(7u, sixteen.priceNormal);
    EXPECT_EQ(2u, game->m_mapChalngTimes[17].limit);
    EXPECT_EQ(2u, game->m_mapChalngTimes[17].used);
}

// More special items than every mode's list holds: the first 4096 are kept, the rest read past,
// and the selection after them is still the member's.
TEST_F(AccountRecordTest, SpecialItemsPastEveryModesListsArePassedOver)
{
    Record r;
    r.id = "20002";
    BodyWriter items;
    items.i32(10000);
    for (int i = 1; i <= 10000; ++i)
        items.i32(i);
    items.i32(77);
    r.tail = Optionals(0, -1) + items.str();
    Receive(102, r.Body());
    EXPECT_EQ(4096u, other->m_specialItems.size());
    EXPECT_EQ(4096, other->m_specialItems.rbegin()->first);
    EXPECT_EQ(77, other->m_selectedSpecialItem);
}

// Save/load kinds are an enumeration: past 4096 kinds the lists are read past, and the pairs
// and the closing value after them still arrive.
TEST_F(AccountRecordTest, SaveLoadKindsPastTheEnumerationArePassedOver)
{
    Record r;
    BodyWriter groups;
    groups.i32(0);  // no special items
    groups.i32(0).i32(0).u32(0).u32(0).i32(0);
    groups.i32(5000);
    for (int k = 0; k < 5000; ++k)
        groups.i32(k).i32(1).i32(k + 100);
    groups.i32(1).u32(40).i32(41).i32(55);
    r.tail = Optionals(0, -1) + groups.str();
    Receive(102, r.Body());
    EXPECT_EQ(4096u, game->m_mapSaveLoad.size());
    EXPECT_EQ((std::vector<int32_t>{4195}), game->m_mapSaveLoad[4095]);
    EXPECT_EQ(41u, game->m_mapSaveLoadPair[40]);
    EXPECT_EQ(55, self->m_selectedValue);
}

// Another member's record updates that member only: the game's lists, VIP and capacity stay.
TEST_F(AccountRecordTest, AnotherMembersRecordLeavesTheLocalDataAlone)
{
    ASSERT_NE(nullptr, other);
    game->m_mapSaveLoad[0] = {1};
    game->m_mapSaveLoadPair[9] = 9;
    game->m_visitSetting = 1;
    game->m_aquariumCapacity = 4;
    add_capacity_addCap = 3;
    Record r;
    r.id = "20002";
    r.tail = Optionals(20, -1) + AccountGroups() + BodyWriter().i32(8).i32(9).i32(10).i32(11).str();
    Receive(102, r.Body());
    EXPECT_EQ(7, other->m_level);
    EXPECT_EQ(20, other->m_keys);
    EXPECT_EQ((std::map<int, bool>{{316, true}, {319, true}}), other->m_specialItems);
    EXPECT_EQ((std::vector<int32_t>{1}), game->m_mapSaveLoad[0]);
    EXPECT_EQ(1u, game->m_mapSaveLoad.size());
    EXPECT_EQ(9u, game->m_mapSaveLoadPair[9]);
    EXPECT_EQ(1, game->m_visitSetting);
    EXPECT_EQ(4, game->m_aquariumCapacity);
    EXPECT_EQ(-1, game->m_vipConfirmed);
    EXPECT_EQ(3, add_capacity_addCap) << "the capacity terms are the local player's";
    EXPECT_TRUE(moneyChanges.Take().empty());
    EXPECT_EQ(1, MatchInfoRequests());
}

// The first record after a login tells what the player holds; only later ones are changes.
TEST_F(AccountRecordTest, KeysFloatAsAChangeFromTheSecondRecordOn)
{
    game->m_accountDataUserId = "10001";
    Record r;
    r.tail = Optionals(30, -1);
    Receive(102, r.Body());
    EXPECT_EQ(30, self->m_keys);
    EXPECT_TRUE(moneyChanges.Take().empty());

    r.tail = Optionals(34, -1);
    Receive(102, r.Body());
    EXPECT_EQ(std::vector<std::string>{"+4 keys 10"}, moneyChanges.Take());

    self->ResetGameRoomUser();
    self->m_userId = "10001";
    Receive(102, r.Body());
    EXPECT_TRUE(moneyChanges.Take().empty()) << "a member made anew starts from its first record again";
}

TEST_F(AccountRecordTest, ARecordOfSomeoneInNoRoomChangesOnlyTheCapacityMaximum)
{
    Record r;
    r.id = "30003";
    r.capacityMax = 44;
    r.tail = Optionals(20, 1) + AccountGroups();
    Receive(102, r.Body());
    EXPECT_EQ(44, g_aquarium_capacity_max_num);
    EXPECT_EQ(0, self->m_level);
    EXPECT_EQ(0, other->m_level);
    EXPECT_TRUE(game->m_mapSaveLoad.empty());
    EXPECT_EQ(0, MatchInfoRequests());
}

// Without the optional fields the keys are 0 (the data owner sees minus the old keys), the VIP
// level is -1 and the challenge totals use the attempts without VIP.
TEST_F(AccountRecordTest, MissingOptionalsTakeTheirDefaults)
{
    game->m_accountDataUserId = "10001";
    self->m_keys = 8;
    self->m_hasAccountRecord = true;
    self->m_vipLevel = 3;
    game->m_bagCapacity = 7;
    Record r;
    Receive(102, r.Body());
    EXPECT_EQ(0, self->m_keys);
    EXPECT_EQ(-1, self->m_vipLevel);
    EXPECT_EQ(400, game->m_bagCapacity);
    EXPECT_EQ(std::vector<std::string>{"-8 keys 10"}, moneyChanges.Take());

    BodyWriter tail;
    tail.i32(1).i32(0).i32(-1).i32(400).i32(0);                    // optionals, no VIP
    tail.i32(0).i32(0).i32(-1).i32(0).i32(0).i32(0);               // no special items, visit setting -1
    tail.i32(0).i32(0).i32(0);                                     // no saved values, closing value
    tail.i32(1).i32(2).i32(3).i32(4);                              // capacity rules
    tail.i32(1).i32(5).i32(0).i32(5).i32(2).i32(0).i32(0).i32(4).i32(0).i32(0);  // mode 5: 5 + 2 without VIP
    r.tail = tail.str();
    Receive(102, r.Body());
    EXPECT_EQ(7u, game->m_mapChalngTimes[5].limit);
    EXPECT_EQ(-1, game->m_visitSetting) << "-1 is a setting like any other";
}

TEST_F(AccountRecordTest, TheVipRecordFormatsItsTextsAndItsOneDayReminder)
{
    testkit::UiStrings strings(500, {{28, "%d days"}, {467, "%d days, %s off"}, {468, "no vip"}, {469, "ends"}});
    testkit::TempDir dir;
    Game::SetDocumentDirectory(dir.path());
    LGM::ReleaseLocalConfig();
    auto vip = [](int32_t level, int32_t discount, int64_t expiry) {
        BodyWriter w;
        w.i32(level);
        if (level >= 0) w.i32(10).i32(20).i32(0).i32(0).i32(discount).i64(expiry);
        w.i32(0).i32(0).i32(0).i32(0).i32(0).i32(66).text("server says");
        return w.str();
    };
    const long now = long(std::time(nullptr));
    Receive(118, vip(2, 85, now + 3 * 86400 + 3600));
    EXPECT_TRUE(g_bForceRefreshGoodList);
    EXPECT_EQ(2, self->m_vipLevel);
    EXPECT_EQ(66, game->m_vipValue);
    EXPECT_EQ(85, game->m_vipDiscountPercent) << "the price percent a VIP pays";
    const int days = 3 + std::max(0, DayIntervalFrom(now, now + 3600));
    EXPECT_EQ(std::to_string(days) + " days, 8.5 off", game->m_vipDesc);
    EXPECT_EQ(std::to_string(days) + " days", game->m_vipDaysLeftText);
    EXPECT_EQ("server says", game->m_vipTipText);
    EXPECT_TRUE(game->m_bShowVipTip);

    // A whole discount, and a last day once only.
    Receive(118, vip(2, 80, now + 86400));
    EXPECT_NE(std::string::npos, game->m_vipDesc.find(", 8 off"));
    if (VipDaysLeft(now + 86400, now) == 1) {
        EXPECT_EQ("ends", game->m_vipTipText);
        EXPECT_FALSE(game->m_bShowVipTip);
    }
    // A discount past 99 gives no text rather than an unset one.
    Receive(118, vip(2, 150, now + 5 * 86400));
    EXPECT_NE(std::string::npos, game->m_vipDesc.find(",  off"));

    Receive(118, vip(-1, 0, 0));
    EXPECT_EQ(0, game->m_vipDiscountPercent);
    EXPECT_EQ("no vip", game->m_vipTipText);
    EXPECT_FALSE(game->m_bShowVipTip);
    EXPECT_EQ(-1, game->m_vipConfirmed);
    LGM::ReleaseLocalConfig();
    Game::SetDocumentDirectory("");
}

TEST(VipDaysTest, DaysLeftArithmetic)
{
    const long now = 1700000000;
    EXPECT_EQ(0, VipDaysLeft(now, now));
    EXPECT_EQ(0, VipDaysLeft(now - 5, now));
    EXPECT_EQ(DayIntervalFrom(now, now + 60), VipDaysLeft(now + 60, now));
    EXPECT_EQ(3 + std::max(0, DayIntervalFrom(now, now + 3600)), VipDaysLeft(now + 3 * 86400 + 3600, now));
    EXPECT_EQ(1, DayIntervalFrom(now, now + 86400));
    EXPECT_EQ(-1, DayIntervalFrom(now, now - 86400));
}

TEST_F(AccountRecordTest, HonourLookupsStayInsideTheirTables)
{
    EXPECT_EQ(0, GetHonorGroup(5));
    EXPECT_EQ(0, GetTopHonorGroupMinLevel());
    game->m_honour.levels = {{301, 0}, {302, 100}, {303, 250}, {304, 400}};
    game->m_honour.groups = {0, 2, 3};
    game->m_honour.ranks = {7, 8};
    EXPECT_EQ(301, GetHonorId(0));
    EXPECT_EQ(250u, unsigned(GetHonorPoint(2)));
    for (int outside : {-1, 4, 64}) {
        EXPECT_EQ(0, GetHonorPoint(outside)) << outside;
        EXPECT_EQ(0, GetHonorId(outside)) << outside;
    }
    EXPECT_EQ(0, GetHonorGroup(1));
    EXPECT_EQ(1, GetHonorGroup(2));
    EXPECT_EQ(2, GetHonorGroup(30));
    EXPECT_EQ(3, GetTopHonorGroupMinLevel());
    EXPECT_EQ(0, GetTopHonorRank(2));
    EXPECT_EQ(7, GetTopHonorRank(3));
    EXPECT_EQ(8, GetTopHonorRank(4));
    EXPECT_EQ(0, GetTopHonorRank(20));  // past the rank table
    EXPECT_EQ(0, GetHonorLevelOfPoints(-5));
    EXPECT_EQ(1, GetHonorLevelOfPoints(249));
    EXPECT_EQ(3, GetHonorLevelOfPoints(1000));
}

// The partial record names whose trophy it is; only the shown aquarium's owner takes it, with
// the honour level its points reach, or, in the top group, the rank of user attribute 34.
TEST_F(AccountRecordTest, ThePartialRecordSetsTheOwnersTrophyLevelOrTopRank)
{
    Aquarium* aquarium = Aquarium::newInstance();
    struct Case {
        const char* what;
        const char* id;
        bool tables;
        int32_t points;
        bool rankAttr;
        unsigned wantPoints, wantLevel;  // 77, 77: the trophy is left alone
    };
    const Case cases[] = {
        {"another account's record", "20002", true, 120, false, 77, 77},
        {"no honour tables", "10001", false, 120, false, 120, 0},
        {"below the first level's points", "10001", true, -5, false, unsigned(-5), 0},
        {"inside the lower group", "10001", true, 120, false, 120, 1},
        {"top group, no rank yet", "10001", true, 300, false, 77, 77},
        {"top group with its rank", "10001", true, 300, true, 300, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        aquarium->UpdateTrophyModel(77, 77);
        game->m_honour.levels.clear();
        game->m_honour.groups.clear();
        if (c.tables) {
            game->m_honour.levels = {{301, 0}, {302, 100}, {303, 250}};
            game->m_honour.groups = {0, 2};
        }
        ObjAttrs& attrs = session->m_client.GetCurUser().m_attrs;
        attrs.clear();
        if (c.rankAttr)
            attrs[34] = ObjAttrValue::Make(ObjAttrValue::T_UINT8, uint8_t(9));
        BodyWriter w;
        w.userId(c.id);
        for (int v = 1; v <= 11; ++v)
            w.i32(v == 8 ? c.points : v);
        w.userId(c.id);
        Receive(173, w.str());
        EXPECT_EQ(c.wantPoints, aquarium->m_trophyHonourPoints);
        EXPECT_EQ(c.wantLevel, aquarium->m_trophyHonourLevel);
    }
    Aquarium::s_instance = nullptr;
    delete aquarium;
}

TEST_F(AccountRecordTest, SavedValuesChangeOnlyTheLocalAccountsLists)
{
    TuitionParser* parser = TuitionParser::newInstance();
    game->m_mapSaveLoad[0] = {5};
    Receive(190, BodyWriter().userId("10001").i32(0).i32(6).i32(0).str());
    EXPECT_EQ((std::vector<int32_t>{5, 6}), game->m_mapSaveLoad[0]);
    EXPECT_EQ((std::vector<int32_t>{5, 6}), parser->m_doneTuitions);
    // A value already there leaves the list and the parser.
    parser->m_doneTuitions.clear();
    Receive(190, BodyWriter().userId("10001").i32(0).i32(6).i32(0).str());
    EXPECT_EQ(2u, game->m_mapSaveLoad[0].size());
    EXPECT_TRUE(parser->m_doneTuitions.empty());
    Receive(190, BodyWriter().userId("10001").i32(4).i32(70).i32(71).str());
    EXPECT_EQ(71u, game->m_mapSaveLoadPair[70]);
    Receive(190, BodyWriter().userId("20002").i32(0).i32(9).i32(0).str());
    EXPECT_EQ(2u, game->m_mapSaveLoad[0].size());
}

TEST_F(AccountRecordTest, AccountRequestsCarryTheirFields)
{
    session->SendCheckOnlineTime();
    session->SendAccountSaveLoadSave(3, 17);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(160, sent[0].code);
    EXPECT_EQ("", sent[0].body);
    EXPECT_EQ(163, sent[1].code);
    EXPECT_EQ(BodyWriter().i32(3).i32(17).str(), sent[1].body);
}

} // namespace accountrecord
