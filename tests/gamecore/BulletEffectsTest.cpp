// A thrown item's pictures: the effect that flies with it (left at the landing unless its row
// keeps it, gone with the bullet) and the effect of its end at the point it ended.
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/data/CreatureRows.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameItemBullet.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "support/ModelTestFixture.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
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

    // A lying bullet that ends at once (no speed, range or life), with an end effect of
    // 15 frames (500 ms) or none.
    GameItemBullet* Lying(bool endEffect)
    {
        authoring::BeffEmitter emitter;
        emitter.duration = 12;
        emitter.particle.life = 3;
        authoring::BeffWriter writer;
        writer.Emitter(emitter);
        Write("fx/pop.beff", writer.Bytes());
        auto row = std::make_unique<NPCPrototype>();
        row->c1_4[0] = 2;
        row->c42 = 100;
        row->c34_35[1] = 100;
        if (endEffect)
            row->c68_79[6 + 3] = "fx/pop.beff";
        rows.push_back(std::move(row));
        bullets.push_back(std::make_unique<GameItemBullet>(0, 7, BV(0, 0, 0), BV(1, 1, 1), BV(1, 0, 0),
                                                           rows.back().get(), ++serial));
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
    const int end = bullet->m_endEffect;
    ASSERT_GE(end, 0);
    EXPECT_TRUE(effects->IsAlive(end));
    effects->Update(0);
    EXPECT_NEAR(bullet->m_pos.X, effects->GetAbsolutePosition(end).X, 1e-4f) << "where it ended";
    EXPECT_GT(bullet->m_pos.X, 9.9f);
    ASSERT_TRUE(effects->IsAlive(flight));
    bullets.pop_back();
    EXPECT_FALSE(effects->IsAlive(flight));
}

// The explosion's reach grows to 8 units over 700 ms; the hero (size 1) stands 1.05 away and is
// reached from 50 ms on, while the end effect still plays.
TEST_F(BulletEffectsTest, TheExplosionReachesTheHeroWhoReportsHitThenTrigger)
{
    _default_fish_size = 1.0f;
    struct Sent {
        int code;
        std::string body;
    };
    std::vector<Sent> sent;
    DatabaseMgr::newInstance();
    CGameSession* session = CGameSession::newInstance();
    session->m_sendTap = [&](const INetPacket& p) {
        sent.push_back({p.GetOpcode(), std::string((const char*)p.Data(), p.Size())});
    };
    Hero* hero = testkit::PlaceTestHero({1.05f, 0, 0});
    GameItemBullet* bullet = Lying(true);
    EXPECT_FALSE(bullet->UpdateBullet(1));
    EXPECT_TRUE(bullet->IsFinished());
    EXPECT_FALSE(bullet->UpdateBullet(49));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(bullet->UpdateBullet(50)) << "a hit on the finishing explosion lets it go";
    ASSERT_EQ(2u, sent.size()) << "hit report, then the item's trigger";
    EXPECT_EQ(2406, sent[0].code);
    EXPECT_EQ(testkit::BodyWriter().guid(hero->GetGUID()).guid(0).u32(7).u32(2).u32(bullet->m_bulletId).str(),
              sent[0].body);
    EXPECT_EQ(2397, sent[1].code);
    EXPECT_EQ(testkit::BodyWriter().guid(hero->GetGUID()).u32(7).i32(-1).guid(0).u32(2).u32(94).str(), sent[1].body);
    bullet->UpdateBullet(50);
    EXPECT_EQ(2u, sent.size()) << "a single-hit bullet reports once";
    CGameSession::s_instance = nullptr;
    delete session;
    delete DatabaseMgr::s_instance.exchange(nullptr);
}

// With nobody in reach a finished bullet stays while its end effect plays (500 ms here, not the
// explosion's 700) and goes once the effect is gone; without an end effect it goes at once.
TEST_F(BulletEffectsTest, TheExplosionLastsAsLongAsTheEndEffect)
{
    GameItemBullet* bare = Lying(false);
    EXPECT_TRUE(bare->UpdateBullet(1)) << "no end effect: nothing explodes";

    GameItemBullet* bullet = Lying(true);
    EXPECT_FALSE(bullet->UpdateBullet(1));
    ASSERT_TRUE(effects->IsAlive(bullet->m_endEffect));
    int elapsed = 0;
    bool gone = false;
    while (!gone && elapsed < 2000) {
        elapsed += 50;
        EngRoot()->onAnimate(eng::u32(elapsed));
        effects->Update(50);
        gone = bullet->UpdateBullet(50);
    }
    EXPECT_TRUE(gone);
    EXPECT_GE(elapsed, 500);
    EXPECT_LT(elapsed, 700) << "the effect's own life, not the explosion's";
    EXPECT_FALSE(effects->IsAlive(bullet->m_endEffect));
}

} // namespace bullet_effects_test
