// Power, challenge times and the currency check: what passes, the offers shown when not, and the
// purchases sent on confirmation.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuWGM.h"
#include "Game/strings/StringManager.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"

#include "support/SentPackets.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>

namespace {

using Sent = testkit::SentPacket;

// Builds the globals that the power and money checks work through: a game with a level 10 user, a
// session whose packets are kept in `sent`, and a message box whose queue shows what the player
// would be told. Tests set power, goods or currency, run a check, and then look at the queue and
// the packet codes.
class GamePowerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
        session->m_client.GetCurUser().m_userId = "10001";
        user = new GameRoomUser();
        user->m_level = 10;
        game->SetCurUser(user);
        cgm = CGM::newInstance();
        box = new DlgMsgBox(cgm, "msgbox");
        // The CGM owns the box from here on: replacing the dialog deletes it, so TearDown has no
        // delete for it.
        cgm->SetDlg(CGM::DLG_MSGBOX, box);
    }
    void TearDown() override
    {
        // The global is cleared before the delete, so code run by the destructor cannot reach a
        // half-destroyed instance through it. The session below is handled the same way.
        if (CGM* c = CGM::s_instance.get()) {
            CGM::s_instance = nullptr;
            delete c;
        }
        if (CGameSession* s = CGameSession::s_instance.get()) {
            CGameSession::s_instance = nullptr;
            delete s;
        }
        delete game;
        g_bObserverMode = false;
        // One test moves the id to 1074; the others rely on 1073.
        g_power_store_id = 1073;
    }
    // The power goods: 5 power for `price` at `discount` percent, for users of `level`.
    void AddPowerStore(int price, uint32_t discount, uint32_t level, bool premium)
    {
        Store store;
        // Filed under the id in force now. If g_power_store_id changes later, these goods are no
        // longer found.
        store.id = uint32_t(g_power_store_id);
        store.goodsAmount[0] = 5;
        store.pricePercent = discount;
        store.level = level;
        // The tests see this value again in another numbering: 1 becomes m_powerMoneyType 3, and 0
        // becomes 2.
        store.moneyType1 = premium ? 1 : 0;
        store.price1 = uint32_t(price);
        session->AddNewStoreInMap(g_power_store_id, store);
    }
    std::vector<uint16_t> Codes() const
    {
        std::vector<uint16_t> codes;
        for (const Sent& s : sent)
            codes.push_back(s.code);
        return codes;
    }
    // Answers the newest message by running its callback directly, so that message must have one.
    // The helper does not take the message off the queue, which is why tests call Clear before
    // looking for a new one.
    void Confirm()
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_FALSE(box->GetQueue().empty());
        int button = 10;
        box->GetQueue().back().callback->Execute(&button);
    }

    // A text reads as "ui" and its number, which lets tests name the message shown. 2040 has real
    // placeholders because the challenge offer fills in its price there.
    testkit::UiStrings strings{2100, {{2040, "%s costs %s"}}};
    Game* game = nullptr;
    CGameSession* session = nullptr;
    GameRoomUser* user = nullptr;
    CGM* cgm = nullptr;
    DlgMsgBox* box = nullptr;
    // The session writes here until TearDown deletes it, while this member still exists.
    std::vector<Sent> sent;
};

TEST_F(GamePowerTest, ModePowerPassesWhileChecksAreOffOrTheModeIsFree)
{
    _st_user_power& p = game->m_userPower;
    p.costsPower = 1;
    // Each cost is an on flag and an amount. Mode 6 is free although its amount is 10, and mode 5,
    // without an entry, is free too.
    p.modeCosts[4] = {1, 10};
    p.modeCosts[6] = {0, 10};
    EXPECT_TRUE(game->CheckHasEnoughPower(4, true, nullptr)); // checks off
    p.checkEnabled = 1;
    EXPECT_TRUE(game->CheckHasEnoughPower(6, true, nullptr));
    EXPECT_TRUE(game->CheckHasEnoughPower(5, true, nullptr));
    EXPECT_FALSE(game->CheckHasEnoughPower(4, false, nullptr));
    EXPECT_EQ(4, p.lastMode);
    EXPECT_TRUE(sent.empty()); // no offer asked for
    // Exactly the cost is enough.
    p.curPower = 10;
    EXPECT_TRUE(game->CheckHasEnoughPower(4, true, nullptr));
    // An observer passes even with no power at all.
    g_bObserverMode = true;
    p.curPower = 0;
    EXPECT_TRUE(game->CheckHasEnoughPower(4, true, nullptr));
}

