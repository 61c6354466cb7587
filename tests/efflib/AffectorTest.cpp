/*
 * Checks what each affector does to a particle in a single step. An affector's update prepares
 * what its particles share, such as the vortex axis or the random fire flag, and affect then
 * changes one particle, so update has to run first where that state matters. An emitter's own
 * update drives both. Times are in milliseconds at 30 frames a second, which makes the usual 33 ms
 * step 0.99 of a frame.
 */
#include "support/ResFileManagerListener.h"
#include "EfflibRig.h"

#include "EffectEditor/Efflib/Affectors.h"

#include <gtest/gtest.h>

#include <cmath>

using efftest::Rig;
using V3 = eng::core::vector3d<float>;

namespace {

IParticle* movingParticle(Rig& rig, const V3& speed)
{
    // Emitted by hand, so no emitter step has touched the particle before the affector does.
    IEmitter* e = rig.MakeEmitter(0);
    IParticle* p = e->emit();
    p->m_speed = speed;
    return p;
}

} // namespace

TEST(AffectorTest, AccelerationMultipliesTheSpeed)
{
    Rig rig;
    // The factor applies per whole frame, scaled to the step: 10 * (1 + (2 - 1) * 0.99) = 19.9,
    // and for 0.5 it is 10 * (1 - 0.5 * 0.99) = 5.05.
    const struct {
        float factor;
        float speed;
    } cases[] = {{1.0f, 10.0f}, {2.0f, 19.9f}, {0.5f, 5.05f}};
    for (const auto& c : cases) {
        IParticle* p = movingParticle(rig, V3(10, 0, 0));
        AffectorAcc acc(1);
        acc.m_strength.SetConstant(c.factor);
        acc.affect(p, 33);
        EXPECT_NEAR(p->m_speed.X, c.speed, 1e-4f) << c.factor;
    }
}

TEST(AffectorTest, GravityPullsAlongItsDirection)
{
    Rig rig;
    IParticle* p = movingParticle(rig, V3(1, 2, 3));
    AffectorGravity gravity(1);
    gravity.m_strength.SetConstant(3.0f);
    // A zero direction can't be normalised; the speed must stay as it is and not turn into NaN.
    gravity.m_pullDirection.SetConstant(V3(0, 0, 0));
    gravity.affect(p, 33);
    EXPECT_EQ(p->m_speed, V3(1, 2, 3));
    // The length of 7 doesn't count, just the direction: the strength of 3 alone sets the pull.
    gravity.m_pullDirection.SetConstant(V3(0, -7, 0));
    gravity.affect(p, 33);
    EXPECT_NEAR(p->m_speed.Y, 2.0f - 3.0f * 0.99f, 1e-5f);
}

TEST(AffectorTest, RandomFiresAtMostOncePerInterval)
{
    Rig rig;
    IParticle* p = movingParticle(rig, V3(0, 0, 0));
    AffectorRandom random(1);
    random.m_impulseX = random.m_impulseY = random.m_impulseZ = 1.0f;
    random.m_interval = 0;
    random.update(10, nullptr);
    EXPECT_TRUE(random.m_fire);
    random.update(10, nullptr);
    EXPECT_FALSE(random.m_fire) << "the clock did not advance";
    random.affect(p, 33);
    random.affect(p, 33);
    EXPECT_EQ(p->m_speed, V3(0, 0, 0)) << "nothing while not firing";
    random.update(11, nullptr);
    random.affect(p, 33);
    // All three impulses are 1, yet the kick has length 1 and not 1.73, the length of (1, 1, 1).
    EXPECT_NEAR(p->m_speed.getLength(), 1.0f, 1e-5f);

    random.m_interval = 3; // 100 ms
    // The last firing was at 11, so 111 is exactly 100 ms later and still too early: more than the
    // interval has to pass.
    random.update(111, nullptr);
    EXPECT_FALSE(random.m_fire);
    random.update(112, nullptr);
    EXPECT_TRUE(random.m_fire);
}

