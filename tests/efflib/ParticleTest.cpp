/*
 * Emits particles from a test emitter and checks what init and update do to them: lifespan, random
 * draws, texture coordinates, serials, colours, homing, pooling and child emitters. Most tests
 * change the emitter's ParticleDesc and then call init on the same particle, which reads the
 * description again. Random values come from the C library's rand state, so tests that depend on
 * them call srand first. Track times are in frames, update steps in milliseconds.
 */
#include "support/ResFileManagerListener.h"
#include "EfflibRig.h"

#include "EffectEditor/Efflib/EffRandom.h"
#include "eng/scene/CDummyTransformationSceneNode.h"
#include "eng/video/CMaterialRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using efftest::Rig;

namespace {

struct UV {
    float u, v;
};

std::vector<UV> uvOf(IParticle* p)
{
    std::vector<UV> out;
    for (int i = 0; i < 4; ++i)
        out.push_back({p->getVertex(i)->U, p->getVertex(i)->V});
    return out;
}

} // namespace

// A life of 30 frames is 30 x 33.333332 ms, cut to 999. The variation only lengthens it: 10
// percent more is 1099.99, cut to 1099.
TEST(ParticleTest, LifespanFollowsLifeAndVariation)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter();
    e->m_particleDesc->m_lifeVariation = 0;
    IParticle* p = e->emit();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_lifespan, 999);
    e->m_particleDesc->m_lifeVariation = 10;
    for (unsigned seed = 1; seed < 40; ++seed) {
        std::srand(seed);
        p->init(*e->m_particleDesc);
        EXPECT_GE(p->m_lifespan, 999);
        EXPECT_LE(p->m_lifespan, 1099);
    }
    // The same seed gives the same particle.
    std::srand(7);
    p->init(*e->m_particleDesc);
    const int first = p->m_lifespan;
    std::srand(7);
    p->init(*e->m_particleDesc);
    EXPECT_EQ(p->m_lifespan, first);
}

// Replays the random draws from the same seed in the order init makes them: life, three angles,
// three spins, then width and height. A draw added, dropped or moved in init shifts the later
// values and fails here.
TEST(ParticleTest, InitDrawsInItsFixedOrder)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter();
    ParticleDesc& d = *e->m_particleDesc;
    d.m_lifeVariation = 20;
    d.m_angleZ = 1.0f;
    d.m_angleZVariation = 50;
    d.m_spinXVariation = 30;
    d.m_sizeVariation = 40;
    IParticle* p = e->emit();
    std::srand(11);
    p->init(d);
    std::srand(11);
    const double life = effrand::RuleAFactor(20);
    // Declarators in one declaration are evaluated from left to right, so the order of the draws
    // is fixed; as arguments of a single call it would not be.
    const float ax = effrand::RuleBFactor(0), ay = effrand::RuleBFactor(0), az = effrand::RuleBFactor(50);
    const float sx = effrand::RuleBFactor(30);
    // The Y and Z spins have no variation, yet their draws are repeated to keep the replay in step
    // with init.
    effrand::RuleBFactor(0);
    effrand::RuleBFactor(0);
    const int k = effrand::RuleA(40), k2 = effrand::RuleA(40);
    (void)ax;
    (void)ay;
    EXPECT_EQ(p->m_lifespan, (int)(30 * k_frameMs * life));
    EXPECT_FLOAT_EQ(p->m_angle.Z, az);
    EXPECT_FLOAT_EQ(p->m_spinFactor.X, sx);
    // k is a percentage taken off the base size of 2: a k of 25 would leave 1.5. Width and height
    // have separate draws, so the quad need not stay square.
    EXPECT_FLOAT_EQ(p->m_baseWidth, (float)(2.0 * (1 - k * 0.01)));
    EXPECT_FLOAT_EQ(p->m_baseHeight, (float)(2.0 * (1 - k2 * 0.01)));
}

