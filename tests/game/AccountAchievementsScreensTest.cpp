// The achievement pop-up and the reward screens as the achievement packets reach them: the
// unlock's pop-up only for the achiever, and the redraws only where a screen is shown.
#include "Game/Network/CGameSession.h"
#include "Game/app/MatchScreens.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "support/AccountAchievementsFixture.h"
#include "support/DropSingleton.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace accountachievements {

using testkit::BodyWriter;

// A screen whose shown state the test sets.
template <class Base>
class ShownDlg : public Base {
public:
    ShownDlg(BaseMenu* menu, bool shown) : Base(menu, "screen"), m_shown(shown) {}
    bool IsShow() override { return m_shown; }
    bool m_shown;
};

class AccountAchievementsTest : public testkit::AccountAchievementsFixture {
protected:
    void TearDown() override
    {
        testkit::DropSingleton<CGM>();
        AccountAchievementsFixture::TearDown();
    }
};

// The unlock pop-up of the achiever, the task it completes and what a stranger's unlock does.
TEST_F(AccountAchievementsTest, AnUnlockMarksTheTaskAndShowsThePopUpOnlyToTheAchiever)
{
    CGM* cgm = CGM::newInstance();
    auto* popup = new DlgUnlockAchievement(cgm, "animachievement");
    cgm->SetDlg(CGM::DLG_UNLOCK_ACHIEVEMENT, popup);
    game->InitTaskInfo();
    ASSERT_EQ((std::vector<uint32_t>{5, 11}), Ids(*game->GetVecTask(3)));
    auto* self = new GameRoomUser();
    self->m_userId = "10001";
    game->SetCurUser(self);
    session->m_aquariumRoom.AddUser(User("10001"));
    session->m_gameRoom.AddUser(User("20002"));
    game->m_mapModeAchievement[4].id = 7;
    game->m_mapModeAchievement[9].id = 7;
    // A level-5 user whose current newcomer task is the level-5 one: each level check sends it.
    self->m_level = 5;
    newcomer.Add(*game, 954, false);
    const auto levelChecks = [this] {
        return std::count_if(sent.begin(), sent.end(), [](const testkit::SentPacket& p) {
            return p.code == 103 && p.body == BodyWriter().u32(954).str();
        });
    };
    Store goods;
    goods.id = 7;
    goods.priceCount = 0;

    // Achievement 7 by the local user, its first reward slot naming goods 7: both keys waiting
    // on it unlock and the pop-up shows it with the goods.
    Receive(2372, BodyWriter().userId("10001").guid(1).u32(7).u32(7).raw(testkit::WriteStoreBody(goods)).u32(0)
                      .u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).str());
    EXPECT_FALSE(IsAchieveLocked(4));
    EXPECT_FALSE(IsAchieveLocked(9));
    const auto queued = [popup] {
        std::vector<unsigned> ids;
        for (const DlgUnlockAchievement::_AchievementItem& entry : popup->GetQueue())
            ids.push_back(entry.id);
        return ids;
    };
    ASSERT_EQ(std::vector<unsigned>{7}, queued());
    ASSERT_EQ(1u, popup->GetQueue()[0].rewards.size());
    EXPECT_EQ(7u, popup->GetQueue()[0].rewards[0].id);
    EXPECT_EQ("00 00 ", States(3));

    // Task 5 (kind 3) completes in group 3 and the home screen's task follows.
    Receive(2372, BodyWriter().userId("10001").guid(1).u32(5).raw(NoRewards()).str());
    EXPECT_EQ("10 00 ", States(3));
    EXPECT_EQ(1, game->m_taskShowRefreshes);
    EXPECT_EQ((std::vector<unsigned>{7, 5}), queued());

    // Another member's unlock marks the task but shows no pop-up; an avatar task shows none either.
    Receive(2372, BodyWriter().userId("20002").guid(1).u32(11).raw(NoRewards()).str());
    EXPECT_EQ("10 10 ", States(3));
    const std::string goodsReward = BodyWriter().u32(0).u32(1).u32(7).u32(1).str() + NoRewards().substr(16);
    Receive(2372, BodyWriter().userId("10001").guid(1).u32(11).raw(goodsReward).str());
    EXPECT_EQ(2u, queued().size());
    EXPECT_EQ(4, levelChecks());

    // A user in neither room: the game's checks run, nothing is shown or marked.
    game->InitTaskInfo();
    newcomer.Add(*game, 954, false);
    game->m_mapModeAchievement[2].id = 6;
    Receive(2372, BodyWriter().userId("30003").guid(1).u32(6).raw(NoRewards()).str());
    EXPECT_FALSE(IsAchieveLocked(2));
    EXPECT_EQ("00 ", States(4));
    EXPECT_EQ(2u, queued().size());
    EXPECT_EQ(4, levelChecks());

    // The list form is read past whatever its count.
    Receive(2371, BodyWriter().u32(1).u32(100000).u32(5).str());
}

// An unlock redraws the home screen's online reward while the rewards centre or the home screen
// is shown; a taken reward redraws it only while the home screen is shown.
TEST_F(AccountAchievementsTest, RewardScreensAreRedrawnOnlyWhereTheyAreShown)
{
    session->m_aquariumRoom.AddUser(User("10001"));
    struct Case {
        bool centreShown;
        int home;  // 0 none, 1 hidden, 2 shown
        int unlockHome, takenHome;
    };
    const Case cases[] = {
        {false, 0, 0, 0}, {true, 0, 0, 0}, {true, 1, 1, 0}, {false, 1, 0, 0}, {false, 2, 1, 1}, {true, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "centre shown " << c.centreShown << ", home " << c.home);
        CGM* cgm = CGM::newInstance();
        auto* centre = new ShownDlg<DlgReward>(cgm, c.centreShown);
        cgm->SetDlg(CGM::DLG_REWARD, centre);
        LGM* lgm = LGM::newInstance();
        auto* home = c.home ? new ShownDlg<DlgAquarium>(lgm, c.home == 2) : nullptr;
        if (home)
            lgm->SetDlg(LGM::DLG_AQUARIUM, home);
        Receive(2372, BodyWriter().userId("10001").guid(1).u32(7).raw(NoRewards()).str());
        EXPECT_EQ(c.unlockHome, home ? home->m_onlineRewardRefreshes : 0);
        Receive(111, BodyWriter().u32(7).u8(1).str());
        EXPECT_EQ(c.unlockHome + c.takenHome, home ? home->m_onlineRewardRefreshes : 0);
        testkit::DropSingleton<LGM>();
        testkit::DropSingleton<CGM>();
    }
}

} // namespace accountachievements
