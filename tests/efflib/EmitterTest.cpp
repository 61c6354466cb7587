/*
 * Checks emitters by stepping them by hand and reading their fields, their vertex and index arrays
 * and the calls recorded by a test driver, so no graphics context is needed. Each test makes its
 * own rig and takes an emitter from it. Time reaches an emitter in two ways: update() takes the
 * elapsed milliseconds, while onAnimate() takes the scene's absolute time, works out the step
 * itself and also deals with pausing, placement and culling. Settings such as delay, duration and
 * life are in frames, about 33 ms each. The library's static counters and flags outlive a rig, so
 * tests that use them reset them.
 */
#include "support/ResFileManagerListener.h"
#include "EfflibRig.h"

#include "EffectEditor/Efflib/Affectors.h"
#include "eng/scene/CDummyTransformationSceneNode.h"
#include "authoring/BeffWriter.h"
#include "support/MaterialTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using efftest::Rig;

namespace {

// The size of m_particles is no measure of this, because dead particles stay in the list until a
// burst reuses them.
int liveCount(const IEmitter& e)
{
    int n = 0;
    for (const IParticle* p : e.m_particles)
        n += p->m_dead ? 0 : 1;
    return n;
}

// Every emitter of the subtree and the particles they hold.
void countEmitters(eng::scene::ISceneNode* node, size_t& emitters, size_t& particles)
{
    // The node itself is not counted, only what hangs below it. The walk also goes through
    // children that are not emitters, since emitters may sit deeper down.
    for (eng::scene::ISceneNode* child = node->getChildren().front(); child; child = child->SiblingLink.Next) {
        if (auto* e = dynamic_cast<IEmitter*>(child)) {
            ++emitters;
            particles += e->m_particles.size();
        }
        countEmitters(child, emitters, particles);
    }
}

} // namespace

TEST(EmitterTest, ReportsItsNodeType)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter();
    EXPECT_EQ(e->getType(), 0x74696D65u);
    // MakeEmitter adds no child itself: the constructor hangs the emitter under the effect it is
    // given.
    EXPECT_EQ(e->getParent(), rig.effect);
    EXPECT_EQ(e->getAutomaticCulling(), eng::scene::CULLING_FRUSTUM_BOX);
}

TEST(EmitterTest, StartDelayHoldsTheClock)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter();
    e->m_startFrame = 3;
    const struct {
        int elapsed, time;
        size_t particles;
    } steps[] = {{40, 0, 0}, {80, 0, 0}, {120, 21, 0}, {120, 61, 1}};
    // Three frames of delay are 99 ms. The third step brings the delay to 120 ms and hands the
    // surplus of 21 ms to the clock, but emits nothing. The fourth leaves m_delayElapsed alone,
    // brings the clock to 21 + 40 = 61 and emits.
    for (const auto& s : steps) {
        e->update(40);
        EXPECT_EQ(e->m_delayElapsed, s.elapsed);
        EXPECT_EQ(e->m_time, s.time);
        // The first update after the delay emits at once.
        EXPECT_EQ(e->m_particles.size(), s.particles);
    }
}

TEST(EmitterTest, SetDelayTimeCountsDownFirst)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter();
    // This delay is in milliseconds, and its surplus is not passed on: the second step overshoots
    // 50 ms by 30, yet the clock stays at 0 and starts with the whole third step.
    e->SetDelayTime(50);
    e->update(40);
    e->update(40);
    EXPECT_EQ(e->m_time, 0);
    EXPECT_TRUE(e->m_particles.empty());
    e->update(40);
    EXPECT_EQ(e->m_time, 40);
}

TEST(EmitterTest, DurationEndsTheEmission)
{
    for (bool kill : {false, true}) {
        Rig rig;
        IEmitter* e = rig.MakeEmitter();
        // Ten frames at 30 per second are 333.3 ms, which is why 333 is still inside and 334 is
        // past the end.
        e->m_duration = 10;
        e->m_killAtEnd = kill;
        e->update(333);
        EXPECT_EQ(e->m_particles.size(), 1u) << "333 ms still emits";
        e->update(1);
        EXPECT_EQ(e->m_particles.size(), 1u) << "334 ms is over";
        // With m_killAtEnd the particle is only marked dead and keeps its slot, while the mesh
        // buffer is released. Without it the particle lives on and the buffer must stay for
        // drawing it.
        EXPECT_EQ(liveCount(*e), kill ? 0 : 1);
        EXPECT_EQ(e->m_meshBuffer == nullptr, kill);
    }
}