// One rotation step maps (u, v) to (v, 1 - u), and steps count modulo 4, so 7 acts as 3. Flip U
// swaps the rotated coordinates of vertices 0 and 1 and of 2 and 3; flip V swaps 0 with 2 and 1
// with 3. With rotation 1 and flip U, vertex 0 therefore gets (0, 0), which rotation 1 alone gives
// to vertex 1.
TEST(ParticleTest, TextureCoordinatesFollowRotationAndFlips)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter();
    ParticleDesc& d = *e->m_particleDesc;
    IParticle* p = e->emit();
    const struct {
        int rotation;
        short flipU, flipV;
        UV v[4];
    } cases[] = {
        {0, 0, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {1, 0, 0, {{0, 1}, {0, 0}, {1, 1}, {1, 0}}},
        {2, 0, 0, {{1, 1}, {0, 1}, {1, 0}, {0, 0}}},
        {7, 0, 0, {{1, 0}, {1, 1}, {0, 0}, {0, 1}}},
        {1, 1, 0, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {0, 0, 1, {{0, 1}, {1, 1}, {0, 0}, {1, 0}}},
        {0, 1, 1, {{1, 1}, {0, 1}, {1, 0}, {0, 0}}},
    };
    for (const auto& c : cases) {
        d.m_uvRotation = c.rotation;
        d.m_flipU = c.flipU;
        d.m_flipV = c.flipV;
        p->init(d);
        const std::vector<UV> got = uvOf(p);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(got[i].u, c.v[i].u) << "rotation " << c.rotation << " flips " << c.flipU << c.flipV << " vertex " << i;
            EXPECT_EQ(got[i].v, c.v[i].v) << "rotation " << c.rotation << " flips " << c.flipU << c.flipV << " vertex " << i;
        }
    }
}

TEST(ParticleTest, SerialWrapsAfterItsLastValue)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter();
    IParticle* p = e->emit();
    // The particle takes the emitter's current serial before the emitter moves on, so the last
    // value is still handed out and the next particle gets 0.
    e->m_particleSerial = 0x0FFFFFFF;
    p->init(*e->m_particleDesc);
    EXPECT_EQ(p->m_serial, 0x0FFFFFFF);
    EXPECT_EQ(e->m_particleSerial, 0);
    p->init(*e->m_particleDesc);
    EXPECT_EQ(p->m_serial, 0);
}

// Death is decided before movement: with a lifespan of 0, the speed along X must leave the
// position untouched.
TEST(ParticleTest, ZeroLifespanDiesAtOnceWithoutMoving)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter();
    e->m_particleDesc->m_life = 0;
    IParticle* p = e->emit();
    p->m_speed.set(100, 0, 0);
    p->update(33);
    EXPECT_TRUE(p->m_dead);
    EXPECT_EQ(p->m_position.X, 0.0f);
}

// Values outside 0 to 255 are clamped, and the fade level reaches the vertices only when a colour
// track has more than one key. At frame 15 red is 255 / 2, cut to 127, and alpha is 128 x 0.5 =
// 64.
TEST(ParticleTest, ColoursAreClampedAndFollowTheirTracks)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter();
    ParticleDesc& d = *e->m_particleDesc;
    d.m_colorR.SetConstant(300);
    d.m_colorG.SetConstant(-20);
    d.m_colorA.SetConstant(128);
    IParticle* p = e->emit();
    EXPECT_EQ(p->getVertex(2)->Color[0], 255);
    EXPECT_EQ(p->getVertex(2)->Color[1], 0);
    EXPECT_EQ(p->getVertex(2)->Color[3], 128);
    // Single keys keep the colour of init, even with a new fade level.
    rig.effect->m_fadeLevel = 0.5f;
    p->update(33);
    EXPECT_EQ(p->getVertex(0)->Color[3], 128);
    // A moving red track writes the colour with the first alpha key times the fade.
    efftest::Keys<int>(d.m_colorR, {{0, 0}, {30, 255}});
    p->update(467); // age 500: frame 15
    EXPECT_EQ(p->getVertex(1)->Color[0], 127);
    EXPECT_EQ(p->getVertex(1)->Color[3], 64);
    // A moving alpha track wins for alpha.
    efftest::Keys<int>(d.m_colorA, {{0, 200}, {30, 200}});
    p->update(1);
    EXPECT_EQ(p->getVertex(3)->Color[3], 100);
}

TEST(ParticleTest, BlendTypeTwoSetsTheMaterialColour)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter();
    ParticleDesc& d = *e->m_particleDesc;
    d.SetBlendType(2);
    ASSERT_TRUE(d.m_material);
    d.m_materialColorR.SetConstant(10);
    d.m_materialColorG.SetConstant(20);
    d.m_materialColorB.SetConstant(400);
    // Called for its side effect: emitting writes the colour tracks into the material, with blue
    // clamped from 400 to 255.
    e->emit();
    const eng::u16 id = d.m_material->getMaterialRenderer()->getParameterID(eng::video::ESPT_TEXTURE_ENV_COLOR, 0);
    ASSERT_NE(id, 0xFFFF);
    eng::video::SColor colour;
    ASSERT_TRUE(d.m_material->getParameter(id, 0, colour));
    EXPECT_EQ(colour, eng::video::SColor(10, 20, 255, 255));
    // Blend type 1 has no colour parameter: nothing to set, nothing breaks.
    d.SetBlendType(1);
    EXPECT_NE(e->emit(), nullptr);
}