TEST_F(GamePowerTest, LevelPowerComesFromTheLevelCostsWithoutAnOffer)
{
    GameLevelMgr levels;
    game->m_pGameLevelMgr = &levels;
    GameLevelRecord level;
    level.Col(GameLevelRecord::COL_STORY_TYPE) = 2;
    level.Col(GameLevelRecord::COL_SEQUENCE) = 7;
    // checkEnabled stays unset here: a level's cost is checked without it.
    game->m_userPower.curPower = 4;
    EXPECT_FALSE(game->CheckHasEnoughPower(0, true, &level)); // a level without costs cannot be played
    // The key is story type * 1000 + sequence: 2 * 1000 + 7 = 2007.
    levels.GetLevelPowerCosts()[2007] = {1, 5};
    EXPECT_FALSE(game->CheckHasEnoughPower(0, true, &level));
    levels.GetLevelPowerCosts()[2007] = {1, 4};
    EXPECT_TRUE(game->CheckHasEnoughPower(0, true, &level));
    levels.GetLevelPowerCosts()[2007] = {0, 99};
    EXPECT_TRUE(game->CheckHasEnoughPower(0, true, &level));
    // The second argument asked for an offer each time, but the level check neither shows nor
    // requests one.
    EXPECT_TRUE(box->GetQueue().empty());
    EXPECT_TRUE(sent.empty());
    // `levels` ends with this test, before TearDown deletes the game, which must not be left
    // pointing at it.
    game->m_pGameLevelMgr = nullptr;
}

TEST_F(GamePowerTest, PricesWithDiscountAndLevelSurcharge)
{
    // The price is price * percent / 100 + 0.4, cut to a whole number and at least 1. Here 0.5 +
    // 0.4 = 0.9 is cut to 0 and raised to 1.
    EXPECT_EQ(1, GetPrice(1, 50));
    EXPECT_EQ(1, GetPrice(0, 100));
    EXPECT_EQ(50, GetPrice(100, 50));
    EXPECT_EQ(2, GetPrice(8, 20)); // 1.6 + 0.4
    EXPECT_EQ(16, GetPrice(33, 50)); // 16.5 + 0.4
    // Each level below adds 16 points up to 5 levels, 12 up to 10, 10 up to 20 and 5 after that.
    // Seven levels give 100 + 5 * 16 + 2 * 12 = 204.
    const struct {
        uint32_t below;
        int percent;
    } rows[] = {{0, 100}, {1, 116}, {3, 148}, {5, 180}, {6, 192}, {7, 204}, {10, 240}, {11, 250}, {20, 340},
                {21, 345}, {25, 365}};
    for (const auto& r : rows)
        EXPECT_EQ(r.percent, LevelSurchargePercent(r.below)) << r.below;
}

TEST_F(GamePowerTest, ThePowerOfferIsFetchedOnceThenShownAndBought)
{
    game->m_userPower.costsPower = game->m_userPower.checkEnabled = 1;
    game->m_userPower.modeCosts[4] = {1, 10};
    EXPECT_FALSE(game->CheckHasEnoughPower(4, true, nullptr));
    // The goods are still unknown, but the request is already out, so a second refusal sends
    // nothing more.
    EXPECT_FALSE(game->CheckHasEnoughPower(4, true, nullptr));
    EXPECT_EQ((std::vector<uint16_t>{127}), Codes()); // asked for once
    EXPECT_TRUE(box->GetQueue().empty());

    // At or above the goods' level the discount applies: 100 at 50 percent is 50. Below it the
    // surcharge is taken on the full price instead, so level 7 against 10 pays 148, not 74. A
    // privileged user pays 50 even seven levels below.
    const struct {
        int userLevel;
        uint32_t goodsLevel;
        bool privileged;
        int price;
    } rows[] = {{10, 10, false, 50}, {7, 10, false, 148}, {3, 10, false, 204}, {5, 30, false, 365}, {3, 10, true, 50}};
    for (const auto& r : rows) {
        AddPowerStore(100, 50, r.goodsLevel, true);
        user->m_level = r.userLevel;
        // Index 5 is the privilege that spares the user the level surcharge.
        game->m_auraOwned[5] = r.privileged;
        game->TipPowerShortage();
        EXPECT_EQ(r.price, game->m_powerPrice) << r.userLevel;
    }
    EXPECT_EQ(3, game->m_powerMoneyType);
    ASSERT_FALSE(box->GetQueue().empty());
    EXPECT_EQ("ui876ui875", box->GetQueue().back().text); // the shortage line, then the offer
    // Confirmed with too little premium currency: the recharge offer instead of the purchase.
    sent.clear();
    Confirm();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ("ui233", box->GetQueue().back().text);
    // Exactly the price left by the last row, which is enough to buy.
    session->m_client.GetCurUser().m_currency1 = 50;
    box->Clear();
    // Called directly, this queues the offer alone, without the shortage line in front.
    game->GetPowerGoods(false);
    EXPECT_EQ("ui875", box->GetQueue().back().text);
    Confirm();
    // The goods are known by now, so the purchase is the only packet and no new 127 goes out.
    EXPECT_EQ((std::vector<uint16_t>{88}), Codes());
}