TEST(EmitterTest, IntervalSpacesTheBursts)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter(3);
    e->m_emitInterval = 2; // 66 ms
    // The clock reads 33, 66, 99 and 132. The burst at 33 is the first and needs no wait; at 99
    // exactly 66 ms have passed, which is not enough; at 132 it is 99 ms, so the second burst
    // follows. Two bursts of three make six.
    for (int i = 0; i < 4; ++i)
        e->update(33);
    // Bursts at 33 and 132 ms: 66 ms is not more than the interval after 33.
    EXPECT_EQ(e->m_particles.size(), 6u);
    // The comparison is strict for an interval of 0 too: 0 ms since the last burst does not exceed
    // it, 1 ms does.
    e->m_emitInterval = 0;
    e->update(0);
    EXPECT_EQ(e->m_particles.size(), 6u) << "no time passed, no burst";
    e->update(1);
    EXPECT_EQ(e->m_particles.size(), 9u);
}

TEST(EmitterTest, StopGivesAnEndlessEmitterAnEnd)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter();
    e->m_startFrame = 2;
    e->m_killAtEnd = false;
    EXPECT_FALSE(e->IsFinished());
    e->m_time = 1000;
    // Stop turns the time already run into a duration: 1000 ms at 30 frames per second are 30
    // frames. Emission therefore ends now, and the emitter can count as finished once its
    // particles have had their time.
    e->Stop();
    EXPECT_EQ(e->m_duration, 30);
    // 30 + 2 + 30 (life) frames.
    e->m_time = 2066;
    EXPECT_FALSE(e->IsFinished());
    e->m_time = 2067;
    EXPECT_TRUE(e->IsFinished());
    // Particles killed with the emission need no time to die out, so their life drops out of the
    // sum: 30 + 2 frames are 1066.7 ms.
    e->m_killAtEnd = true;
    e->m_time = 1066;
    EXPECT_FALSE(e->IsFinished());
    e->m_time = 1067;
    EXPECT_TRUE(e->IsFinished());
}

TEST(EmitterTest, AThousandLiveParticlesAtMostAndTheDeadAreReused)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter(400);
    e->m_particleDesc->m_life = 1000;
    // The list grows to 400, then 800, and the third burst is cut to the 200 that still fit. The
    // life of 1000 frames keeps any of them from dying meanwhile.
    for (int i = 0; i < 3; ++i)
        e->update(33);
    EXPECT_EQ(e->m_particles.size(), 1000u);
    // A billboard takes four vertices and six indices, two triangles. Particles hold raw pointers
    // into this array, so they have to be pointed at their blocks again whenever it grows and
    // moves; the loop at the end of the test checks that.
    EXPECT_EQ(e->m_vertices.size(), 4000u);
    EXPECT_EQ(e->m_indices.size(), 6000u);
    EXPECT_EQ(e->GetIdleParticle(), nullptr);
    IParticle* dead = e->m_particles[517];
    dead->m_dead = true;
    EXPECT_EQ(e->GetIdleParticle(), dead);
    // With the list full, the burst of 400 finds only the one dead slot. That particle is revived
    // and the rest of the burst is dropped.
    e->update(33);
    EXPECT_EQ(e->m_particles.size(), 1000u);
    EXPECT_FALSE(dead->m_dead);
    // Every particle still points at its own block.
    for (size_t i = 0; i < e->m_particles.size(); ++i)
        ASSERT_EQ(e->m_particles[i]->m_firstVertex, &e->m_vertices[i * 4]);
}

