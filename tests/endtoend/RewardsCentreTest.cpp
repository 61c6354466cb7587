// The rewards centre's replies in the running client: the home aquarium claims the seasonal reward
// on its own; the script asks for what the rewards centre's and the gallery's screens would (their
// screens are not built): the daily-login reward, a sign-in and a taken sign-in reward, the
// newcomer packages and the first one's collection, the gallery list and the exchange recipes.
// Each reply reaches the game, its managers or the rewards centre's pages; the recipes are built
// from the kit's creation rows. The fish's enhancement record and lock state, asked for at login,
// are in the game; a save and a resolve asked for by the script patch them. First the player taps
// the home's online-time corner, which offers the kit's second online reward, and claims it: the
// pop-up goes on to the third, counting down.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/gallery/CGalExchangeMgr.h"
#include "Game/game/Gallery/GalleryManager.h"
#include "Game/game/Game.h"
#include "Game/menu/COnlineRewardSingle.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgObtainGoods.h"
#include "Game/menu/DlgReward.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testkit::EndToEndRun;
using testkit::LineWith;
using testkit::LobbyClipText;
using testkit::RoadSeen;
using testkit::ScriptRoadToMap;

namespace rewardse2e {

struct RewardsSeen {
    size_t loginDays = 0, loginGoods = 0;
    bool signedToday = false;
    size_t packages = 0;
    bool firstTaken = false;
    // The claimed package's first item reached the obtained-goods pop-up.
    bool newbieItemShown = false;
    bool galleryFetched = false;
    uint32_t recipeMaterial = 0, recipeProduct = 0;
    int recipeCurrency = -1;
    bool seasonal = false;
    uint32_t seasonalId = 0;
    std::string seasonalText;
    size_t seasonalRows = 0;
    size_t strengthenRecords = 0;
    uint32_t attrLevel = 0, savedValue = 0, pearls = 0;
    bool lockKnown = false;

    bool Complete() const
    {
        return loginDays && signedToday && firstTaken && newbieItemShown && galleryFetched && recipeMaterial && seasonal && savedValue &&
               pearls;
    }
};

// The home's online-time corner tapped, its pop-up's claim tapped, and what they showed.
struct OnlineClaim {
    testkit::ClipTap corner, claim;
    uint32_t offered = 0, next = 0;
    int offeredIndex = -1;
    bool cornerReady = false;
    std::string title, reward, countdown;
    bool done = false;

