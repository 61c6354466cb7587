// The local account's record and the VIP record with the menus in place: the functions the
// unlock manager offers, the menu bar's floating keys, and the VIP reminder whose once-only mark
// lives in the device settings the menus keep.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/DayInterval.h"
#include "Game/game/Game.h"
#include "Game/game/TuitionParser.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuScreens.h"
#include "Game/menu/MenuServices.h"
#include "support/AccountRecordFixture.h"
#include "support/DropSingleton.h"
#include "support/MoneyChanges.h"
#include "support/PacketRecordWriter.h"
#include "support/TempDir.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace accountrecord {

using testkit::BodyWriter;

// Puts the menu screens under the account record fixture, and also clears the unlock manager that
// a test creates through newInstance.
class AccountRecordTest : public testkit::AccountRecordFixture {
protected:
    void SetUp() override
    {
        // The menu layer's screens, as the first screen manager registers them.
        RegisterMenuScreens();
        // The base set-up runs second, so the screens are already registered when it builds its
        // objects.
        AccountRecordFixture::SetUp();
    }
    void TearDown() override
    {
        // The unlock manager is a singleton and would carry its function configs into the next
        // test if it stayed.
        testkit::DropSingleton<UnlockFunctionMgr>();
        AccountRecordFixture::TearDown();
    }

    testkit::MoneyChanges moneyChanges;
};

// Prepares a state that differs from the record, sends one packet 102, then checks every place the
// values end up: the member, the game, the globals, the tuition parser and the unlock manager.
TEST_F(AccountRecordTest, TheLocalRecordFillsTheMemberAndTheGame)
{
    // An ASSERT, since self is dereferenced right below and a null would crash the run instead of
    // failing the test.
    ASSERT_NE(nullptr, self);
    TuitionParser* parser = TuitionParser::newInstance();
    UnlockFunctionMgr* unlocks = UnlockFunctionMgr::newInstance();
    game->m_accountDataUserId = "10001";
    // The record brings 20 keys, so starting from 50 makes a drop of 30, the amount the money
    // change list must show.
    self->m_keys = 50;
    self->m_hasAccountRecord = true;
    Record r;
    BodyWriter local;
    local.i32(8).i32(9).i32(10).i32(11);                                      // capacity rules
    local.i32(2).i32(16).i32(3).i32(5).i32(2).i32(6).i32(7).i32(4).i32(8).i32(9);  // mode 16: base 5, +2 without VIP, +4 with
    // Mode 17 claims 50 attempts against a base of 1 and a VIP extra of 1, so the attempts must be
    // cut to 2.
    local.i32(17).i32(50).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1);
    local.i32(1).raw(std::string(16, '\0'));
    r.tail = Optionals(20, 2) + AccountGroups() + local.str();
    // Taken before the packet goes in, so the arrival time the game stores cannot be earlier.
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
    // 5 + 4 = 9: the VIP extra takes the place of the extra of 2 without VIP and is not added on
    // top of it.
    EXPECT_EQ(9u, sixteen.limit);
    EXPECT_EQ(3u, sixteen.used);
    EXPECT_EQ(6u, sixteen.maxNormal);
    EXPECT_EQ(7u, sixteen.priceNormal);
    EXPECT_EQ(2u, game->m_mapChalngTimes[17].limit);
    EXPECT_EQ(2u, game->m_mapChalngTimes[17].used);
}

// Sends packet 118 four times to the same game and member, so each step starts from the texts and
// flags the previous one left.
TEST_F(AccountRecordTest, TheVipRecordFormatsItsTextsAndItsOneDayReminder)
{
    testkit::UiStrings strings(500, {{28, "%d days"}, {467, "%d days, %s off"}, {468, "no vip"}, {469, "ends"}});
    testkit::TempDir dir;
    Game::SetDocumentDirectory(dir.path());
    // The settings are held globally; letting them go after the directory changes keeps a reminder
    // mark from an earlier test out of this one.
    LGM::ReleaseLocalConfig();
    // Builds the body of packet 118. A negative level leaves out the six fields from 10 to the
    // expiry, so the values after them follow the level directly.
    auto vip = [](int32_t level, int32_t discount, int64_t expiry) {
        BodyWriter w;
        w.i32(level);
        if (level >= 0) w.i32(10).i32(20).i32(0).i32(0).i32(discount).i64(expiry);
        w.i32(0).i32(0).i32(0).i32(0).i32(0).i32(66).text("server says");
        return w.str();
    };
    // Read once, so all expiries and expected day counts share the same starting time.
    const long now = long(std::time(nullptr));
    Receive(118, vip(2, 85, now + 3 * 86400 + 3600));
    EXPECT_TRUE(g_bForceRefreshGoodList);
    EXPECT_EQ(2, self->m_vipLevel);
    EXPECT_EQ(66, game->m_vipValue);
    EXPECT_EQ(85, game->m_vipDiscountPercent) << "the price percent a VIP pays";
    // The extra hour may add to the three days depending on when the test runs, so the expected
    // count is worked out here and is never below 3.
    const int days = 3 + std::max(0, DayIntervalFrom(now, now + 3600));
    // The text shows the price percent in tenths: 85 becomes 8.5, while 80 further down becomes 8
    // with no decimal.
    EXPECT_EQ(std::to_string(days) + " days, 8.5 off", game->m_vipDesc);
    EXPECT_EQ(std::to_string(days) + " days", game->m_vipDaysLeftText);
    EXPECT_EQ("server says", game->m_vipTipText);
    EXPECT_TRUE(game->m_bShowVipTip);

    // A whole discount, and a last day once only.
    Receive(118, vip(2, 80, now + 86400));
    EXPECT_NE(std::string::npos, game->m_vipDesc.find(", 8 off"));
    // The closing text is expected only if the expiry counts as exactly one day away, so the
    // checks depend on the same day count.
    if (VipDaysLeft(now + 86400, now) == 1) {
        EXPECT_EQ("ends", game->m_vipTipText);
        EXPECT_FALSE(game->m_bShowVipTip);
    }
    // A discount past 99 gives no text rather than an unset one.
    Receive(118, vip(2, 150, now + 5 * 86400));
    // With an empty discount, the format "%d days, %s off" leaves two spaces after the comma.
    EXPECT_NE(std::string::npos, game->m_vipDesc.find(",  off"));

    // Level -1 means no VIP: the discount falls back to 0 and the text from the strings replaces
    // the one in the packet.
    Receive(118, vip(-1, 0, 0));
    EXPECT_EQ(0, game->m_vipDiscountPercent);
    EXPECT_EQ("no vip", game->m_vipTipText);
    EXPECT_FALSE(game->m_bShowVipTip);
    EXPECT_EQ(-1, game->m_vipConfirmed);
    // The settings and the directory path outlive the test, so both are reset before later tests
    // can pick up this temporary directory.
    LGM::ReleaseLocalConfig();
    Game::SetDocumentDirectory("");
}

} // namespace accountrecord