TEST(AffectorTest, VortexPushesAcrossItsAxisAndTurnsAboutIt)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter(0);
    AffectorVortex vortex(1);
    vortex.m_axisTrack.SetConstant(V3(0, 0, 3));
    vortex.m_strength.SetConstant(2.0f);
    vortex.m_mode = 1;
    // Normalises the track's (0, 0, 3) into m_axis, which affect relies on.
    vortex.update(0, e);
    EXPECT_EQ(vortex.m_axis, V3(0, 0, 1));
    IParticle* along = e->emit();
    // Motion along the axis has no sideways direction to push in, so the speed stays unchanged.
    along->m_speed.set(0, 0, 4);
    vortex.affect(along, 33);
    EXPECT_EQ(along->m_speed, V3(0, 0, 4));
    IParticle* across = e->emit();
    across->m_speed.set(1, 0, 0);
    vortex.affect(across, 33);
    // Z cross X is +Y, and the push is the full strength of 2, not scaled by the step.
    EXPECT_NEAR(across->m_speed.Y, 2.0f, 1e-5f);

    // Turn mode: a quarter turn about +Z, positions about the emitter.
    e->setPosition(V3(1, 0, 0));
    // The turn is about the emitter's absolute position, which has to be brought up to date after
    // the move.
    e->updateAbsolutePosition();
    vortex.m_mode = 0;
    vortex.m_strength.SetConstant((float)M_PI / 2);
    IParticle* p = e->emit();
    p->m_speed.set(1, 0, 0);
    // The offset from the emitter is (1, 0, 0); a quarter turn makes it (0, 1, 0), so the particle
    // ends at (1, 1, 0).
    p->m_position.set(2, 0, 0);
    vortex.affect(p, 33);
    EXPECT_NEAR(p->m_speed.X, 0.0f, 1e-5f);
    EXPECT_NEAR(p->m_speed.Y, 1.0f, 1e-5f);
    EXPECT_NEAR(p->m_position.X, 1.0f, 1e-5f);
    EXPECT_NEAR(p->m_position.Y, 1.0f, 1e-5f);
}

TEST(AffectorTest, DisabledAffectorNeitherUpdatesNorAffects)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter(1);
    AffectorRandom* random = new AffectorRandom(1);
    random->m_impulseX = 100;
    random->m_enabled = false;
    AffectorAcc* acc = new AffectorAcc(2);
    acc->m_strength.SetConstant(3.0f);
    acc->m_enabled = false;
    e->AddAffector(random);
    e->AddAffector(acc);
    // This first step brings the particle into being; its speed is then set by hand, so the next
    // step shows whether an affector touched it.
    e->update(33);
    ASSERT_EQ(e->m_particles.size(), 1u);
    e->m_particles[0]->m_speed.set(0, 1, 0);
    e->update(33);
    EXPECT_FALSE(random->m_fire);
    EXPECT_EQ(e->m_particles[0]->m_speed, V3(0, 1, 0));
    acc->m_enabled = true;
    e->update(33);
    EXPECT_NEAR(e->m_particles[0]->m_speed.Y, 1.0f + 2.0f * 0.99f, 1e-5f);
}

TEST(AffectorTest, ClonesCopyTracksAndStartFresh)
{
    AffectorVortex vortex(4);
    vortex.m_axisTrack.SetConstant(V3(0, 1, 0));
    vortex.m_axis.set(0, 1, 0);
    vortex.m_enabled = false;
    IAffector* copy = vortex.clone();
    AffectorVortex* v = dynamic_cast<AffectorVortex*>(copy);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->m_id, 4);
    EXPECT_FALSE(v->m_enabled);
    // The axis is worked out by update, so a clone starts without it; the id, the enabled flag and
    // the track are copied.
    EXPECT_EQ(v->m_axis, V3(0, 0, 0));
    // Changing the original's key afterwards shows that the clone owns its own keys.
    vortex.m_axisTrack.Keys[0].Value = V3(9, 9, 9);
    EXPECT_EQ(v->m_axisTrack.getDataAtTime(0), V3(0, 1, 0));
    delete copy;
}