// Rebuilt for every particle, a burst of a thousand would copy its growing vertices a thousand times.
TEST(EmitterTest, ABurstBuildsItsMeshBufferOnceAfterItsLastParticle)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter(400);
    e->m_particleDesc->m_life = 1000;
    // Only the difference counts, because buffers may have been made before the burst.
    const auto made = rig.driver.BuffersMade;
    e->update(33);
    ASSERT_EQ(e->m_particles.size(), 400u);
    EXPECT_EQ(rig.driver.BuffersMade - made, 2); // its vertices and its indices
    ASSERT_TRUE(e->m_meshBuffer);
    EXPECT_EQ(e->m_meshBuffer->VertexStreams->getVertexCount(), 1600u);
    // A later burst into a full emitter reuses the dead and keeps the buffer.
    e->m_particles[3]->m_dead = true;
    e->m_particles[250]->m_dead = true;
    e->m_emitCount.SetConstant(5);
    e->update(33);
    // Of the five new particles two take the dead slots and three are appended: 400 + 3.
    EXPECT_EQ(e->m_particles.size(), 403u);
    EXPECT_FALSE(e->m_particles[3]->m_dead);
    EXPECT_FALSE(e->m_particles[250]->m_dead);
    for (size_t i = 0; i < e->m_particles.size(); ++i)
        ASSERT_EQ(e->m_particles[i]->m_firstVertex, &e->m_vertices[i * 4]);
}

TEST(EmitterTest, IndicesSkipDeadParticles)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter(3);
    e->update(33);
    ASSERT_EQ(e->m_particles.size(), 3u);
    ASSERT_TRUE(e->m_meshBuffer);
    // A lifespan of 0 lets the next update kill the middle particle in the regular way. Emission
    // is turned off because a burst in that same update could revive the slot.
    e->m_particles[1]->m_lifespan = 0;
    e->m_emitting = false;
    e->update(33);
    const std::vector<eng::u16> expected = {0, 2, 1, 1, 2, 3, 8, 10, 9, 9, 10, 11};
    // Particle i uses the vertices from 4i on, so the first gives 0 to 3, the third gives 8 to 11,
    // and 4 to 7 are missing. The live indices are packed at the front. Only these 12 are
    // compared, and the element count of 12 limits the draw to them, while the vertex buffer keeps
    // all 12 vertices, the dead ones included.
    EXPECT_EQ(std::vector<eng::u16>(e->m_indices.begin(), e->m_indices.begin() + 12), expected);
    EXPECT_EQ(e->m_meshBuffer->PrimitiveStream.ElementCount, 12u);
    EXPECT_EQ(e->m_meshBuffer->PrimitiveStream.IndexType, eng::video::EIT_16BIT);
    EXPECT_EQ(e->m_meshBuffer->VertexStreams->begin()->Stride, 24);
    EXPECT_EQ(e->m_meshBuffer->VertexStreams->getVertexCount(), 12u);
}

TEST(EmitterTest, ParticleTypeChangeReleasesTheParticles)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter(2);
    e->update(33);
    // Setting the type it already has must not cost the emitter its particles.
    e->m_particleDesc->SetParticleType(0);
    EXPECT_EQ(e->m_particles.size(), 2u);
    // Another type can need another particle class and vertex layout, so nothing of the old one
    // may stay. m_lastEmitted is cleared as well, or it would point at a released particle.
    e->m_particleDesc->SetParticleType(1);
    EXPECT_TRUE(e->m_particles.empty());
    EXPECT_TRUE(e->m_vertices.empty());
    EXPECT_EQ(e->m_lastEmitted, nullptr);
    // An unknown type gives no particle: the emitter emits nothing.
    e->m_particleDesc->SetParticleType(9);
    e->update(33);
    EXPECT_TRUE(e->m_particles.empty());
}

TEST(EmitterTest, RibbonLayoutUsesTenVerticesAndDrawsFromThreeParticles)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter(2);
    e->m_particleDesc->SetParticleType(4);
    e->update(33);
    EXPECT_EQ(e->m_vertices.size(), 20u);
    // Each ribbon particle takes 10 vertices and 24 indices, against 4 and 6 for a billboard.
    EXPECT_EQ(e->m_indices.size(), 48u);
    rig.driver.clearCalls();
    e->render(nullptr);
    // Two particles are too few for a ribbon, so nothing is drawn. The next burst makes four, and
    // these go out in a single draw.
    EXPECT_TRUE(rig.driver.Draws.empty());
    e->update(33);
    e->render(nullptr);
    EXPECT_EQ(rig.driver.Draws.size(), 1u);
}