    // One frame of the step; true once the claimed reward gave way to the next.
    bool Step(uint64_t frame)
    {
        auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        COnlineRewardSingle* popUp = home ? home->GetOnlineReward() : nullptr;
        fplayer::character* cornerBtn = home ? home->GetCurRewardBtn() : nullptr;
        if (done || !popUp || !home->IsShow() || !testkit::ClipShown(cornerBtn) || !testkit::NoServerWait())
            return done;
        if (!corner.released) {
            cornerReady = popUp->IsRewardCanTaken();
            offered = popUp->m_reward.m_taskId;
            offeredIndex = popUp->m_nTaskIndex;
            corner.Step(frame, cornerBtn);
            return false;
        }
        const std::string group = "LGM.moduleaquarium.bgrewardgroup.";
        if (!claim.released) {
            if (!popUp->IsShow())
                return false;
            title = LobbyClipText(group + "txttitle");
            reward = LobbyClipText(group + "txtmoney");
            claim.Step(frame, testkit::LobbyClip(group + "btnreward"));
            return false;
        }
        // The countdown starts on the frame after the pop-up closed.
        if (popUp->IsShow() || popUp->IsRewardCanTaken() || popUp->m_nRemainSeconds <= 0)
            return false;
        next = popUp->m_reward.m_taskId;
        for (const char* name : {"btnrewardtime01", "btnrewardtime02"})
            if (testkit::LobbyClip(std::string("LGM.moduleaquarium.") + name) == cornerBtn)
                countdown = LobbyClipText(std::string("LGM.moduleaquarium.") + name + ".txttime");
        return done = true;
    }
};

void ReadRewards(CGameSession&, Game& game, RewardsSeen& seen)
{
    if (auto* centre = testkit::OverlayDlg<DlgReward>(CGM::DLG_REWARD)) {
        seen.loginDays = centre->GetLoginDays().size();
        seen.loginGoods = centre->GetLoginItems().size();
        seen.signedToday = centre->IsTodayCheckIn();
    }
    if (auto* goods = testkit::OverlayDlg<DlgObtainGoods>(CGM::DLG_OBTAIN_GOODS))
        seen.newbieItemShown = seen.newbieItemShown || goods->IsNewbieMode();
    seen.packages = game.m_vecNewbieReward.size();
    seen.firstTaken = !game.m_vecNewbieReward.empty() && game.m_vecNewbieReward[0].taken == 1;
    if (GalleryManager* gallery = GalleryManager::s_instance.get())
        seen.galleryFetched = !gallery->GetNeedGetGallery();
    if (CGalExchangeMgr* exchange = CGalExchangeMgr::s_instance.get()) {
        const exchange_skill* fish = exchange->GetSkillById(7001);
        const exchange_skill* crate = exchange->GetSkillById(7002);
        if (fish && crate && !fish->itemCost.empty() && !crate->itemCreate.empty() && !crate->costSpecCur.empty()) {
            seen.recipeMaterial = fish->itemCost[0].id;
            seen.recipeProduct = crate->itemCreate[0].id;
            seen.recipeCurrency = crate->costSpecCur[0].type;
        }
    }
    seen.seasonal = game.m_bSummerRewardPending;
    seen.seasonalId = game.m_summerRewardId;
    seen.seasonalText = game.m_summerRewardText;
    seen.seasonalRows = game.m_vecSummerReward.size();
    seen.strengthenRecords = game.m_vecStrengthenInfo.size();
    if (!game.m_vecStrengthenInfo.empty()) {
        const st_strengthen_info& fish = game.m_vecStrengthenInfo[0];
        seen.attrLevel = fish.attributes.empty() ? 0 : fish.attributes[0].detail2;
        // The kept roll's anger bonus: the third of the record's saved values.
        seen.savedValue = fish.values.size() > 2 ? fish.values[2] : 0;
        seen.lockKnown = game.m_mapExchangeInfo.count(fish.characterId) != 0;
        if (seen.lockKnown)
            seen.pearls = game.m_mapExchangeInfo[fish.characterId].pearlsA;
    }
}

} // namespace rewardse2e

