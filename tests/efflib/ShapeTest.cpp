/*
 * Checks where an emitter's point, sphere and disc shapes put new particles and what speed they
 * give them. A test builds a Rig, takes a plain emitter from shapeEmitter, changes the settings it
 * is about, then emits and compares position and speed with values worked out by hand. Two tests
 * also run update, to look at the emitter's own particle list. The variation tests seed std::rand
 * first, so their samples repeat from run to run.
 */
#include "support/ResFileManagerListener.h"
#include "EfflibRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using efftest::Rig;
using V3 = eng::core::vector3d<float>;

namespace {

// Gives unit radii, no speed or spread and direction +Y, so a test sees just the effect of what it
// sets afterwards. For the disc m_radiusY is the number of spokes, not a length.
IEmitter* shapeEmitter(Rig& rig, int type)
{
    IEmitter* e = rig.MakeEmitter(0);
    e->m_type = type;
    for (CKeyData<float>* t : {&e->m_radiusX, &e->m_radiusY, &e->m_radiusZ})
        t->SetConstant(1.0f);
    e->m_radiusVariation.SetConstant(0);
    e->m_randomSpeed.SetConstant(0.0f);
    e->m_directedSpeed.SetConstant(0.0f);
    e->m_spreadAngle.SetConstant(0.0f);
    e->m_direction.SetConstant(V3(0, 1, 0));
    return e;
}

// Type 3 reaches the disc through the default branch, and so would an unknown type; a test of
// invalid types has to go through update instead.
IParticle* emitOne(IEmitter* e)
{
    switch (e->m_type) {
    case 0:
        return e->emit_point();
    case 1:
        return e->emit_sphere();
    default:
        return e->emit_disc();
    }
}

} // namespace

TEST(ShapeTest, PointEmitterWithoutSpeedsLeavesParticlesAtRest)
{
    Rig rig;
    IEmitter* e = shapeEmitter(rig, 0);
    e->setPosition(V3(1, 2, 3));
    e->updateAbsolutePosition();
    IParticle* p = e->emit_point();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_position, V3(1, 2, 3));
    EXPECT_EQ(p->m_speed, V3(0, 0, 0));
}

TEST(ShapeTest, DiscSpokesSpreadSuccessiveParticles)
{
    const struct {
        float spokes;
        int step;
    } cases[] = {{4, 90}, {3, 120}};
    for (const auto& c : cases) {
        Rig rig;
        IEmitter* e = shapeEmitter(rig, 3);
        e->m_radiusY.SetConstant(c.spokes);
        for (int i = 0; i < 4; ++i) {
            IParticle* p = e->emit_disc();
            ASSERT_NE(p, nullptr);
            // The angle follows the particle's own serial, not i, so the check holds whatever
            // serial the emitter starts with. With 3 spokes, serial 2 sits at 240 degrees and
            // serial 3 is back at 0.
            const double angle = (p->m_serial % (int)c.spokes) * c.step * M_PI / 180;
            EXPECT_NEAR(p->m_position.X, std::cos(angle), 1e-5) << c.spokes << " spokes, particle " << i;
            EXPECT_NEAR(p->m_position.Z, std::sin(angle), 1e-5) << c.spokes << " spokes, particle " << i;
            EXPECT_EQ(p->m_position.Y, 0.0f);
        }
    }
}

TEST(ShapeTest, RadiusVariationPlacesParticlesOnOrInsideTheShape)
{
    const struct {
        int variation;
        // The variation is a percentage that shrinks the radius when positive and grows it when
        // negative: 100 reaches down to the centre, -50 out to 1.5.
        float low, high;
    } cases[] = {{0, 1.0f, 1.0f}, {100, 0.0f, 1.0f}, {-50, 1.0f, 1.5f}};
    for (int type : {1, 3})
        for (const auto& c : cases) {
            Rig rig;
            IEmitter* e = shapeEmitter(rig, type);
            e->m_radiusVariation.SetConstant(c.variation);
            std::srand(3);
            for (int i = 0; i < 60; ++i) {
                IParticle* p = emitOne(e);
                ASSERT_NE(p, nullptr);
                const float length = p->m_position.getLength();
                if (c.variation == 0) {
                    EXPECT_NEAR(length, 1.0f, 1e-5f);
                }
                EXPECT_LE(length, c.high * 1.0001f + 1e-6f) << type << " " << c.variation;
                EXPECT_GE(length, c.low * 0.9999f - 1e-6f) << type << " " << c.variation;
            }
        }
}

TEST(ShapeTest, SpeedVariationScalesWithinItsRange)
{
    const struct {
        int variation;
        // Here the sign works the other way round from the radius: 20 raises a speed of 10 to at
        // most 12, -20 lowers it to at least 8.
        float low, high;
    } cases[] = {{20, 10.0f, 12.0f}, {-20, 8.0f, 10.0f}};
    for (const auto& c : cases) {
        Rig rig;
        IEmitter* e = shapeEmitter(rig, 0);
        e->m_randomSpeed.SetConstant(10.0f);
        e->m_randomSpeedVariation = c.variation;
        std::srand(5);
        float seenLow = 1e9f, seenHigh = 0;
        for (int i = 0; i < 200; ++i) {
            const float s = e->emit_point()->m_speed.getLength();
            seenLow = std::min(seenLow, s);
            seenHigh = std::max(seenHigh, s);
        }
        EXPECT_GE(seenLow, c.low - 1e-3f);
        EXPECT_LE(seenHigh, c.high + 1e-3f);
        // A constant speed of 10 would pass both range checks, so this one proves that the
        // variation is applied at all.
        EXPECT_LT(seenLow, seenHigh) << "the speed varies";
        // Emitted particles are recycled as they die, so 200 fit in fewer than 1000.
    }
}