TEST(EmitterTest, RenderDrawsOneBufferWithTheDefinitionsMaterial)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter(5);
    e->setPosition(eng::core::vector3d<float>(1, 2, 3));
    e->updateAbsolutePosition();
    e->update(33);
    rig.driver.clearCalls();
    // The counter is static and keeps what earlier tests added, so it starts from 0 here.
    EffInstance::s_emitterRendered = 0;
    e->render(nullptr);
    ASSERT_EQ(rig.driver.Draws.size(), 1u);
    EXPECT_EQ(rig.driver.Draws[0].Material, "");
    EXPECT_EQ(rig.driver.callsStartingWith("world").size(), 1u);
    EXPECT_EQ(EffInstance::s_emitterRendered.load(), 1);
    // World transform by the definition's flags.
    const struct {
        bool move, turn;
        float x;
    } cases[] = {{false, false, 0}, {true, false, 1}, {true, true, 1}};
    // Element 12 of the matrix is the X translation, and the emitter stands at x = 1. Without the
    // move flag the draw must not be shifted by it; adding rotation must not lose the shift.
    for (const auto& c : cases) {
        e->m_particleDesc->m_moveWithEmitter = c.move;
        e->m_particleDesc->m_rotateWithEmitter = c.turn;
        rig.driver.clearCalls();
        e->render(nullptr);
        EXPECT_FLOAT_EQ(rig.driver.Draws.at(0).World[12], c.x);
    }
    // Nothing for an alpha controller or a hidden emitter.
    rig.driver.clearCalls();
    e->setVisible(false);
    e->render(nullptr);
    e->setVisible(true);
    e->m_type = 5;
    e->render(nullptr);
    EXPECT_TRUE(rig.driver.Draws.empty());
}

TEST(EmitterTest, AnimationStepsTheClockAndCapsLongGaps)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter();
    e->onAnimate(0);
    // The first call sets the starting time, so this one is a step of 40 ms.
    e->onAnimate(40);
    EXPECT_EQ(e->m_time, 40);
    // The gap is 10000 ms but only 33 are added: 40 + 33 = 73. The step back to 5000 is treated
    // alike and gives 106.
    e->onAnimate(10040);
    EXPECT_EQ(e->m_time, 73);
    // A clock that went backwards counts as a long gap.
    e->onAnimate(5000);
    EXPECT_EQ(e->m_time, 106);
    // While paused the clock stands but the time is remembered.
    e->SetPaused(true);
    e->onAnimate(5100);
    EXPECT_EQ(e->m_time, 106);
    e->SetPaused(false);
    // Measured from the paused call at 5100, the step is 40 ms and the clock reaches 146. Had the
    // pause not stored the time, the step would run from 5000.
    e->onAnimate(5140);
    EXPECT_EQ(e->m_time, 146);
}

// An emitter made seconds into the scene starts its clock at its first step: a short effect
// does not jump through its emission at once.
TEST(EmitterTest, TheClockStartsAtTheFirstStep)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter();
    e->onAnimate(1500);
    EXPECT_EQ(e->m_time, 0);
    e->onAnimate(1533);
    EXPECT_EQ(e->m_time, 33);
}

TEST(EmitterTest, PlacementFollowsTheParentByItsFlags)
{
    Rig rig;
    rig.effect->setPosition(eng::core::vector3d<float>(2, 0, 0));
    rig.effect->updateAbsolutePosition();
    // No particles: they would keep the box in view.
    IEmitter* e = rig.MakeEmitter(0);
    e->m_positionX.SetConstant(1.0f);
    e->onAnimate(0);
    // The parent's 2 plus 1 from the emitter's own position track.
    EXPECT_FLOAT_EQ(e->getAbsolutePosition().X, 3.0f);
    // Without following, the parent's first translation stays.
    rig.effect->setPosition(eng::core::vector3d<float>(4, 0, 0));
    rig.effect->updateAbsolutePosition();
    e->onAnimate(33);
    EXPECT_FLOAT_EQ(e->getAbsolutePosition().X, 3.0f);
    // Following takes the parent's present position, 4 + 1 = 5, instead of the 2 kept from the
    // first placement.
    e->m_followParent = true;
    e->onAnimate(66);
    EXPECT_FLOAT_EQ(e->getAbsolutePosition().X, 5.0f);
    // Far outside the view the emitter is culled and no longer placed or updated.
    rig.effect->setPosition(eng::core::vector3d<float>(400, 0, 0));
    rig.effect->updateAbsolutePosition();
    e->onAnimate(99);
    const int time = e->m_time;
    // Unlike a pause, a culled step does not store the time. The forced step at 165 is therefore
    // measured from 99 and adds 66 ms, which is short enough not to be capped as a long gap.
    e->onAnimate(132);
    EXPECT_TRUE(e->m_culled);
    EXPECT_EQ(e->m_time, time);
    e->m_forceUpdate = true;
    e->onAnimate(165);
    EXPECT_EQ(e->m_time, time + 66);
}

