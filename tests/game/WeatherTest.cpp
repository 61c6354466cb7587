/*
 * Checks how a change of weather swaps its effects. The effects named in the new row start, while
 * those running before move to a fading set; updates carry the current ones along with the hero
 * and delete faded ones that have finished. The fixture fills a shared table with rows 2 and 3
 * before each test, so any other id, such as 7, stands for weather without effects.
 */
#include "EffectEditor/Efflib/EffectImpl.h"
#include "support/ActorPackets.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Entity.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/3d/WeatherSystem.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <gtest/gtest.h>

namespace {

class WeatherTest : public testing::Test {
protected:
    void SetUp() override
    {
        DatabaseMgr::instance();
        DatabaseMgr::GetTable<Weather>(false, true);
        // Weather 2 has rain and fog, 3 only a storm in its third column.
        Add(2, {"rain.beff", "", "fog.beff"});
        Add(3, {"", "", "storm.beff"});
    }
    void TearDown() override
    {
        DatabaseMgr::GetTable<Weather>(false, true);
        testkit::DropActorRegistries();
    }
    static void Add(uint32_t id, std::initializer_list<const char*> names)
    {
        Weather row;
        row.id = id;
        int i = 0;
        // Names fill the columns from the first one on, and an empty string keeps its place, so
        // that "storm.beff" in row 3 lands in the third column.
        for (const char* n : names)
            row.c1_4[i++] = n;
        DatabaseMgr::GetTable<Weather>(false)->AddEntry(&row);
    }

    WeatherSystem weather;
};

TEST_F(WeatherTest, AChangeStartsTheRowsEffectsAndKeepsTheOldOnesFading)
{
    EXPECT_EQ(weather.m_weather, 1u);
    weather.SetWeather(2);
    ASSERT_NE(weather.m_effects[0], nullptr);
    EXPECT_EQ(weather.m_effects[1], nullptr);
    ASSERT_NE(weather.m_effects[2], nullptr);
    EffectImpl* rain = weather.m_effects[0];
    weather.SetWeather(2);
    EXPECT_EQ(weather.m_effects[0], rain) << "the same weather restarts nothing";
    // Slots match the row's columns. Row 3 has only a third name, so slot 0 becomes empty and its
    // rain moves to slot 0 of the fading set.
    weather.SetWeather(3);
    EXPECT_EQ(weather.m_fading[0], rain);
    EXPECT_EQ(weather.m_effects[0], nullptr);
    ASSERT_NE(weather.m_effects[2], nullptr);
    // A second change drops the first weather's effects even if unfinished.
    weather.SetWeather(7);
    EXPECT_EQ(weather.m_fading[0], nullptr);
    EXPECT_NE(weather.m_fading[2], nullptr);
    for (EffectImpl* e : weather.m_effects)
        EXPECT_EQ(e, nullptr) << "no row, no effects";
}

TEST_F(WeatherTest, EffectsFollowTheHeroAndFinishedOnesGo)
{
    weather.SetWeather(2);
    weather.SetWeather(3);
    // Without a hero nothing follows and nothing is dropped.
    weather.Update();
    EXPECT_NE(weather.m_fading[0], nullptr);
    testkit::PlaceTestHero({5, 6, 7});
    weather.Update();
    EXPECT_EQ(weather.m_effects[2]->GetPosition(), eng::core::vector3d<float>(5, 6, 7));
    // The old effects have no emitters left running: finished, deleted.
    EXPECT_EQ(weather.m_fading[0], nullptr);
    EXPECT_EQ(weather.m_fading[2], nullptr);
}

} // namespace
