// A thrown item's pictures: the effect that flies with it (left at the landing unless its row
// keeps it, gone with the bullet) and the effect of its end at the point it ended.
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/data/CreatureRows.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameItemBullet.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "ModelTestFixture.h"
#include "support/ActorPackets.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace bullet_effects_test {

using BV = eng::core::vector3d<float>;

class BulletEffectsTest : public testkit::ModelTestFixture {
protected:
    void SetUp() override
    {
        ModelTestFixture::SetUp();
        _ground_y = 0;
        EffInstance::Init(device, "EfflibEffects.bdae", "texture/", nullptr);
        effects = EffectManager::newInstance();
        ObjectServer::instance()->AddClient(ObjectMgr::instance());
        WriteEffect("fx/trail.beff", -1);
        WriteEffect("fx/burst.beff", 500);
    }
    void TearDown() override
    {
        bullets.clear();
        testkit::DropActorRegistries();
        testkit::DropSingleton<EffectManager>();
        RestoreMatchTuning();
        ModelTestFixture::TearDown();
    }
    // An arc of range 10 at speed 5 (2 s in the air), 300 ms of life once landed, with a flight
    // and an end effect; `keep` sets the row's keep-the-flight-effect bit.
    GameItemBullet* Throw(bool keep, uint32_t range = 1000, BV dir = BV(1, 0, 0))
    {
        auto row = std::make_unique<NPCPrototype>();
        row->flags = (2u << 2) | (keep ? 0x40u : 0u);
        row->c41 = 500;
        row->c42 = range;
        row->c21_28[0] = 300;
        row->c34_35[1] = 100;
        row->c68_79[6 + 2] = "fx/trail.beff";
        row->c68_79[6 + 3] = "fx/burst.beff";
        rows.push_back(std::move(row));
        bullets.push_back(
            std::make_unique<GameItemBullet>(0, 7, BV(0, 0, 0), BV(2, 2, 2), dir, rows.back().get(), ++serial));
        return bullets.back().get();
    }

    EffectManager* effects = nullptr;
    std::vector<std::unique_ptr<NPCPrototype>> rows;
    std::vector<std::unique_ptr<GameItemBullet>> bullets;
    uint32_t serial = 0;
};

// The flight effect goes with the bullet through its arc and is let go at the landing, or kept
// there when the row says so; a bullet without a way to fly has none.
TEST_F(BulletEffectsTest, TheFlightEffectFollowsTheArcUntilTheLanding)
{
    for (bool keep : {false, true}) {
        GameItemBullet* bullet = Throw(keep);
        const int flight = bullet->m_flightEffect;
        ASSERT_GE(flight, 0) << keep;
        EXPECT_TRUE(effects->IsAlive(flight));
        for (int frame = 0; frame < 10; ++frame)
            bullet->UpdateBullet(100);
        effects->Update(0);
        EXPECT_NEAR(bullet->m_pos.X, effects->GetAbsolutePosition(flight).X, 1e-4f) << "half way";
        EXPECT_NEAR(bullet->m_pos.Y, effects->GetAbsolutePosition(flight).Y, 1e-4f) << "in the air";
        for (int frame = 0; frame < 10; ++frame)
            bullet->UpdateBullet(100);
        ASSERT_TRUE(bullet->m_landed);
        EXPECT_EQ(keep, effects->IsAlive(flight)) << keep;
        EXPECT_EQ(keep ? flight : -1, bullet->m_flightEffect);
    }
    // Range 0 aims at the point given: here the start itself.
    GameItemBullet* still = Throw(false, 0, BV(0, 0, 0));
    EXPECT_EQ(-1, still->m_flightEffect) << "no range, no flight";
}

// The end of a bullet shows its end effect once, where it ended; deleting the bullet lets its
// kept flight effect go.
TEST_F(BulletEffectsTest, TheEndShowsItsEffectAndTheBulletTakesItsFlightEffectAlong)
{
    GameItemBullet* bullet = Throw(true);
    const int flight = bullet->m_flightEffect;
    while (!bullet->IsFinished())
        bullet->UpdateBullet(100);
    const int end = bullet->m_endEffectShown;
    ASSERT_GE(end, 0);
    EXPECT_TRUE(effects->IsAlive(end));
    effects->Update(0);
    EXPECT_NEAR(bullet->m_pos.X, effects->GetAbsolutePosition(end).X, 1e-4f) << "where it ended";
    EXPECT_GT(bullet->m_pos.X, 9.9f);
    ASSERT_TRUE(effects->IsAlive(flight));
    bullets.pop_back();
    EXPECT_FALSE(effects->IsAlive(flight));
}

} // namespace bullet_effects_test
