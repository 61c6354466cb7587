// The account's data after the login road: the local server sends the account record after the
// fish list, as it does after every login, and answers the account's requests (items, tasks,
// achievement locks, profile, VIP, stores, contests); all of it reaches the game on the client's
// own frames. The record's level opens the modes that ask for level 1. A purchase the service
// refuses (not enough pearls) in the home aquarium shows its notice in the overlay's message box.
// The second member of the game room gets its own record and items, which leave the local
// account's data alone.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "RoadToMap.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/GameMatch.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/StringManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using testkit::EndToEndRun;
using testkit::LineWith;
using testkit::RoadSeen;
using testkit::ScriptRoadToMap;

namespace accounte2e {

// Prototype id -> count of a list of item entries.
std::map<int, int> ItemCounts(const std::vector<GameRoomUserItem*>& items)
{
    std::map<int, int> counts;
    for (const GameRoomUserItem* entry : items)
        if (entry && entry->m_item)
            counts[entry->m_item->m_protoId] += entry->m_count;
    return counts;
}

// "id:completed:taken:progress" of every task of a group, in the group's order.
std::vector<std::string> TaskStates(Game& game, int group)
{
    std::vector<std::string> states;
    if (std::vector<AchievementRecord>* tasks = game.GetVecTask(group))
        for (AchievementRecord& t : *tasks)
            states.push_back(std::to_string(t.id) + ":" + std::to_string(t.CompletedWord()) + ":" +
                             std::to_string(t.RewardTakenWord()) + ":" + std::to_string(t.values[0]));
    return states;
}


} // namespace accounte2e