TEST_F(GamePowerTest, TheServersStoreRecordIsKeptByItsId)
{
    // Store 1073: 5 power, name text 9, discount 50, level 10, premium price 100.
    const std::string record = testkit::BodyWriter().i32(1).u32(1073).u32(1).i32(9).i32(0).i32(17).i32(5).u32(0)
                                   .text("Power").u32(0).u32(1).u32(50).u32(10).i32(1).u32(100).u32(0).str();
    // Feeds a body through HandlePacket, so the parsing of the record is tested along with the
    // storing.
    const auto receive = [&](const std::string& body) {
        CNetPacket<256> p(128);
        p.Append(body.data(), body.size());
        session->HandlePacket(&p);
    };
    // The number in front of the record is the id it is kept under.
    receive(testkit::BodyWriter().i32(1073).str() + record);
    ASSERT_NE(nullptr, session->GetStoreInMap(1073));
    game->GetPowerGoods(false);
    EXPECT_EQ(50, game->m_powerPrice);
    EXPECT_EQ(3, game->m_powerMoneyType);
    user->m_level = 7;
    // The level read from the record works as in the offer test: three levels below 10 makes 148
    // of the price 100.
    game->GetPowerGoods(false);
    EXPECT_EQ(148, game->m_powerPrice);
    // A record announcing more goods than a store holds keeps the ten it holds; id 0 is not kept.
    receive(testkit::BodyWriter().i32(1074).i32(1).u32(1074).u32(11).str());
    receive(testkit::BodyWriter().i32(0).str() + record);
    ASSERT_NE(nullptr, session->GetStoreInMap(1074));
    // The body ends right after the announced count of 11, with no goods behind it, and the store
    // is kept all the same.
    EXPECT_EQ(10u, session->GetStoreInMap(1074)->goodsCount);
    EXPECT_EQ(nullptr, session->GetStoreInMap(0));
}

TEST_F(GamePowerTest, AStoreWithAnotherIdIsAskedForAgain)
{
    AddPowerStore(10, 100, 0, false);
    game->GetPowerGoods(false);
    EXPECT_EQ(2, game->m_powerMoneyType);
    g_power_store_id = 1074;
    // The stored goods carry id 1073, so this call has to ask for 1074. The next one finds the
    // request already made, and a single 127 is sent.
    game->GetPowerGoods(false);
    game->GetPowerGoods(false);
    EXPECT_EQ((std::vector<uint16_t>{127}), Codes());
    EXPECT_EQ(0, game->m_powerStoreId);
}