TEST(EmitterTest, CloneCopiesSettingsTracksAndAffectors)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter(4);
    e->setName("smoke");
    e->m_type = 3;
    e->m_duration = 12;
    // Set so that the test can tell copied settings from this one, which a clone does not take
    // over.
    e->m_seekTarget = true;
    e->m_particleDesc->m_life = 44;
    AffectorRandom* random = new AffectorRandom(9);
    random->m_interval = 3;
    // An interval is a setting and is copied. The last time and the fire flag are running state,
    // and the clone's affector must start with them cleared, or it would carry on in the middle of
    // the source's cycle.
    random->m_lastTime = 500;
    random->m_fire = true;
    e->AddAffector(random);
    IEmitter* clone = e->Clone();
    // The false makes the rig take over the reference that Clone returns.
    rig.emitters.emplace_back(clone, false);
    EXPECT_STREQ(clone->getName(), "smoke_clone");
    EXPECT_EQ(clone->m_type, 3);
    EXPECT_EQ(clone->m_duration, 12);
    EXPECT_FALSE(clone->m_seekTarget);
    EXPECT_EQ(clone->m_particleDesc->m_life, 44);
    EXPECT_EQ(clone->m_emitCount.getDataAtTime(0), 4.0f);
    ASSERT_EQ(clone->m_affectors.size(), 1u);
    const AffectorRandom* copy = dynamic_cast<AffectorRandom*>(clone->m_affectors[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_id, 9);
    EXPECT_EQ(copy->m_interval, 3);
    EXPECT_EQ(copy->m_lastTime, 0);
    EXPECT_FALSE(copy->m_fire);
    // Deep copies: changing the source's track leaves the clone's alone.
    e->m_emitCount.Keys[0].Value = 8;
    EXPECT_EQ(clone->m_emitCount.getDataAtTime(0), 4.0f);
}

TEST(EmitterTest, ScaleMultipliesSizesSpeedsAndGravity)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter();
    e->m_radiusX.SetConstant(1.0f);
    e->m_radiusY.SetConstant(4.0f);
    e->m_randomSpeed.SetConstant(3.0f);
    AffectorGravity* gravity = new AffectorGravity(1);
    gravity->m_strength.SetConstant(5.0f);
    AffectorAcc* acc = new AffectorAcc(2);
    acc->m_strength.SetConstant(5.0f);
    e->AddAffector(gravity);
    e->AddAffector(acc);
    // Both passes scale by 2, so a value scaled for both types grows fourfold: the X radius goes
    // from 1 to 4, the width from 2 to 8, gravity from 5 to 20. The Y radius doubles only in the
    // pass for type 0, and the strength of AffectorAcc stays at 5 throughout.
    for (int type : {0, 2}) {
        e->m_type = type;
        e->Scale(2.0f);
    }
    EXPECT_EQ(e->m_radiusX.getDataAtTime(0), 4.0f);
    EXPECT_EQ(e->m_radiusY.getDataAtTime(0), 8.0f) << "a camera-facing disc keeps its spokes";
    EXPECT_EQ(e->m_randomSpeed.getDataAtTime(0), 12.0f);
    EXPECT_EQ(e->m_particleDesc->m_width.getDataAtTime(0), 8.0f);
    EXPECT_EQ(gravity->m_strength.getDataAtTime(0), 20.0f);
    EXPECT_EQ(acc->m_strength.getDataAtTime(0), 5.0f);
}