// 10000 ms is far beyond the usual lifespan, so surviving it shows that age is ignored while
// seeking. With the target at X = 5, the later cases start 3, 4.5 and 8 units away, and only the
// nearest dies within the step.
TEST(ParticleTest, HomingParticlesDieWhenTheyPassTheTarget)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter();
    e->m_seekTarget = true;
    IParticle* p = e->emit();
    // Without a target the particle never dies of age.
    p->update(5000);
    p->update(5000);
    EXPECT_FALSE(p->m_dead);

    eng::scene::ISceneNode* target = new eng::scene::CDummyTransformationSceneNode();
    rig.scene->getRootSceneNode()->addChild(target);
    target->setPosition(eng::core::vector3d<float>(5, 0, 0));
    // Nothing animates the scene here, so the node's absolute position has to be brought up to
    // date by hand.
    target->updateAbsolutePosition();
    e->m_target = target;
    const struct {
        float x;
        bool dies;
    } cases[] = {{2.0f, true}, {0.5f, false}, {-3.0f, false}};
    for (const auto& c : cases) {
        p->init(*e->m_particleDesc);
        p->m_position.set(c.x, 0, 0);
        // The speed starts at right angles to the line to the target, so steering has to turn it;
        // the length check shows that it is not rescaled.
        p->m_speed.set(0, 10, 0);
        p->update(10);
        EXPECT_EQ(p->m_dead, c.dies) << c.x;
        if (!c.dies) { // turned towards the target, length kept
            EXPECT_NEAR(p->m_speed.getLength(), 10.0f, 1e-4f);
        }
    }
    // The emitter lets go of the target before the node is released. remove() gives up the scene's
    // reference and drop() the one that came with new.
    e->m_target = nullptr;
    target->remove();
    target->drop();
}

TEST(ParticleTest, PoolKeepsItsCapacityAndLogsThePeak)
{
    // Empties the pool first, so that blocks left by other tests do not count towards the figures
    // below.
    EffInstance::CleanParticlePool();
    std::vector<IParticle*> particles;
    // All 14001 particles are alive at once, because a delete in between would let the next new
    // reuse its block. When they are deleted, the last one finds the pool full at 14000 and is not
    // kept.
    for (int i = 0; i < 14001; ++i)
        particles.push_back(new ParticleBillboard(nullptr));
    for (IParticle* p : particles)
        delete p;
    EXPECT_EQ(ParticleBillboard::s_obj_mem_pool.Count(), 14000);
    // The next particle takes the last block given back.
    IParticle* again = new ParticleBillboard(nullptr);
    EXPECT_EQ(again, particles[13999]);
    delete again;
    testing::internal::CaptureStdout();
    ParticleBillboard::ClearMemPool();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Peak of ParticleBillboard Pool:(14000 / 1400)"), std::string::npos) << out;
    EXPECT_EQ(ParticleBillboard::s_obj_mem_pool.Count(), 0);
}

// The child serves as a template: it is hidden itself, and each emitted particle carries a clone
// under a dummy node that follows the particle's position.
TEST(ParticleTest, ChildEmittersTravelAsClonesOnTheParticle)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter();
    IEmitter* child = new IEmitter(nullptr);
    child->setName("spark");
    child->m_duration = 1;
    // With nothing to emit, the clone has no particles of its own that could delay its removal.
    child->m_emitCount.SetConstant(0.0f);
    child->m_particleDesc->m_life = 1;
    e->addChild(child);
    child->drop();
    IParticle* p = e->emit();
    ASSERT_EQ(p->m_childEmitters.size(), 1u);
    ASSERT_NE(p->m_dummyNode, nullptr);
    EXPECT_STREQ(p->m_childEmitters[0]->getName(), "spark_clone");
    EXPECT_FALSE(child->isVisible());
    EXPECT_EQ(p->m_childEmitters[0]->getParent(), p->m_dummyNode);
    // A finished clone is taken away at the particle's next update.
    p->m_childEmitters[0]->m_time = 1000;
    p->m_position.set(3, 0, 0);
    p->update(10);
    EXPECT_TRUE(p->m_childEmitters.empty());
    EXPECT_FLOAT_EQ(p->m_dummyNode->getPosition().X, 3.0f);
    p->DestroyEmitters();
    EXPECT_EQ(p->m_dummyNode, nullptr);
}