TEST_F(GamePowerTest, MoneyChecksByType)
{
    session->m_client.GetCurUser().m_currency2 = 30; // gold
    session->m_client.GetCurUser().m_currency1 = 5;  // premium
    user->m_keys = 2;
    // Types 0, 1 and 2 are gold, premium currency and keys. Owning exactly the amount is enough,
    // `offer` selects a different text for the shortage, and types outside these three pass
    // whatever the amount.
    const struct {
        int type, amount;
        bool offer, enough;
        const char* text;
    } rows[] = {{0, 30, false, true, nullptr},    {0, 31, false, false, "ui234"}, {0, 31, true, false, "ui1332"},
                {2, 3, false, false, "ui235"},    {2, 3, true, false, "ui1333"},  {1, 6, false, false, "ui293"},
                {1, 6, true, false, "ui233"},     {5, 1000, false, true, nullptr}, {-1, 1, false, true, nullptr}};
    for (const auto& r : rows) {
        // Emptied for each row, so the message found below belongs to that row.
        box->Clear();
        EXPECT_EQ(r.enough, IsMoneyEnough(r.type, r.amount, r.offer, nullptr, nullptr)) << r.type << " " << r.amount;
        if (r.text) {
            ASSERT_FALSE(box->GetQueue().empty());
            EXPECT_EQ(r.text, box->GetQueue().back().text) << r.type;
        } else {
            EXPECT_TRUE(box->GetQueue().empty()) << r.type;
        }
    }
    // Keys are held by this user, so without one even a single key is too much to ask.
    game->SetCurUser(nullptr);
    EXPECT_FALSE(IsMoneyEnough(2, 1, false, nullptr, nullptr));
    // Without the message box a shortage is still false, and the callback is not leaked.
    cgm->SetDlg(CGM::DLG_MSGBOX, nullptr); // deletes the box
    // The member would otherwise point at the deleted box.
    box = nullptr;
    EXPECT_FALSE(IsMoneyEnough(1, 6, true, nullptr, new CallbackFuncGlobal()));
}

TEST_F(GamePowerTest, ChallengeTimesAndTheirPurchase)
{
    _st_game_mode_data mode;
    mode.modeId = 12;
    game->SetGameModeList({mode});
    game->m_mapChalngTimes[12] = {3, 3, 5, 3, 10, 4};
    GameLevelRecord level;
    // Mode 12 passes with a level and fails without one. Mode 13 has no entry in the map yet and
    // passes.
    EXPECT_TRUE(game->CheckHasChalngTimes(12, &level));
    EXPECT_FALSE(game->CheckHasChalngTimes(12, nullptr));
    EXPECT_TRUE(game->CheckHasChalngTimes(13, nullptr));
    // Without a return dialog the purchase is never offered.
    game->TipChalngTimesNotEnough(12, nullptr);
    ASSERT_EQ(1u, box->GetQueue().size());
    // A message without a callback is a plain tip with nothing to confirm.
    EXPECT_EQ(nullptr, box->GetQueue().back().callback);
    // A VIP user whose maximum equals the limit gets the tip without purchase.
    user->m_vipLevel = 1;
    game->TipChalngTimesNotEnough(12, box);
    EXPECT_EQ(nullptr, box->GetQueue().back().callback);
    user->m_vipLevel = -1;
    game->m_auraOwned[5] = true;
    game->TipChalngTimesNotEnough(12, box);
    // The last number of the mode's entry is the price.
    EXPECT_EQ(4u, game->m_chalngPrice);
    ASSERT_NE(nullptr, box->GetQueue().back().callback);
    // The price is shown as an amount of the premium currency, with its picture.
    const std::string offer = box->GetQueue().back().text;
    EXPECT_NE(std::string::npos, offer.find(" costs 4"));
    EXPECT_NE(std::string::npos, offer.find("reefgem.png"));
    // Exactly the price, so Confirm sends the purchase instead of a recharge offer.
    session->m_client.GetCurUser().m_currency1 = 4;
    Confirm();
    ASSERT_EQ((std::vector<uint16_t>{243}), Codes());
    // The body is the mode id 12 as four little-endian bytes. The explicit length keeps the zero
    // bytes, at which a plain literal would end.
    EXPECT_EQ(std::string("\x0C\x00\x00\x00", 4), sent[0].body);
    // A mode missing from the mode list shows no tip.
    box->Clear();
    game->m_mapChalngTimes[13] = {1, 1, 2, 2, 1, 1};
    game->TipChalngTimesNotEnough(13, box);
    EXPECT_TRUE(box->GetQueue().empty());
}

} // namespace

