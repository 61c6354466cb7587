// The account's progress and items after the login road, against the local server: the client's
// own requests for a mode's special achievements and the story levels' achievements fill the
// game's lists; in the home aquarium the player buys a mode's passport (its newcomer quest is
// completed), challenge attempts and aquarium room (its notice shows in the overlay's message
// box), deletes, uses, equips and gives items, asks for the guild's activity and a product skill,
// and takes a task's reward; it asks for the lottery and its free draws, whose reminders go to
// the device's notification store for 20:00, and picks a chest's prize. In the match the fish finishes a task and unlocks an achievement, the level ends with
// both players' rewards, and the chosen special item comes back from the server.
#include "EndToEndRun.h"
#include "ReminderNoon.h"
#include "ScreenLookups.h"
#include "RoadToMap.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/LocalReminders.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/platform/linux/LocalNotifications.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <vector>

using testkit::EndToEndRun;
using testkit::LineWith;
using testkit::RoadSeen;
using testkit::ScriptRoadToMap;

namespace progresse2e {

// The kit's newcomer chain and online-time tasks, done and claimed in the default scenario.
const std::string kClaimedChain =
    "609:1:1,954:1:1,3001:1:1,3002:1:1,3003:1:1,3005:1:1,3006:1:1,3007:1:1,3008:1:1,3101:1:1,3102:1:1,3103:1:1";

// "id:completed:taken" of each record.
std::string States(const std::vector<AchievementRecord>& records)
{
    std::string out;
    for (const AchievementRecord& r : records)
        out += (out.empty() ? "" : ",") + std::to_string(r.id) + ":" + std::to_string(r.status[0]) + ":" +
               std::to_string(r.status[2]);
    return out;
}

std::map<int, int> BagCounts(const std::vector<GameRoomUserItem*>& items)
{
    std::map<int, int> counts;
    for (const GameRoomUserItem* entry : items)
        if (entry && entry->m_item)
            counts[entry->m_item->m_protoId] += entry->m_count;
    return counts;
}


// What the run saw of the account, read on the client's frames.
struct ProgressSeen {
    std::string modeAchievements, levelAchievements, normalTasks, heroAchievements;
    int levelStars = -1, levelNextAllowed = -1;
    uint32_t challengeLimit = 0, challengeUsed = 0;
    int capacity = -1;
    std::map<int, int> bag;
    std::map<int, int> guildActivity;
    std::string tip, boxText;
    std::vector<unsigned> unlocked;
    // Each banner the overlay played, as "heading: name".
    std::vector<std::string> banners;
    std::vector<std::vector<uint32_t>> lotteryPrizes;
    std::map<int, std::string> freeDraws; // "used:free now" by type
    std::vector<std::string> reminders;
    uint32_t pick[2] = {};
    std::vector<std::string> rewards;
    int selected = 0;
};

void ReadProgress(Game& game, CGameSession& session, ProgressSeen& seen)
{
    const int pve = game.GetStPveAchieveIdx(16);
    if (pve >= 0)
        seen.modeAchievements = States(game.m_pveTargets[pve].achievements);
    std::string levels;
    for (const AchievementRecord* a : game.m_vecGameLevelAch)
        levels += (levels.empty() ? "" : ",") + (a ? std::to_string(a->id) + ":" + std::to_string(a->status[0]) : "none");
    seen.levelAchievements = levels;
    if (GameLevelMgr* mgr = game.GetGameLevelMgr(); mgr && !mgr->GetVecGameLevel(1).empty()) {
        GameLevelRecord* first = mgr->GetVecGameLevel(1)[0];
        seen.levelStars = first->value1;
        seen.levelNextAllowed = first->Col(GameLevelRecord::COL_NEXT_ALLOWED);
    }
    if (std::vector<AchievementRecord>* tasks = game.GetVecTask(3))
        seen.normalTasks = States(*tasks);
    if (auto it = game.m_mapChalngTimes.find(16); it != game.m_mapChalngTimes.end()) {
        seen.challengeLimit = it->second.limit;
        seen.challengeUsed = it->second.used;
    }
    seen.capacity = game.m_aquariumCapacity;
    seen.lotteryPrizes.clear();
    for (const std::vector<storeWithSpecial>& prizes : game.m_lottoAskInfo.stores) {
        seen.lotteryPrizes.emplace_back();
        for (const storeWithSpecial& prize : prizes)
            seen.lotteryPrizes.back().push_back(prize.store.id);
    }
    seen.freeDraws.clear();
    for (const auto& [type, data] : game.m_mapFreeLotto)
        seen.freeDraws[type] = std::to_string(data.usedCount) + ":" + std::to_string(int(data.freeNow));
    seen.reminders.clear();
    for (const platform::LocalNotification& n : platform::LocalNotificationCenter::Instance().Scheduled())
        seen.reminders.push_back(n.alertBody);
    seen.pick[0] = game.m_waitLotto[0];
    seen.pick[1] = game.m_waitLotto[1];
    seen.bag = BagCounts(game.m_bagItems);
    seen.guildActivity = game.m_guildUpgradeActivity;
    if (auto* tip = testkit::OverlayDlg<DlgTopTipMsg>(CGM::DLG_TOP_TIP); tip && !tip->GetMsgs().empty())
        seen.tip = tip->GetMsgs().front().text;
    if (auto* popup = testkit::OverlayDlg<DlgUnlockAchievement>(CGM::DLG_UNLOCK_ACHIEVEMENT)) {
        // The queue drains as the banners play: what it held is gathered frame by frame.
        for (const DlgUnlockAchievement::_AchievementItem& entry : popup->GetQueue()) {
            if (std::find(seen.unlocked.begin(), seen.unlocked.end(), entry.id) == seen.unlocked.end())
                seen.unlocked.push_back(entry.id);
            for (const Store& s : entry.rewards) {
                const std::string reward = std::to_string(s.id) + ":" + std::to_string(s.goodsId[0]);
                if (std::find(seen.rewards.begin(), seen.rewards.end(), reward) == seen.rewards.end())
                    seen.rewards.push_back(reward);
            }
        }
        fplayer::character* banner = RoradeVO::Find("animachievement.animachievement", popup->GetDlgCharacter());
        const auto text = [banner](const char* name) {
            const char* t = banner ? RoradeVO::GetText(RoradeVO::Find(name, banner)) : nullptr;
            return std::string(t ? t : "");
        };
        if (popup->IsShowingEntry() && banner && banner->m_visible) {
            const std::string shown = text("txtgameachunlock") + ": " + text("txtgameachname");
            if (std::find(seen.banners.begin(), seen.banners.end(), shown) == seen.banners.end())
                seen.banners.push_back(shown);
        }
    }
    if (Hero* hero = session.GetHero())
        seen.heroAchievements = States(hero->m_achievements);
    if (const GameRoomUser* self = game.GetCurUser())
        if (const GameRoomUser* member = session.m_gameRoom.GetGameRoomUser(self->m_userId))
            seen.selected = member->m_selectedSpecialItem;
}


} // namespace progresse2e