TEST(EndToEnd, AccountDataAfterLogin)
{
    EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario("account",
                                            "account.level = 14\n"
                                            "account.keys = 33\n"
                                            "account.vip = 2\n"
                                            "account.capacity = 9\n"
                                            "account.contests = 2\n"
                                            "account.mode_locks = 9:601:0,5:601:1\n"
                                            "account.buy_result = 0x6001\n"
                                            "match.other_in_room = 1\n",
                                            error))
        << error;
    const std::string discovery = run.DiscoveryUrl();

    constexpr uint64_t kLastFrame = 2000;
    constexpr uint64_t kSettleFrames = 15;
    RoadSeen seen;
    // The player stays in the aquarium until the purchase's notice was seen.
    seen.searched = true;
    uint64_t boughtFrame = 0, shownFrame = 0;
    std::string shownText;
    bool captured = false;
    testkit::RgbaImage notice;
    int level = -1, keys = -1, vip = -3, capacity = -1;
    size_t contests = 0;
    std::string contestText, vipDesc, storeName;
    int levelLocked = -1, modes = 0;
    bool lockedByAchievement = false, openedByAchievement = true, tab3HasGoods = false;
    std::map<int, int> items, otherItems;
    std::vector<std::string> normalTasks, fourthTasks, dailyTasks, challenges;
    int storeItem = 0, storeAmount = 0, profileMatches = 0, otherLevel = -1;
    bool asked = false;
    ScriptRoadToMap(run, discovery, kLastFrame, &seen, [&](EndToEndRun::Frame& frame, CGameSession& session, Game& game) {
        // The shop's screens are not built: the script asks for what they would show, and buys.
        const GameRoomUser* self = game.GetCurUser();
        if (!asked && seen.fishFrame) {
            asked = true;
            session.SendGetSpecificStore(1102);
            session.SendGetStoreGoods(3, 0, 3, 0);
        }
        if (!boughtFrame && seen.fishFrame && self && frame.number > seen.fishFrame + 30) {
            session.SendBuyAccountItem(self->m_userId, 1101, 0, 100, 0);
            boughtFrame = frame.number;
        }
        DlgMsgBox* box = testkit::OverlayDlg<DlgMsgBox>(CGM::DLG_MSGBOX);
        if (boughtFrame && !shownFrame && box && box->IsShow() && !box->GetQueue().empty()) {
            shownFrame = frame.number;
            shownText = box->GetQueue().back().text;
        }
        if (shownFrame && !captured && frame.number == shownFrame + kSettleFrames) {
            captured = frame.read(notice);
            seen.searched = false;
        }
        if (self) {
            level = self->m_level;
            keys = self->m_keys;
        }
        // The scenario's modes all ask for level 1.
        modes = int(game.GetGameModeInfo().size());
        levelLocked = 0;
        for (int i = 0; i < modes; ++i)
            levelLocked += IsLevelLocked(i) ? 1 : 0;
        lockedByAchievement = IsAchieveLocked(9);
        openedByAchievement = !IsAchieveLocked(5);
        vip = game.m_vipConfirmed;
        vipDesc = game.m_vipDesc;
        capacity = game.m_aquariumCapacity;
        items = accounte2e::ItemCounts(game.m_bagItems);
        normalTasks = accounte2e::TaskStates(game, 3);
        fourthTasks = accounte2e::TaskStates(game, 4);
        dailyTasks = accounte2e::TaskStates(game, 2);
        challenges = accounte2e::TaskStates(game, 101);
        profileMatches = session.m_accountProfile.values[0];
        tab3HasGoods = game.m_bShopTab3HasGoods != 0;
        if (const Store* store = session.GetStoreInMap(1102)) {
            storeItem = store->goodsId[0];
            storeAmount = store->goodsAmount[0];
            CDbStringMgr<String_Store>::GetUtf8String(store->nameId, storeName, MULTILANG(CStringManager::m_nLanguage),
                                                      false);
        }
        if (const GameRoomUser* other = session.m_gameRoom.GetGameRoomUser(_UserId("10002"))) {
            otherLevel = other->m_level;
            otherItems = accounte2e::ItemCounts(other->m_items);
        }
        contests = g_vecGameMatch.size();
        if (!g_vecGameMatch.empty())
            for (const std::string& text : g_vecGameMatch[0].first.texts)
                if (!text.empty())
                    contestText = text;
    });
    run.StopWhen([&] { return seen.inMapFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    const std::vector<std::string> lines = run.ServerLines();
    std::string log;
    for (const std::string& line : lines)
        log += line + "\n";

    ASSERT_NE(seen.inMapFrame, 0u) << "the client never entered the map; the server's log:\n" << log;
    // The local account, read in the map: the second member's record and items came after it
    // and left it as it was.
    EXPECT_EQ(level, 14);
    EXPECT_EQ(keys, 33);
    EXPECT_EQ(capacity, 9);
    EXPECT_EQ(items, (std::map<int, int>{{316, 2}, {462, 1}}));
    EXPECT_EQ(otherLevel, 7);
    EXPECT_EQ(otherItems, (std::map<int, int>{{316, 5}}));
    EXPECT_NE(LineWith(lines, {"-> 0x0057"}), "") << log;

    EXPECT_GT(modes, 0) << "the account's modes never arrived";
    EXPECT_EQ(levelLocked, 0);
    EXPECT_TRUE(lockedByAchievement);
    EXPECT_TRUE(openedByAchievement);
    EXPECT_EQ(vip, 2);
    EXPECT_EQ(vipDesc, "VIP for 3 more days: everything at 8.5 tenths of its price.");
    // Tasks as "id:completed:taken:progress": the table's rows with the server's state (the
    // newcomer chain and the online-time tasks done and claimed).
    EXPECT_EQ(normalTasks, (std::vector<std::string>{"301:1:0:0", "302:0:0:1", "609:1:1:0", "954:1:1:0", "3001:1:1:0", "3002:1:1:0", "3003:1:1:0", "3005:1:1:0", "3006:1:1:0", "3007:1:1:0", "3008:1:1:0", "3101:1:1:0", "3102:1:1:0", "3103:1:1:0"}));
    EXPECT_EQ(fourthTasks, (std::vector<std::string>{"401:1:1:0"}));
    EXPECT_EQ(dailyTasks, (std::vector<std::string>{"201:1:1:0", "202:0:0:0"}));
    EXPECT_EQ(challenges, (std::vector<std::string>{"501:0:0:0"}));
    EXPECT_EQ(profileMatches, 12);
    EXPECT_TRUE(tab3HasGoods);
    EXPECT_EQ(storeItem, 462);
    EXPECT_EQ(storeAmount, 3);
    EXPECT_EQ(storeName, "Energy shells");
    EXPECT_EQ(contests, 2u);
    EXPECT_EQ(contestText, "contest 1");
    EXPECT_NE(LineWith(lines, {"-> 0x0066"}), "") << log;
    EXPECT_NE(LineWith(lines, {"0x00A1 GET_MATCH_INFO", "language="}), "") << log;

    EXPECT_NE(LineWith(lines, {"BUY_ACCOUNT_ITEM", "store=1101"}), "") << log;
    ASSERT_NE(shownFrame, 0u) << "the refused purchase showed no notice";
    EXPECT_EQ(shownText, "You do not have enough pearls.");
    ASSERT_TRUE(captured);
    // The message box's middle, where the text is (the aquarium's fish swim around it).
    const std::string mismatch = testkit::matchReference(testkit::cropImage(notice, 100, 90, 280, 140),
                                                         testkit::ReferencePath("purchase_notice.png"),
                                                         "purchase_notice", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
