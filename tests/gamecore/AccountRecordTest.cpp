// The account records of the game server: the record of the local account and of other room
// members, the keys' floating changes, the partial record behind the trophy, saved values and the
// honour lookups.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/DayInterval.h"
#include "Game/game/Game.h"
#include "Game/game/Honours.h"
#include "Game/game/TuitionParser.h"
#include "Game/ui/IAccountScreens.h"
#include "Game/ui/Screens.h"
#include "base/proto/ObjAttr.h"
#include "support/AccountRecordFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace accountrecord {

using testkit::BodyWriter;

// The floating money changes the session asks the screens for, as the menu bar would show them:
// "<sign><amount> <money> <delay>" ("+7 gold 10").
class MoneyChangeRecorder : public IAccountScreens {
public:
    void ShowMoneyChange(int kind, int delta, int delayMs) override
    {
        static const char* const kMoney[] = {"gold", "reefgem", "keys", "debris", "pearl"};
        const std::string money = kind >= 0 && kind < 5 ? kMoney[kind] : "?";
        m_shown.push_back((delta > 0 ? "+" : "-") + std::to_string(std::abs(delta)) + " " + money + " " +
                          std::to_string(delayMs));
    }
    // The changes asked for since the last take, oldest first.
    std::vector<std::string> Take() { return std::exchange(m_shown, {}); }

private:
    std::vector<std::string> m_shown;
};

class AccountRecordTest : public testkit::AccountRecordFixture {
protected:
    void SetUp() override
    {
        ui::RegisterScreens({.account = &moneyChanges});
        AccountRecordFixture::SetUp();
    }
    void TearDown() override
    {
        AccountRecordFixture::TearDown();
        ui::ResetScreens();
    }

    MoneyChangeRecorder moneyChanges;
};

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