namespace {

// Works on the shared database tables, which are reset before and after each test so that rows
// neither come in from other tests nor stay behind. The language is a global too and is put back
// to its former value.
class MoneyTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLanguage = CStringManager::m_nLanguage;
        CStringManager::m_nLanguage = 0;
        ResetTables();
    }
    void TearDown() override
    {
        ResetTables();
        CStringManager::m_nLanguage = savedLanguage;
    }
    static void ResetTables()
    {
        DatabaseMgr::GetTable<Store>(false, true);
        DatabaseMgr::GetTable<String_Store>(false, true);
        DatabaseMgr::GetTable<Achievement>(false, true);
    }
    // Reward slots as (type, sub-type, amount).
    static void AddAchievement(int id, std::initializer_list<std::array<uint32_t, 3>> slots)
    {
        Achievement row;
        row.id = uint32_t(id);
        int i = 0;
        for (const auto& slot : slots) {
            // The array holds three types, then three sub-types, then three amounts: slot 0 uses
            // places 0, 3 and 6. There is room for three slots; the type of a fourth would
            // overwrite the first sub-type.
            row.c50_59[i] = slot[0];
            row.c50_59[3 + i] = slot[1];
            row.c50_59[6 + i] = slot[2];
            ++i;
        }
        DatabaseMgr::GetTable<Achievement>(false)->AddEntry(&row);
    }
    int savedLanguage = 0;
};

TEST_F(MoneyTextTest, AmountsCarryTheirMarkAndOtherTypesNameAStoreEntry)
{
    // Type 42 takes two lookups: store row 42 gives name id 900, and that row of String_Store
    // gives the text.
    Store store;
    store.id = 42;
    store.nameId = 900;
    DatabaseMgr::GetTable<Store>(false)->AddEntry(&store);
    String_Store name;
    name.id = 900;
    name.text = "Golden shell";
    DatabaseMgr::GetTable<String_Store>(false)->AddEntry(&name);

    const std::string open(1, '\x12'), close(1, '\x13');
    // Types 1 to 6 show the amount with its mark. Other types are taken as store ids and ignore
    // the amount; without such a row the text is empty.
    const struct {
        int type, amount;
        std::string text;
    } rows[] = {
        {1, 50, "50" + open + "img src='texture/2d/symbol/EXP.png'/" + close},
        {2, 1234567, "1,234,567" + open + "img src='texture/2d/symbol/gold.png'/" + close},
        {3, 1000, "1,000" + open + "img src='texture/2d/symbol/reefgem.png' width='133'/" + close},
        {4, 7, "7" + open + "img src='texture/2d/symbol/keys.png'/" + close},
        {5, 1234, "1,234\xE7\x82\xB9"},
        {6, -3, "-3" + open + "img src='texture/2d/symbol/medal.png'/" + close},
        {42, 50, "Golden shell"},
        {0, 50, ""},
        {43, 50, ""},
        {-1, 50, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.text, GetMoneyTextOrAvatarName(r.type, r.amount).c_str()) << r.type << " " << r.amount;
    // Digits are grouped for the first language only.
    CStringManager::m_nLanguage = 8;
    EXPECT_EQ("1234\xE7\x82\xB9", std::string(GetMoneyTextOrAvatarName(5, 1234).c_str()));
}

TEST_F(MoneyTextTest, AnAchievementsRewardIsReadFromItsSlots)
{
    // Slot type 1 is an avatar with its id as sub-type; slot type 2 is money with the money type
    // as sub-type.
    AddAchievement(1, {{2, 2, 100}, {1, 45, 1}});
    AddAchievement(2, {{1, 45, 1}, {2, 3, 100}});
    // The slot with 30 settles both answers, so the 99 after it is not used.
    AddAchievement(3, {{2, 3, 0}, {2, 4, 30}, {2, 2, 99}});
    // Money of sub-type 5 does not count as a reward here, so its amount of 10 is not returned.
    AddAchievement(4, {{2, 5, 10}, {3, 1, 10}});
    const struct {
        int id, amount, type;
    } rows[] = {
        // A money slot found first ends the scan of the amount; a later avatar slot still names the type.
        {1, 100, 45},
        // An avatar's amount first, then a money slot that changes nothing once the amount is set.
        {2, 1, 3},
        // A money slot without an amount is passed over.
        {3, 30, 4},
        // Slots of other kinds: nothing, and gold.
        {4, 0, 2},
        // No such achievement: a row of zeros.
        {99, 0, 2},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.amount, GetAchieveRewardNum(r.id)) << r.id;
        EXPECT_EQ(r.type, GetAchieveRewardTypeOrAvatarId(r.id)) << r.id;
    }
}

} // namespace