TEST(EmitterTest, WeaponTrailJoinsItsQuadsAndSlidesItsTexture)
{
    Rig rig;
    eng::scene::ISceneNode* weapon = new eng::scene::CDummyTransformationSceneNode();
    rig.scene->getRootSceneNode()->addChild(weapon);
    weapon->drop();
    eng::scene::ISceneNode* begin = new eng::scene::CDummyTransformationSceneNode();
    begin->setName("Dummy_Weapon_Start");
    weapon->addChild(begin);
    begin->drop();
    eng::scene::ISceneNode* end = new eng::scene::CDummyTransformationSceneNode();
    // Written in lower case on purpose: the dummies are found whatever the case of their names.
    end->setName("dummy_weapon_end");
    end->setPosition(eng::core::vector3d<float>(0, 2, 0));
    weapon->addChild(end);
    end->drop();
    weapon->updateAbsolutePosition(true);

    IEmitter* e = new IEmitter(rig.effect);
    rig.emitters.emplace_back(e, false);
    e->InitForStripeEffect(weapon, "blade.png");
    EXPECT_EQ(e->getParent(), weapon);
    EXPECT_STREQ(e->m_particleDesc->GetTextureName(), "texture/blade.png");
    e->update(33);
    ASSERT_EQ(e->m_particles.size(), 1u);
    const EffVertex* first = e->m_particles[0]->m_firstVertex;
    // Vertices 0 and 1 hold the older edge of the quad, 2 and 3 the newer one. The first quad has
    // no earlier edge to start from, so both edges are the same.
    EXPECT_EQ(first[0].Pos, first[2].Pos) << "the first quad has zero width";
    begin->setPosition(eng::core::vector3d<float>(1, 0, 0));
    end->setPosition(eng::core::vector3d<float>(1, 2, 0));
    weapon->updateAbsolutePosition(true);
    e->update(33);
    ASSERT_EQ(e->m_particles.size(), 2u);
    first = e->m_particles[0]->m_firstVertex;
    const EffVertex* second = e->m_particles[1]->m_firstVertex;
    // Each quad starts on the edge where the one before it ended, which keeps the trail free of
    // gaps. Its newer edge is where the dummies are now, at x = 1.
    EXPECT_EQ(second[0].Pos, first[2].Pos);
    EXPECT_EQ(second[1].Pos, first[3].Pos);
    EXPECT_FLOAT_EQ(second[2].Pos.X, 1.0f);
    EXPECT_FLOAT_EQ(second[3].Pos.Y, 2.0f);
    // The trail dies after 8 frames; u slides by a fixed step per update, clamped at 0.
    IParticle* p = e->m_particles[1];
    // A long lifespan keeps the updates below from ending the particle while its texture slides.
    p->m_lifespan = 100000;
    // One step is about 0.072, so 0.5 is used up after seven updates. The other seven show that u
    // stays at 0.
    p->m_firstVertex[2].U = 0.5f;
    for (int i = 0; i < 14; ++i)
        p->update(1);
    EXPECT_FLOAT_EQ(p->m_firstVertex[2].U, 0.0f);
    // Only vertex 2 is set, yet vertex 3 is checked: both vertices of the newer edge get the value
    // worked out from vertex 2.
    p->m_firstVertex[2].U = 1.0f;
    p->update(1);
    EXPECT_NEAR(p->m_firstVertex[3].U, 1.0f - 0.0721875f, 1e-6f);
}

TEST(EmitterTest, WeaponTrailWithoutDummiesDrawsZeroWidthQuadsAtTheEmitter)
{
    Rig rig;
    IEmitter* e = new IEmitter(rig.effect);
    rig.emitters.emplace_back(e, false);
    // With neither weapon nor texture name given, the default texture is used and both edges of a
    // quad collapse onto the emitter's own position.
    e->InitForStripeEffect(nullptr, nullptr);
    EXPECT_STREQ(e->m_particleDesc->GetTextureName(), "texture/trail_golden.tga");
    e->setPosition(eng::core::vector3d<float>(1, 1, 0));
    e->onAnimate(0);
    e->onAnimate(33);
    ASSERT_EQ(e->m_particles.size(), 2u);
    for (const IParticle* p : e->m_particles)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(p->m_firstVertex[i].Pos, e->getAbsolutePosition());
}

TEST(EmitterTest, PausesReachChildEmitters)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter();
    IEmitter* child = new IEmitter(nullptr);
    e->addChild(child);
    child->drop();
    e->SetPaused(true);
    e->PauseEmitter(true);
    EXPECT_TRUE(child->m_paused);
    EXPECT_TRUE(child->m_emissionPaused);
    // The call goes to update directly, where SetPaused has no say; that pause is honoured in
    // onAnimate. PauseEmitter only holds back the bursts, so the clock still runs to 33.
    e->update(33);
    EXPECT_TRUE(e->m_particles.empty()) << "no bursts while emission is paused";
    EXPECT_EQ(e->m_time, 33);
}

