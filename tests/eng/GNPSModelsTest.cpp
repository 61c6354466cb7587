// The second particle flavour's models, driven without render output.
#include "ParticleSystemTestKit.h"
#include "eng/ps/GNPSColorModel.h"
#include "eng/ps/GNPSGenerationModel.h"
#include "eng/ps/GNPSLifeModel.h"
#include "eng/ps/GNPSMotionModel.h"
#include "eng/ps/GNPSParticle.h"
#include "eng/ps/GNPSSizeModel.h"
#include "eng/ps/GNPSSpinModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

using namespace eng;
using namespace eng::ps;

namespace {

using P = GNPSParticle;
using GSystem = IParticleSystem<P>;

// Puts the particle models together with a render data model that draws nothing, so their
// arithmetic can be tested without a driver. Tests set parameters by name, call init, then call
// update with absolute times in seconds and inspect the particle list. Times often end in .001 so
// that a birth due on the tenth has safely happened. The fixture supplies the world matrix and
// common limits, and a test that needs a fresh system replaces it and runs SetUp again.
std::unique_ptr<GSystem> makeSystem()
{
    return std::unique_ptr<GSystem>(
        PSManager::createParticleSystem<P, GNPSGenerationModel<P>, GNPSSizeModel<P>, GNPSColorModel<P>,
                                        PEmitterModel<P>, GNPSMotionModel<P>, PForcesModel<P>, GNPSSpinModel<P>,
                                        GNPSLifeModel<P>, testkit::PNoRenderDataModel<P>>());
}

// Holds one system and the matrix it points to. Tests that loop over cases assign a new system to
// S and call SetUp by hand, because the new one has neither matrix nor life nor cap.
struct GNPSModelsTest : ::testing::Test {
    std::unique_ptr<GSystem> S = makeSystem();
    core::CMatrix4<f32> World;

    void SetUp() override
    {
        S->WorldMatrix = &World;
        // Longer than the latest time used with this system, about 60 seconds, so no particle dies
        // of age during a test.
        S->setParameter("Life", 100.0f);
        S->setParameter("MaxParticles", 1000);
    }
    // One particle born per update of a tenth of a second.
    void onePerStep()
    {
        S->setParameter("BirthRate", 10.0f);
        S->init();
    }
    // Looks for the latest birth time instead of relying on the order of the list. The list must
    // not be empty, since the result of the search is dereferenced unchecked.
    const P& newest() const
    {
        return *std::max_element(S->Particles.begin(), S->Particles.end(),
                                 [](const P& a, const P& b) { return a.BirthTime < b.BirthTime; });
    }
};

void ExpectRect(const P& p, f32 u0, f32 v0, f32 u1, f32 v1)
{
    EXPECT_FLOAT_EQ(p.TexRect[0], u0);
    EXPECT_FLOAT_EQ(p.TexRect[1], v0);
    EXPECT_FLOAT_EQ(p.TexRect[2], u1);
    EXPECT_FLOAT_EQ(p.TexRect[3], v1);
}

} // namespace

TEST_F(GNPSModelsTest, AtlasCellsFollowInSequenceAcrossUpdatesAndInits)
{
    S->setParameter("TextureSubDiviseH", 2);
    S->setParameter("TextureSubDiviseV", 2);
    onePerStep();
    // Cells run along U first, then V. The fifth particle wraps round to the first cell of the 2
    // by 2 atlas.
    const f32 expected[5][4] = {{0, 0, .5f, .5f}, {.5f, 0, 1, .5f}, {0, .5f, .5f, 1}, {.5f, .5f, 1, 1}, {0, 0, .5f, .5f}};
    for (int i = 0; i < 5; ++i) {
        S->update(0.1f * f32(i + 1) + 0.001f);
        ASSERT_EQ(S->Particles.size(), size_t(i + 1));
        SCOPED_TRACE(i);
        ExpectRect(newest(), expected[i][0], expected[i][1], expected[i][2], expected[i][3]);
    }
    S->init();
    // init sets the clock back to zero, so 0.101 is again the time of one birth.
    S->update(0.101f);
    ExpectRect(newest(), .5f, 0, 1, .5f); // the sixth cell: init does not restart the sequence
}