TEST(ShapeTest, HomingDiscWithoutTargetEmitsNothing)
{
    Rig rig;
    for (int type : {0, 1, 3}) {
        IEmitter* e = shapeEmitter(rig, type);
        e->m_seekTarget = true;
        e->m_directedSpeed.SetConstant(5.0f);
        IParticle* p = emitOne(e);
        // Null is expected for the disc and a particle for the other two.
        EXPECT_EQ(p == nullptr, type == 3) << type;
        if (p) { // the directed part is left out while homing
            EXPECT_EQ(p->m_speed, V3(0, 0, 0));
        }
    }
}

// A set flag leaves the emitter's translation or rotation out of the new particle. The quarter
// turn about Z takes the start (1, 0, 0) to (0, 1, 0) and the direction +Y to -X; the translation
// then adds 10 to X. With both flags clear that gives (10, 1, 0) and speed (-5, 0, 0); with turn
// alone set, (11, 0, 0) and (0, 5, 0).
TEST(ShapeTest, FramesTurnAndMoveUnlessTheDefinitionKeepsThemLocal)
{
    Rig rig;
    IEmitter* e = shapeEmitter(rig, 3);
    e->m_radiusY.SetConstant(4.0f); // serial 0 starts at (1, 0, 0)
    e->m_directedSpeed.SetConstant(5.0f);
    eng::core::CMatrix4<float> m;
    m.setRotationRadians(V3(0, 0, (float)M_PI / 2));
    m.setTranslation(V3(10, 0, 0));
    e->setAbsoluteTransformation(m);
    const struct {
        bool move, turn;
        V3 position, speed;
    } cases[] = {
        {false, false, V3(10, 1, 0), V3(-5, 0, 0)},
        {true, false, V3(0, 1, 0), V3(-5, 0, 0)},
        {false, true, V3(11, 0, 0), V3(0, 5, 0)},
        {true, true, V3(1, 0, 0), V3(0, 5, 0)},
    };
    for (const auto& c : cases) {
        // Puts every case back on spoke 0; otherwise the second would start a quarter turn further
        // on.
        e->m_particleSerial = 0;
        e->m_particleDesc->m_moveWithEmitter = c.move;
        e->m_particleDesc->m_rotateWithEmitter = c.turn;
        IParticle* p = e->emit_disc();
        ASSERT_NE(p, nullptr);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR((&p->m_position.X)[axis], (&c.position.X)[axis], 1e-5f) << c.move << c.turn;
            EXPECT_NEAR((&p->m_speed.X)[axis], (&c.speed.X)[axis], 1e-5f) << c.move << c.turn;
        }
        p->m_dead = true;
    }
}

TEST(ShapeTest, SpreadTurnsTheDirectedPart)
{
    Rig rig;
    IEmitter* e = shapeEmitter(rig, 3);
    e->m_radiusY.SetConstant(4.0f);
    e->m_directedSpeed.SetConstant(2.0f);
    e->m_spreadAngle.SetConstant(90.0f);
    e->m_particleDesc->m_rotateWithEmitter = true;
    // Serial 0 starts at (1, 0, 0): the axis (-1, 0, 0) x (0, 1, 0) = (0, 0, -1).
    IParticle* p = e->emit_disc();
    ASSERT_NE(p, nullptr);
    // Turning +Y by the full 90 degrees about (0, 0, -1) gives +X, so the speed of 2 points
    // outwards.
    EXPECT_NEAR(p->m_speed.X, 2.0f, 1e-5f);
    EXPECT_NEAR(p->m_speed.Y, 0.0f, 1e-5f);
}

TEST(ShapeTest, InvalidShapeEmitsNothing)
{
    Rig rig;
    IEmitter* e = shapeEmitter(rig, 7);
    e->m_emitCount.SetConstant(5.0f);
    // Five particles are asked for, so an empty list means the type was refused.
    e->update(33);
    EXPECT_TRUE(e->m_particles.empty());
}

TEST(ShapeTest, FullEmitterConsumesNoRandomNumbers)
{
    Rig rig;
    IEmitter* e = shapeEmitter(rig, 0);
    e->m_randomSpeed.SetConstant(3.0f);
    e->m_particleDesc->m_life = 1000;
    e->m_emitCount.SetConstant(1000.0f);
    e->update(33);
    ASSERT_EQ(e->m_particles.size(), 1000u);
    // Notes the first number after seed 9 and seeds again. If a refused emission drew even one
    // number, the last std::rand would return a later one.
    std::srand(9);
    const int expected = std::rand();
    std::srand(9);
    for (int type : {0, 1, 3}) {
        e->m_type = type;
        EXPECT_EQ(emitOne(e), nullptr);
    }
    EXPECT_EQ(std::rand(), expected);
}