TEST(EndToEnd, AccountProgressAndItemRequests)
{
    SetReminderClockForTesting(&testkit::NoonToday);
    EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario("progress",
                                            "account.capacity = 9\n"
                                            "account.mode_achievements = 16:801:1:1,16:802:0:2\n"
                                            "account.level_achievements = 1:701:1:0:3:1,1:702:0:0:0:0\n"
                                            "account.challenge_total = 6\n"
                                            "account.challenge_left = 4\n"
                                            "account.guild_activity = 1:40,2:75\n"
                                            "match.other_in_room = 1\n"
                                            "match.achievement_after = 44\n"
                                            "match.achievements = 302:0,191:1102\n"
                                            "match.level_end_after = 44\n",
                                            error))
        << error;
    const std::string discovery = run.DiscoveryUrl();

    constexpr uint64_t kLastFrame = 2000;
    constexpr uint64_t kSettleFrames = 15;
    RoadSeen seen;
    seen.searched = true; // the player stays in the aquarium until the capacity's notice was seen
    progresse2e::ProgressSeen progress, beforeMap;
    uint64_t askedFrame = 0, noticeFrame = 0, selectFrame = 0;
    bool captured = false;
    testkit::RgbaImage notice;
    std::vector<Game::_st_boss_result> bossResults;
    ScriptRoadToMap(run, discovery, kLastFrame, &seen, [&](EndToEndRun::Frame& frame, CGameSession& session, Game& game) {
        const GameRoomUser* self = game.GetCurUser();
        // The screens that send these are not built: the script asks as they would.
        if (!askedFrame && seen.fishFrame && self && frame.number > seen.fishFrame + 30) {
            askedFrame = frame.number;
            session.SendBuyGameModePassport(33);
            session.SendBuyGameModeChallengeTimes(16);
            session.SendAccountDeleteItem(462);
            session.SendUseAccountItems(self->m_userId, 316);
            session.SendEquipAccountItems(self->m_userId, 0, 0x400000013CULL, 1, true);
            session.SendGetGuildUpgradeActivity();
            session.SendAccountSendItem(0, 316, _UserId("10002"), 1, 0, 0, 0, "for you", "", 0, 1, false);
            session.SendUseProductSkill(3);
            session.SendGetNormalQuestReward(301);
            session.SendAskLottoInfo();
            session.SendGetFreeLottoInfo();
            session.SendPickLottoItem();
            session.SendAddAccountAquariumCap(self->m_userId, 1, 10, 2);
        }
        auto* box = testkit::OverlayDlg<DlgMsgBox>(CGM::DLG_MSGBOX);
        if (askedFrame && !noticeFrame && box && box->IsShow() && !box->GetQueue().empty()) {
            noticeFrame = frame.number;
            progress.boxText = box->GetQueue().back().text;
        }
        if (noticeFrame && !captured && frame.number == noticeFrame + kSettleFrames) {
            captured = frame.read(notice);
            const std::string boxText = progress.boxText;
            progresse2e::ReadProgress(game, session, progress);
            progress.boxText = boxText;
            beforeMap = progress;
            seen.searched = false;
        }
        if (captured)
            progresse2e::ReadProgress(game, session, progress);
        if (!progress.tip.empty() && beforeMap.tip.empty())
            beforeMap.tip = progress.tip;
        if (seen.inMapFrame && !selectFrame && self) {
            selectFrame = frame.number;
            session.SendSelectAccountItems(self->m_userId, 462);
        }
        bossResults = game.m_vecBossResult;
    });
    run.StopWhen([&] {
        return selectFrame && progress.selected == 462 && !progress.heroAchievements.empty() &&
               !progress.banners.empty();
    });
    const int exitCode = run.RunClient(kLastFrame);
    SetReminderClockForTesting(nullptr);
    ASSERT_EQ(exitCode, 0);
    const std::vector<std::string> lines = run.ServerLines();
    std::string log;
    for (const std::string& line : lines)
        log += line + "\n";
    ASSERT_TRUE(captured) << "no capacity notice was shown; the server's log:\n" << log;

    // Asked by the client itself after the login.
    EXPECT_EQ(beforeMap.modeAchievements, "801:1:1,802:0:0");
    EXPECT_EQ(beforeMap.levelAchievements, "701:1,702:0");
    EXPECT_EQ(beforeMap.levelStars, 3);
    EXPECT_EQ(beforeMap.levelNextAllowed, 1);
    // The aquarium's requests.
    EXPECT_NE(LineWith(lines, {"BUY_GAME_MODE_PASSPORT", "mode=33"}), "") << log;
    EXPECT_NE(LineWith(lines, {"COMPLETE_NEWBIE_QUEST", "quest=715"}), "") << log;
    EXPECT_EQ(beforeMap.challengeLimit, 6u);
    EXPECT_EQ(beforeMap.challengeUsed, 4u);
    EXPECT_EQ(beforeMap.bag, (std::map<int, int>{{316, 2}}));
    EXPECT_NE(LineWith(lines, {"USE_ACCOUNT_ITEMS", "item=316"}), "") << log;
    EXPECT_NE(LineWith(lines, {"EQUIP_ACCOUNT_ITEMS", "slot=1", "equip=1"}), "") << log;
    EXPECT_NE(LineWith(lines, {"USE_PRODUCT_SKILL", "skill=3"}), "") << log;
    EXPECT_EQ(beforeMap.guildActivity, (std::map<int, int>{{1, 40}, {2, 75}}));
    EXPECT_EQ(beforeMap.tip, "Your gift is on its way.");
    // The newcomer chain after them: done and claimed.
    EXPECT_EQ(beforeMap.normalTasks, "301:1:1,302:0:0," + progresse2e::kClaimedChain);
    EXPECT_EQ(beforeMap.capacity, 11);
    EXPECT_EQ(beforeMap.boxText, "Your aquarium has grown.");
    // The lottery: six types, two without a prize, then the two ultimate levels; both free draws
    // due by 20:00 are reminded of there; the chest's pick is the pair waited for.
    EXPECT_EQ(beforeMap.lotteryPrizes,
              (std::vector<std::vector<uint32_t>>{{1101}, {1102}, {0}, {1103}, {1101}, {0}, {1101}, {1103}}));
    EXPECT_EQ(beforeMap.freeDraws, (std::map<int, std::string>{{3, "0:1"}, {4, "1:0"}}));
    EXPECT_EQ(beforeMap.reminders,
              (std::vector<std::string>{"A free draw of the Coral chest waits.", "A free draw of the Kelp chest waits."}));
    EXPECT_EQ(beforeMap.pick[0], 1101u);
    EXPECT_EQ(beforeMap.pick[1], 316u);

    // In the match: the unlocked normal task is done, both unlocks are announced, the achievement's
    // with its goods, and the fish holds its list.
    EXPECT_EQ(progress.normalTasks, "301:1:1,302:1:0," + progresse2e::kClaimedChain);
    EXPECT_EQ(progress.unlocked, (std::vector<unsigned>{302, 191}));
    // The task's banner plays; the achievement with goods waits for the pop-up of its goods,
    // which comes after the match.
    EXPECT_EQ(progress.banners, (std::vector<std::string>{"Task completed: Eat three fish"}));
    EXPECT_EQ(progress.rewards, (std::vector<std::string>{"1102:462"}));
    EXPECT_EQ(progress.heroAchievements, "302:1:0,191:1:0");
    EXPECT_EQ(progress.selected, 462);
    ASSERT_EQ(bossResults.size(), 2u);
    EXPECT_EQ(std::string(bossResults[0].player.c_str()), "10001");
    EXPECT_EQ(bossResults[0].valueA, 120);
    EXPECT_EQ(bossResults[0].valueB, 30);
    EXPECT_EQ(bossResults[0].goods.id, 1102u);
    EXPECT_EQ(std::string(bossResults[1].player.c_str()), "10002");
    EXPECT_EQ(bossResults[1].goods.id, 0u);

    const std::string mismatch = testkit::matchReference(testkit::cropImage(notice, 100, 90, 280, 140),
                                                         testkit::ReferencePath("capacity_notice.png"),
                                                         "capacity_notice", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
