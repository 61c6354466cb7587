// The account's mode synchronisation read whole, with the week trophies it hands over to the
// progress screens, seen by a recording of them.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/AchievementRecord.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/SocialValues.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/MapReplace.h"
#include "Game/game/MoneyChecks.h"
#include "Game/ui/IProgressScreens.h"
#include "Game/ui/Screens.h"
#include "authoring/ModeSyncWriter.h"
#include "base/network/NetPacket.h"
#include "eng/os/Timer.h"
#include "support/ModeSyncFixture.h"
#include "support/SentPackets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The week trophies as the progress screens hear of them: the rank tables are cleared, then the
// trophies read are added with whether they show.
class WeekTrophyRecorder final : public IProgressScreens {
public:
    void RankTablesCleared() override { m_weekTrophyIds.clear(); }
    void WeekTrophiesRead(const std::vector<uint32_t>& ids, bool shown) override
    {
        m_weekTrophyIds.insert(m_weekTrophyIds.end(), ids.begin(), ids.end());
        m_bShowWeekTrophy = shown;
    }

    std::vector<uint32_t> m_weekTrophyIds;
    bool m_bShowWeekTrophy = false;
};

class ModeSyncRanksTest : public testkit::ModeSyncSession {
protected:
    void SetUp() override
    {
        ModeSyncSession::SetUp();
        ui::RegisterScreens({.progress = &recording});
    }
    void TearDown() override
    {
        ui::ResetScreens();
        ModeSyncSession::TearDown();
    }

    WeekTrophyRecorder recording;
    WeekTrophyRecorder* ranks = &recording;
};

TEST_F(ModeSyncRanksTest, AFullSynchronisationFillsTheModesAndTheirTables)
{
    Receive(authoring::WriteModeSync(FullSync()));
    const _st_user_power& power = game->m_userPower;
    EXPECT_EQ(60u, power.maxPower);
    EXPECT_EQ(12u, power.curPower);
    EXPECT_EQ(1, power.countdownActive);
    EXPECT_EQ(90000, power.remainTime);
    EXPECT_EQ(1, power.costsPower);
    EXPECT_EQ(1, power.checkEnabled);
    EXPECT_EQ(2001, g_power_store_id);
    ASSERT_EQ(3u, power.modeCosts.size());
    EXPECT_EQ(5, power.modeCosts.at(3).cost);
    EXPECT_EQ(300, game->m_mapPassport.at(3).price);
    EXPECT_TRUE(game->m_mapSpecialItemEnabled.at(4));
    EXPECT_EQ(316, _special_item_list[4][0]);
    EXPECT_EQ(462, _special_item_list[4][1]);

    // Skills keep their 1-based place; zero values are left out.
    ASSERT_EQ(2u, game->m_vecSkills.size());
    EXPECT_EQ(2, game->m_vecSkills[0].position);
    EXPECT_EQ(9, game->m_vecSkills[1].value);
    // They are the guild's skills: the unlocking guild level and the spell, for the skills tab.
    ASSERT_EQ(2u, game->m_guildSkills.size());
    EXPECT_EQ(2, game->m_guildSkills[0].unlockLevel);
    EXPECT_EQ(7, game->m_guildSkills[0].spellId);
    EXPECT_EQ(4, game->m_guildSkills[1].unlockLevel);
    EXPECT_EQ(9, game->m_guildSkills[1].spellId);
    EXPECT_EQ(std::string("reef_night"), _mapReplace[kqv::string_t<32>("reef")].c_str());
    EXPECT_EQ(std::string(""), _mapReplace[kqv::string_t<32>("cave")].c_str()) << "an odd count leaves the last key empty";

    // The full list keeps every record; each page keeps its own, numbered per category (5 counts as 3).
    EXPECT_EQ((std::vector<uint32_t>{3, 9, 12, 16, 20}), Modes(game->m_vecGameModes));
    EXPECT_EQ((std::vector<uint32_t>{3, 12, 16, 20}), Modes(game->m_mapGameModes[0]));
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 1}), Positions(game->m_mapGameModes[0]));
    EXPECT_EQ((std::vector<uint32_t>{3, 9, 16, 20}), Modes(game->m_mapGameModes[1]));
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 1}), Positions(game->m_mapGameModes[1]));
    EXPECT_EQ(120, game->m_mapGameModes[0][1].value60);
    EXPECT_EQ("mode_9", game->m_vecGameModes[1].nameKey);
    EXPECT_EQ((std::vector<int>{16, 20}), game->m_vecGateModes);

    ASSERT_EQ(2u, game->m_honour.levels.size());
    EXPECT_EQ(5, game->m_honour.levels[0].first) << "levels ascend by points";
    EXPECT_EQ(1, levels->GetChapterLimits().at(3).value0);
    EXPECT_EQ(6, levels->GetLevelPowerCosts().at(3004).cost);
    EXPECT_EQ((std::vector<uint32_t>{11, 12}), ranks->m_weekTrophyIds);
    EXPECT_TRUE(ranks->m_bShowWeekTrophy);
    EXPECT_EQ(105, g_medal_items_id[0]);
    EXPECT_EQ(101, g_medal_items_id[4]);
}

