// The rewards centre's replies in the running client: the home aquarium claims the seasonal reward
// on its own; the script asks for the daily-login reward and a sign-in with its taken reward, then
// the player opens the centre through the home's gift button and its daily login entry, and the
// login page shows the days, their goods and today's taken reward. The script then asks for what
// the gallery's screens would (their screens are not built): the newcomer packages and the first
// one's collection, the gallery list and the exchange recipes. Each reply reaches the game, its
// managers or the rewards centre's pages; the recipes are built from the kit's creation rows. The
// fish's enhancement record and lock state, asked for at login, are in the game; a save and a
// resolve asked for by the script patch them. First the player taps the home's online-time corner,
// which offers the kit's second online reward, and claims it: the pop-up goes on to the third,
// counting down.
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
#include "Game/menu/DlgMsgVipBox.h"
#include "Game/menu/DlgObtainGoods.h"
#include "Game/menu/DlgReward.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testkit::EndToEndRun;
using testkit::LineWith;
using testkit::LobbyClipText;
using testkit::OverlayFieldText;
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
    // The home screen announced the seasonal reward: the VIP box took its lines.
    bool seasonalAnnounced = false;
    std::string seasonalLine;
    size_t strengthenRecords = 0;
    uint32_t attrLevel = 0, savedValue = 0, pearls = 0;
    bool lockKnown = false;

    bool Complete() const
    {
        return loginDays && signedToday && firstTaken && newbieItemShown && galleryFetched && recipeMaterial && seasonal && seasonalAnnounced && savedValue &&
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

constexpr int kDailyLoginEntry = 1;
constexpr uint64_t kCentreSettleFrames = 30;
constexpr int kLoginSlots = 5;

// What the centre's login page shows: each slot's day and goods texts, and today's slot.
struct LoginPageSeen {
    std::vector<std::string> days, goods;
    std::string todayButton;
    int todayButtonFrame = -1;
    bool todayButtonShown = false, todayReceived = false, pageShown = false;
};

std::string LoginSlotPath(int slot, const char* clip)
{
    return NumberedName("CGM.moduleconsume.bgreward.modeitems%02d.", slot + 1) + clip;
}

LoginPageSeen ReadLoginPage(int today)
{
    LoginPageSeen page;
    page.pageShown = testkit::ClipShown(testkit::OverlayClip("CGM.moduleconsume.bgreward"));
    for (int slot = 0; slot < kLoginSlots; ++slot) {
        page.days.push_back(OverlayFieldText(LoginSlotPath(slot, "txtday").c_str()));
        page.goods.push_back(OverlayFieldText(LoginSlotPath(slot, "txtnumber").c_str()));
    }
    fplayer::character* button = testkit::OverlayClip(LoginSlotPath(today, "btnget").c_str());
    page.todayButtonShown = testkit::ClipShown(button);
    page.todayButtonFrame = button ? button->get_current_frame() : -1;
    page.todayButton = OverlayFieldText(LoginSlotPath(today, "btnget.text").c_str());
    page.todayReceived = testkit::ClipShown(testkit::OverlayClip(LoginSlotPath(today, "bgReceive").c_str()));
    return page;
}

// The centre opened through the gift entry once the login's days and the sign are in, its login
// page read after it settled.
struct CentreVisit {
    testkit::RewardsCentreByGift road;
    uint64_t openFrame = 0;
    int openTab = -1;
    LoginPageSeen login;
    bool read = false;

    bool Step(uint64_t frame)
    {
        auto* centre = testkit::OverlayDlg<DlgReward>(CGM::DLG_REWARD);
        if (read)
            return true;
        if (!centre || centre->GetLoginDays().empty() || !centre->IsTodayCheckIn() || !testkit::NoServerWait())
            return false;
        if (!road.Step(frame, kDailyLoginEntry, kCentreSettleFrames))
            return false;
        if (!openFrame) {
            openFrame = frame;
            openTab = centre->m_curRewardType;
        }
        if (frame < openFrame + kCentreSettleFrames)
            return false;
        login = ReadLoginPage(centre->GetLoginToday());
        return read = true;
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
    // The reply makes the reward pending; the home screen announces it at once and clears it.
    seen.seasonal = seen.seasonal || game.m_bSummerRewardPending || game.m_summerRewardId != 0;
    if (auto* vip = testkit::OverlayDlg<DlgMsgVipBox>(CGM::DLG_MSG_VIP_BOX); vip && vip->m_armed) {
        seen.seasonalAnnounced = true;
        if (auto* line = dynamic_cast<fplayer::edit_text_character*>(vip->m_topUpLines[0]))
            seen.seasonalLine = line->get_text_value().c_str();
    }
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
    bool asked = false, askedMore = false, collecting = false, enhanced = false;
    rewardse2e::CentreVisit visit;
    rewardse2e::OnlineClaim online;
    ScriptRoadToMap(run, discovery, kLastFrame, &seen, [&](EndToEndRun::Frame& now, CGameSession& session, Game& game) {
        if (!online.Step(now.number))
            return;
        if (!asked && seen.fishFrame) {
            asked = true;
            session.SendTakeLoginReward();
            session.SendCheckIn(1, 0);
            session.SendTakeCheckInReward(1, 0);
        }
        if (!asked || !visit.Step(now.number))
            return;
        if (!askedMore) {
            askedMore = true;
            session.SendAccountNewbieRewardPackageRequest(-1);
            game.SendGetGalleryInfo();
            game.SendGetExchangeSkillInfo();
        }
        if (!collecting && !game.m_vecNewbieReward.empty()) {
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
    ASSERT_TRUE(visit.road.gift.released) << "the home screen's gift button was not there";
    ASSERT_TRUE(visit.read) << "the daily login entry did not open the rewards centre; the server's log:\n" << log;
    EXPECT_EQ(REWARD_DAILY_LOGIN, visit.openTab);
    const rewardse2e::LoginPageSeen& page = visit.login;
    EXPECT_TRUE(page.pageShown);
    // The kit's first five days: two goods and three gold amounts; today (the second day) taken.
    const std::string gold = "\x12img src='texture/2d/symbol/gold.png'/\x13";
    const std::vector<std::string> days = {"Day 1", "Day 2", "Day 3", "Day 4", "Day 5"};
    const std::vector<std::string> goods = {"Coral fin", "200" + gold, "Energy shells", "400" + gold, "500" + gold};
    EXPECT_EQ(page.days, days);
    EXPECT_EQ(page.goods, goods);
    EXPECT_FALSE(page.todayButtonShown) << "a taken reward hides its claim button";
    EXPECT_EQ(page.todayButtonFrame, 2) << "the taken frame";
    EXPECT_EQ(page.todayButton, "Claimed");
    EXPECT_TRUE(page.todayReceived);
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
    EXPECT_TRUE(rewards.seasonalAnnounced) << "the home screen never announced the seasonal reward";
    EXPECT_EQ(rewards.seasonalLine, "1. ");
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