TEST(EndToEnd, RewardsCentreRepliesReachTheGame)
{
    EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    // Three newcomer packages, none taken: the home screen offers the first by itself.
    // The online-time tasks: the first claimed, the second done, the third counting; level 5 opens
    // the home's online corner.
    ASSERT_TRUE(run.StartServerWithScenario(
        "rewards",
        "reward.seasonal = 31\nreward.newbie = 1:1:500:0,2:5:800:0,3:10:1200:0\ngame.character_level = 5\n"
        "account.tasks = 3/301/1/0,3/302/0/1,4/401/1/1,3/3001/1/1,3/3002/1/1,3/3003/1/1,3/609/1/1,3/3005/1/1,"
        "3/3006/1/1,3/3007/1/1,3/954/1/1,3/3008/1/1,3/3101/1/1,3/3102/1/0,3/3103/0/0\n",
        error))
        << error;
    const std::string discovery = run.DiscoveryUrl();

    constexpr uint64_t kLastFrame = 1500;
    RoadSeen seen;
    // The player stays in the aquarium.
    seen.searched = true;
    rewardse2e::RewardsSeen rewards;
    bool asked = false, collecting = false, enhanced = false;
    rewardse2e::OnlineClaim online;
    ScriptRoadToMap(run, discovery, kLastFrame, &seen, [&](EndToEndRun::Frame& now, CGameSession& session, Game& game) {
        if (!online.Step(now.number))
            return;
        if (!asked && seen.fishFrame) {
            asked = true;
            session.SendTakeLoginReward();
            session.SendCheckIn(1, 0);
            session.SendTakeCheckInReward(1, 0);
            session.SendAccountNewbieRewardPackageRequest(-1);
            game.SendGetGalleryInfo();
            game.SendGetExchangeSkillInfo();
        }
        if (asked && !collecting && !game.m_vecNewbieReward.empty()) {
            collecting = true;
            session.SendAccountNewbieRewardPackageRequest(int(game.m_vecNewbieReward[0].packageId));
        }
        if (!enhanced && !game.m_vecStrengthenInfo.empty()) {
            enhanced = true;
            const uint32_t fish = game.m_vecStrengthenInfo[0].characterId;
            session.SendSaveEnhanceCharacterAttr(fish, 1);
            session.SendGetCharacterResolveResult({fish});
        }
        rewardse2e::ReadRewards(session, game, rewards);
    });
    run.StopWhen([&] { return rewards.Complete(); });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    const std::vector<std::string> lines = run.ServerLines();
    std::string log;
    for (const std::string& line : lines)
        log += line + "\n";

    ASSERT_TRUE(online.corner.released) << "the home's online corner never showed; the server's log:\n" << log;
    EXPECT_TRUE(online.cornerReady);
    EXPECT_EQ(online.offered, 3102u);
    EXPECT_EQ(online.offeredIndex, 1);
    EXPECT_EQ(online.title, "Online reward 2");
    EXPECT_EQ(online.reward, "Coral fin");
    ASSERT_TRUE(online.done) << "the claim did not move the pop-up on";
    EXPECT_NE(LineWith(lines, {"GET_NORMAL_QUEST_REWARD", "task=3102"}), "") << log;
    EXPECT_EQ(online.next, 3103u);
    EXPECT_EQ(online.countdown.rfind("0:1", 0), 0u) << online.countdown << ": a quarter hour's countdown";
    ASSERT_TRUE(asked) << "the aquarium never held the fish; the server's log:\n" << log;
    // Seven login days, three of them with goods; the calendar after the sign has today signed.
    EXPECT_EQ(rewards.loginDays, 7u) << log;
    EXPECT_EQ(rewards.loginGoods, 3u);
    EXPECT_TRUE(rewards.signedToday);
    EXPECT_EQ(rewards.packages, 3u);
    EXPECT_TRUE(rewards.firstTaken);
    EXPECT_TRUE(rewards.newbieItemShown);
    EXPECT_TRUE(rewards.galleryFetched);
    EXPECT_EQ(rewards.recipeMaterial, 316u);
    EXPECT_EQ(rewards.recipeProduct, 1103u);
    EXPECT_EQ(rewards.recipeCurrency, 5);
    EXPECT_TRUE(rewards.seasonal) << log;
    EXPECT_EQ(rewards.seasonalId, 31u);
    EXPECT_EQ(rewards.seasonalText, "Summer reef");
    EXPECT_EQ(rewards.seasonalRows, 0u);
    EXPECT_NE(LineWith(lines, {"TAKE_REWARD_SUMMER_EDITION", "channel="}), "") << log;
    // The one fish (id 5), its attribute at level 1, the anger bonus the keep saved and the pearls
    // of a resolve.
    EXPECT_EQ(rewards.strengthenRecords, 1u);
    EXPECT_EQ(rewards.attrLevel, 1u);
    EXPECT_EQ(rewards.savedValue, 25u);
    EXPECT_TRUE(rewards.lockKnown);
    EXPECT_EQ(rewards.pearls, 10u);
    EXPECT_NE(LineWith(lines, {"SAVE_ENHANCE_CHARACTER_ATTR", "character=5"}), "") << log;
}