TEST(EmitterTest, CameraFacingDiscTurnsItsPlaneToTheCamera)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter(0);
    e->m_type = 2;
    e->m_faceCamera = true;
    e->m_rotationZ.SetConstant(0.0f);
    e->onAnimate(0);
    // The disc lies in the emitter's XZ plane: its normal, the Y axis, points along the view.
    const eng::core::CMatrix4<float>& m = e->getAbsoluteTransformation();
    // Element 6 is the Z part of the emitter's Y axis. The camera looks along Z, so its size must
    // be 1. The sign is left open because either side of the disc may face the camera.
    EXPECT_NEAR(std::fabs(m[6]), 1.0f, 1e-4f);
    // With a spin angle the emitter only turns about the view direction.
    e->m_rotationZ.SetConstant(0.5f);
    e->onAnimate(33);
    const eng::core::CMatrix4<float>& spun = e->getAbsoluteTransformation();
    // Element 10 at 1 means the Z axis is not tilted, and element 0 is the cosine of the 0.5
    // radian turn about it, about 0.878.
    EXPECT_NEAR(std::fabs(spun[10]), 1.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(spun[0]), std::cos(0.5f), 1e-4f);
}

TEST(EmitterTest, BurstCountsFromFilesAreBounded)
{
    const struct {
        float count;
        size_t particles;
    } cases[] = {{1e12f, 1000}, {std::nanf(""), 0}, {-5.0f, 0}, {2.9f, 2}};
    // The count is a float and has to be bounded before it becomes an integer, since converting a
    // value out of range, or one that is not a number, is undefined in C++. Fractions are cut off:
    // 2.9 gives 2.
    for (const auto& c : cases) {
        Rig rig;
        IEmitter* e = rig.MakeEmitter();
        e->m_emitCount.SetConstant(c.count);
        e->update(33); // would loop for ever without the bound
        EXPECT_EQ(e->m_particles.size(), c.particles) << c.count;
    }
}

TEST(EmitterTest, DebugBoxesOutlineEachEmitter)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter(2);
    e->update(33);
    const auto materialsOfOneRender = [&] {
        rig.driver.clearCalls();
        e->render(nullptr);
        return rig.driver.callsStartingWith("material").size();
    };
    EXPECT_EQ(materialsOfOneRender(), 1u);
    EffInstance::s_drawDebugBoxes = true;
    EXPECT_EQ(materialsOfOneRender(), 2u) << "the box with the library's material -1";
    // The flag is static, so left on it would add a box to the draws of later tests. The checks
    // above are EXPECTs, which let the test go on to this line even when they fail.
    EffInstance::s_drawDebugBoxes = false;
}

TEST(EmitterTest, ChildEmitterCopiesOfAFileStayBounded)
{
    // A small file: a parent of a thousand particles a burst, each particle carrying copies of
    // its children, which burst a thousand particles each.
    using namespace authoring;
    BeffEmitter child;
    child.duration = -1;
    child.emitCount = BeffConstant(1000.0f);
    child.particle.life = 1000;
    // Copied before it gets children, so the parent has the same endless emission and burst size,
    // and the four children have none of their own.
    BeffEmitter parent = child;
    parent.children = {child, child, child, child};
    BeffWriter w;
    w.Emitter(parent);
    Rig rig;
    testkit::ScopedMaterialLog log;
    ASSERT_TRUE(efftest::load(*rig.effect, w.Bytes()));
    // Without this, culled emitters would stop stepping and the copies might never be made.
    rig.effect->SetEmitterForceUpdate(true);
    for (eng::u32 t = 33; t <= 33 * 4; t += 33)
        rig.scene->getRootSceneNode()->onAnimate(t);
    size_t emitters = 0, particles = 0;
    countEmitters(rig.effect, emitters, particles);
    // Five emitters come from the file itself, the parent and its four children; the rest are
    // copies. Without a limit one burst would make 1000 x 4 = 4000 copies, each ready to emit a
    // thousand particles.
    EXPECT_LE(emitters, 5u + (size_t)k_maxEffectCopies) << "copies carried by particles";
    EXPECT_LE(particles, emitters * 1000u);
    // Reaching the limit must leave a message in the log, so that missing copies can be explained.
    EXPECT_TRUE(log.Log.contains("child emitter copies"));
}