// A count that does not fit the bytes left ends the packet there: the groups behind it are not
// read out of the bytes the count should have covered.
TEST_F(ModeSyncRanksTest, ACountThatDoesNotFitEndsThePacket)
{
    const auto at = [](const std::vector<uint8_t>& body, std::vector<int32_t> words) {
        std::vector<uint8_t> pattern(words.size() * 4);
        std::memcpy(pattern.data(), words.data(), pattern.size());
        const auto it = std::search(body.begin(), body.end(), pattern.begin(), pattern.end());
        return it == body.end() ? size_t(0) : size_t(it - body.begin());
    };
    const struct {
        const char* what;
        std::vector<int32_t> countThen; // the count and the values behind it, to find it by
        size_t gifts;
        size_t records;
    } rows[] = {
        {"skills", {4, 0, 7, 0, 9}, 0, 0},
        {"special items", {2, 316, 462}, 2, 5},
    };
    for (const auto& r : rows) {
        Receive(authoring::WriteModeSync(FullSync()));
        authoring::ModeSync lying = FullSync();
        lying.freeGifts = {30, 10};
        lying.honourLevels = {{8, 50}};
        std::vector<uint8_t> body = authoring::WriteModeSync(lying);
        const size_t countAt = at(body, r.countThen);
        ASSERT_NE(0u, countAt) << r.what;
        const int32_t huge = 1 << 20;
        std::memcpy(body.data() + countAt, &huge, 4);
        Receive(body);
        EXPECT_EQ(r.gifts, game->m_vecFreeGift.size()) << r.what;
        EXPECT_EQ(r.records, game->m_vecGameModes.size()) << r.what;
        ASSERT_EQ(2u, game->m_honour.levels.size()) << r.what << ": the honours are not read from the skipped bytes";
        EXPECT_EQ(5, game->m_honour.levels[0].first) << r.what;
        EXPECT_EQ((std::vector<uint32_t>{11, 12}), ranks->m_weekTrophyIds) << r.what;
    }

    // A lying rank count still leaves the level achievements asked for anew.
    game->PushBackGameLevel(new AchievementRecord());
    std::vector<uint8_t> body = authoring::WriteModeSync(FullSync());
    const size_t rankCountAt = at(body, {2, 11, 12});
    ASSERT_NE(0u, rankCountAt);
    const int32_t huge = 1 << 20;
    std::memcpy(body.data() + rankCountAt, &huge, 4);
    Receive(body);
    EXPECT_TRUE(game->m_vecGameLevelAch.empty()) << "the level achievements were not renewed";
}

} // namespace