TEST_F(GNPSModelsTest, AtlasSizesBelowTwoKeepTheWholeTextureAndFlipsSwapIt)
{
    const struct {
        s32 h, v, flipU, flipV;
        f32 rect[4];
    } cases[] = {
        {1, 1, 0, 0, {0, 0, 1, 1}},
        {1, 1, 1, 0, {1, 0, 0, 1}},
        {1, 1, 1, 1, {1, 1, 0, 0}},
        // A dimension below 1 counts as 1: three rows of one column.
        {0, 3, 0, 0, {0, 0, 1, 1.0f / 3}},
        {-4, 1, 0, 1, {0, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "x" << c.v);
        // A new system, not just another init: the cell sequence survives init, and the three-row
        // case expects the first cell.
        S = makeSystem();
        SetUp();
        S->setParameter("TextureSubDiviseH", c.h);
        S->setParameter("TextureSubDiviseV", c.v);
        S->setParameter("FlipU", c.flipU);
        S->setParameter("FlipV", c.flipV);
        onePerStep();
        S->update(0.101f);
        ASSERT_EQ(S->Particles.size(), 1u);
        ExpectRect(S->Particles[0], c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
        // Dividing by a column count of 0 would show up here as an infinite edge.
        EXPECT_TRUE(std::isfinite(S->Particles[0].TexRect[2]));
    }
}

TEST_F(GNPSModelsTest, RandomColoursAreOpaque)
{
    S->setParameter("RandomColor", 1);
    S->setParameter("BirthRate", 100.0f);
    S->init();
    S->update(0.5f);
    ASSERT_EQ(S->Particles.size(), 50u);
    std::map<u32, int> colours;
    for (const P& p : S->Particles) {
        EXPECT_EQ(p.Color.getAlpha(), 255u);
        ++colours[p.Color.color];
    }
    // Fifty random colours may collide now and then, so the bound leaves room while still failing
    // if they share a few values.
    EXPECT_GT(colours.size(), 40u);
}

TEST_F(GNPSModelsTest, CapMovesBySpreadAtEveryInitAndStaysPositive)
{
    std::map<s32, int> seen;
    // Fifty seeds spread over the positive range; the last sum is 2000000051, which still fits in
    // 32 signed bits.
    for (s32 seed = 1; seed < 2000000000; seed += 40000001) {
        auto s = makeSystem();
        s->Seed = seed;
        s->setParameter("MaxParticles", 10);
        s->setParameter("MaxParticlesVariation", 4);
        s->init();
        const s32 cap = *static_cast<s32*>(s->getParameter("MaxParticles"));
        // A spread of 4 moves the cap by at most 3 either way, so 10 becomes 7 to 13. The result
        // is written back into the parameter, which is why the second init below starts from it.
        ASSERT_GE(cap, 7);
        ASSERT_LE(cap, 13);
        ++seen[cap];
        s->init();
        const s32 again = *static_cast<s32*>(s->getParameter("MaxParticles"));
        EXPECT_LE(std::abs(again - cap), 3) << "a second init moves the cap from its current value";
    }
    EXPECT_GE(seen.size(), 5u);

    S->setParameter("MaxParticles", 1);
    S->setParameter("MaxParticlesVariation", 1000);
    // The cap drifts from init to init, and a spread of 1000 around 1 would often take it below
    // zero; the floor of 1 has to hold each time.
    for (int i = 0; i < 20; ++i) {
        S->init();
        EXPECT_GE(*static_cast<s32*>(S->getParameter("MaxParticles")), 1);
    }
}

// A cap and a rate from a bad file: 16-bit indices draw no more than 65536 vertices, so more
// live particles than that only cost memory (a large enough cap ran the client out of it).
TEST_F(GNPSModelsTest, ACapFromABadFileStaysWithinWhatCanBeDrawn)
{
    // A huge cap, a modest cap with a huge spread, and the largest signed value, where adding
    // anything would overflow.
    const struct {
        s32 max, variation;
    } cases[] = {{1000000, 0}, {60000, 2000000000}, {2147483647, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max);
        auto s = makeSystem();
        s->setParameter("Life", 100.0f);
        s->setParameter("MaxParticles", c.max);
        s->setParameter("MaxParticlesVariation", c.variation);
        s->setParameter("BirthRate", 200000.0f);
        s->init();
        const s32 cap = *static_cast<s32*>(s->getParameter("MaxParticles"));
        EXPECT_GE(cap, 1);
        EXPECT_LE(cap, 65536);
        // One second at this rate asks for 200000 births, so it is the bounded cap that keeps the
        // list within 65536.
        s->update(1.0f);
        EXPECT_LE(s->Particles.size(), 65536u);
    }
}

TEST_F(GNPSModelsTest, RewindRemovesLaterBirthsAndReproducesTheEarlierState)
{
    S->setParameter("BirthRate", 10.0f);
    S->setParameter("Direction", core::vector3df(0, 0, 5));
    S->setParameter("Speed", 2.0f);
    S->init();
    // Birth time, z and age of the particles born before t.
    const auto bornBefore = [&](f32 t) {
        std::vector<std::array<f32, 3>> out;
        for (const P& p : S->Particles)
            if (p.BirthTime < t)
                out.push_back({p.BirthTime, p.Position.Z, p.Age});
        std::sort(out.begin(), out.end());
        return out;
    };
    // Times come from whole milliseconds, so rounding does not build up and the step at 2000 is
    // exactly 2.0, the value the rewind goes back to.
    for (int ms = 100; ms <= 2000; ms += 100)
        S->update(ms / 1000.0f);
    const auto at2 = bornBefore(2.0f);
    ASSERT_LT(at2.size(), S->Particles.size()) << "some are born at 2.0 itself";
    for (int ms = 2100; ms <= 3000; ms += 100)
        S->update(ms / 1000.0f);
    S->update(2.0f);
    EXPECT_EQ(S->CurrentTime, 2.0f);
    EXPECT_EQ(S->PreviousTime, 3.0f);
    const auto rewound = bornBefore(1e9f);
    ASSERT_EQ(rewound.size(), at2.size()) << "the particles born at 2.0 or later are gone";
    for (size_t i = 0; i < at2.size(); ++i) {
        EXPECT_EQ(rewound[i][0], at2[i][0]);
        // Birth times must match exactly, but position and age were carried forward and back
        // again, which costs some rounding.
        EXPECT_NEAR(rewound[i][1], at2[i][1], 1e-3f);
        EXPECT_NEAR(rewound[i][2], at2[i][2], 1e-3f);
    }
}

TEST_F(GNPSModelsTest, ScaleCurvesClampTheirIndexAndAMissingCurveIsOne)
{
    const f32 samples[3] = {0.5f, 0.25f, 0.125f};
    FloatScaleCurve speed{3, samples};
    S->setParameter("BirthRate", 10.0f);
    S->setParameter("Direction", core::vector3df(0, 0, 5));
    S->setParameter("Speed", 2.0f);
    S->setParameter("SpeedScaleOverLife", 1);
    S->setParameter("SpeedScale", &speed);
    S->init();
    S->update(0.101f);
    ASSERT_EQ(S->Particles.size(), 1u);
    // Direction (0, 0, 5) normalised, times speed 2 and the first sample.
    EXPECT_FLOAT_EQ(S->Particles[0].Velocity.Z, 1.0f);
    const f32 z = S->Particles[0].Position.Z;
    S->update(0.201f);
    // The birth velocity of 1 already contains the first sample, and the step applies the curve
    // once more: 1 * 0.1 * 0.5 = 0.05. At 0.2 of 100 seconds the index is still 0.
    EXPECT_NEAR(S->Particles[0].Position.Z - z, 1.0f * 0.1f * 0.5f, 1e-5f);

    // Along the clock the index runs past the end: the last sample is read.
    S->setParameter("SpeedScaleOverLife", 0);
    const f32 before = S->Particles[0].Position.Z;
    S->update(60.201f);
    EXPECT_GT(S->Particles.size(), 0u);
    const auto oldest = std::min_element(S->Particles.begin(), S->Particles.end(),
                                         [](const P& a, const P& b) { return a.BirthTime < b.BirthTime; });
    // The step from 0.201 to 60.201 lasts 60 seconds and uses the last sample: 60 * 0.125 = 7.5
    // units. Hundreds of younger particles exist by now, so the first one is found by birth time.
    EXPECT_NEAR(oldest->Position.Z - before, 1.0f * 60.0f * 0.125f, 1e-2f);

    // No curve: speed unscaled.
    S->setParameter("SpeedScale", static_cast<FloatScaleCurve*>(nullptr));
    S->init();
    S->update(0.101f);
    EXPECT_FLOAT_EQ(S->Particles[0].Velocity.Z, 2.0f);
}

TEST_F(GNPSModelsTest, RandomDirectionsGetNoNoise)
{
    S->setParameter("BirthRate", 10.0f);
    S->setParameter("Speed", 3.0f);
    S->setParameter("MotionRandom", 50.0f);
    S->init();
    S->update(0.101f);
    ASSERT_EQ(S->Particles.size(), 1u);
    // A copy, because the next update adds a particle and may move the list's storage.
    const P first = S->Particles[0];
    EXPECT_NEAR(first.Velocity.getLength(), 3.0f, 1e-4f);
    // With no Direction set the emission is random, and then even a MotionRandom of 50 must leave
    // the path straight.
    EXPECT_EQ(first.NoiseAmplitude, 0.0f);
    EXPECT_EQ(first.EmitDirection, core::vector3df(0, 0, 0));
    S->update(0.201f);
    const core::vector3df moved = S->Particles[0].Position - first.Position;
    EXPECT_NEAR((moved - first.Velocity * 0.1f).getLength(), 0.0f, 1e-5f);
}

TEST_F(GNPSModelsTest, StartAngles)
{
    const f32 pi = 3.1415927f;
    // Type 1 takes the phase, in degrees, as the angle. Types 3 and -1 ignore a phase of 90 and
    // start at 0.
    const struct {
        s32 type;
        f32 phase;
        f32 angle;
    } cases[] = {{1, 180, pi}, {1, 90, pi / 2}, {2, 0, 0}, {3, 90, 0}, {-1, 90, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        S = makeSystem();
        SetUp();
        S->setParameter("StartAngleType", c.type);
        S->setParameter("SpinPhase", c.phase);
        // Moving up the screen: the on-screen motion angle is 0.
        S->setParameter("Direction", core::vector3df(0, 1, 0));
        S->setParameter("Speed", 1.0f);
        onePerStep();
        S->update(0.101f);
        ASSERT_EQ(S->Particles.size(), 1u);
        EXPECT_FLOAT_EQ(S->Particles[0].SpinAngle, c.angle);
    }
}

TEST_F(GNPSModelsTest, SpinRateTurnsInDegreesPerSecondOrFollowsTheMotion)
{
    const f32 one = 1.0f;
    FloatScaleCurve unit{1, &one};
    S->setParameter("StartAngleType", 1);
    S->setParameter("SpinTime", 90.0f);
    S->setParameter("SpinScale", &unit);
    onePerStep();
    S->update(0.101f);
    const f32 a = S->Particles[0].SpinAngle;
    S->update(1.101f);
    // Comparing two angles one second apart cancels the spin gained before the first reading: 90
    // degrees a second gives a quarter turn.
    EXPECT_NEAR(S->Particles[0].SpinAngle - a, 3.1415927f / 2, 1e-4f);

    S = makeSystem();
    SetUp();
    S->setParameter("StartAngleType", 1);
    S->setParameter("SpinPhase", 90.0f);
    S->setParameter("SpinTime", 500.0f);
    S->setParameter("SpinKeepAlignedToMotion", 1);
    S->setParameter("Direction", core::vector3df(1, 1, 0));
    S->setParameter("Speed", 1.0f);
    onePerStep();
    S->update(0.101f);
    // The angle stays at the 90 degree phase from birth and is not replaced by the 45 degree slope
    // of the path. The path is straight, so following it adds no turn.
    EXPECT_NEAR(S->Particles[0].SpinAngle, 3.1415927f / 2, 1e-5f);
    for (int i = 2; i < 6; ++i) {
        S->update(0.1f * i + 0.001f);
        const P& p = *std::min_element(S->Particles.begin(), S->Particles.end(),
                                       [](const P& x, const P& y) { return x.BirthTime < y.BirthTime; });
        EXPECT_NEAR(p.SpinAngle, 3.1415927f / 2, 1e-5f) << "SpinTime has no effect";
    }
}

TEST_F(GNPSModelsTest, SizesArePerAxisWithAbsoluteSpread)
{
    S->setParameter("TargetSize", core::vector3df(2, 4, 6));
    S->setParameter("SizeVariation", core::vector3df(1, 0, 0));
    S->setParameter("BirthRate", 100.0f);
    S->init();
    S->update(0.5f);
    for (const P& p : S->Particles) {
        // The spread is in units, not a fraction: 2 plus or minus 1 gives 1 to 3. Axes with zero
        // spread keep their exact size.
        EXPECT_GE(p.Size.X, 1.0f);
        EXPECT_LE(p.Size.X, 3.0f);
        EXPECT_EQ(p.Size.Y, 4.0f);
        EXPECT_EQ(p.Size.Z, 6.0f);
    }
    core::aabbox3d<f32> box(1, 1, 1, 1, 1, 1);
    P p;
    p.Position = core::vector3df(5, 0, 0);
    p.Size = core::vector3df(2, 1, 3);
    // Starts the box at the particle's own point so the old corner at 1 does not widen it. Size
    // counts as a half extent: 5 - 2 = 3 and 5 + 2 = 7 along X.
    box.reset(p.Position);
    p.updateBBox(box);
    EXPECT_EQ(box.MinEdge, core::vector3df(3, -1, -3));
    EXPECT_EQ(box.MaxEdge, core::vector3df(7, 1, 3));
}
