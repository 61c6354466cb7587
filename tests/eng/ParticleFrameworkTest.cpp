/*
 * Tests the parts beneath the particle effects: the random generator, the hash of parameter names,
 * setting parameters by name, and the update cycle of birth, ageing and removal. The cycle tests
 * set parameters first, then call init, then update with an absolute time in seconds. Because the
 * random numbers start from a fixed seed, equal settings and times have to give equal particles,
 * and several tests rest on that.
 */
#include "ParticleSystemTestKit.h"

#include <gtest/gtest.h>

#include <random>

using namespace eng;
using namespace eng::ps;
using eng::ps::testkit::makeStandardSystem;

// The output is the new state divided by the modulus 2147483647. The reference starts at
// 123456789, which is therefore the seed that a generator made without arguments must use.
TEST(PSRandomTest, FollowsTheMinimalStandardGenerator)
{
    PSRandom random;
    std::minstd_rand reference(123456789);
    for (int i = 0; i < 10000; ++i) {
        const f32 expected = static_cast<f32>(reference() / 2147483647.0);
        // Asserted because each state follows from the one before, so after one wrong step the
        // rest would fail too.
        ASSERT_EQ(random.rand(), expected) << "step " << i;
    }
    // The largest valid state, where the product no longer fits in 32 bits. With the multiplier
    // 48271 the next state is 2147483647 - 48271 = 2147435376.
    PSRandom edge(2147483646);
    std::minstd_rand edgeReference(2147483646);
    EXPECT_EQ(edge.rand(), static_cast<f32>(edgeReference() / 2147483647.0));
}

TEST(ParameterHashTest, MixesSignedCharacters)
{
    // One step by hand: h = 0 ^ ('A' + 0x9E3779B9 + 0 + 0).
    EXPECT_EQ(hashParameterName(""), 0u);
    EXPECT_EQ(hashParameterName("A"), 0x9E3779B9u + 'A');
    // The second step feeds this first hash back in, shifted both ways, in unsigned arithmetic
    // that wraps at 32 bits.
    const u32 a = 0x9E3779B9u + 'A';
    EXPECT_EQ(hashParameterName("AB"), a ^ (u32('B') + 0x9E3779B9u + (a << 6) + (a >> 2)));
    // A byte above 127 counts as negative.
    EXPECT_EQ(hashParameterName("\xC3"), 0x9E3779B9u + u32(-61));
    EXPECT_NE(hashParameterName("Speed"), hashParameterName("speed"));
}

// Names must match in case. A write to an unknown name is ignored without an error, and
// getParameter returns null for it; for a known name it returns the address of the model's own
// field, not a copy.
TEST(ParticleParametersTest, NamedWritesReachTheirModelsOnly)
{
    auto system = makeStandardSystem();
    auto& motion = dynamic_cast<PMotionModel<SParticle>&>(*system);
    system->setParameter("Speed", 2.5f);
    EXPECT_EQ(motion.Speed, 2.5f);
    system->setParameter("speed", 7.0f);
    EXPECT_EQ(motion.Speed, 2.5f);
    EXPECT_EQ(system->getParameter("speed"), nullptr);
    EXPECT_EQ(system->getParameter("Speed"), &motion.Speed);
    EXPECT_NE(system->getParameter("AnimationDatabase"), nullptr);
}

TEST(ParticleParametersTest, StartsAtTheTableValues)
{
    auto system = makeStandardSystem();
    // Both helpers read through an untyped pointer without a check, so the name must exist and the
    // helper must fit the field's type.
    auto f = [&](const char* name) { return *static_cast<f32*>(system->getParameter(name)); };
    auto i = [&](const char* name) { return *static_cast<s32*>(system->getParameter(name)); };
    EXPECT_EQ(f("BirthRate"), 1.0f);
    EXPECT_EQ(i("MaxParticles"), 1);
    EXPECT_EQ(f("TargetSize"), 1.0f);
    EXPECT_EQ(f("RadiusLength"), 2.0f);
    EXPECT_EQ(f("Width"), 2.0f);
    EXPECT_EQ(f("Height"), 2.0f);
    EXPECT_EQ(f("Life"), 0.0f);
    EXPECT_EQ(i("SpinAxisType"), 0);
    EXPECT_EQ(system->Seed, 123456789);
    EXPECT_EQ(system->getWorldMatrixPtr(), nullptr);
}

TEST(ParticleParametersTest, AWriteOfAnotherTypeIsRefused)
{
    auto system = makeStandardSystem();
    auto& generation = dynamic_cast<PGenerationModel<SParticle>&>(*system);
    const f32 rateBefore = generation.BirthRate;
    // A double is wider than the int field and would run over its neighbour.
    system->setParameter("MaxParticles", 7.0);
    // An int is not converted for a float field: the type has to match, even where the size is the
    // same.
    system->setParameter("BirthRate", 3);
    EXPECT_EQ(generation.MaxParticles, 1);
    EXPECT_EQ(generation.BirthRate, rateBefore);
    EXPECT_EQ(generation.LastDelta, 0.0f);
    system->setParameter("MaxParticles", 7);
    EXPECT_EQ(generation.MaxParticles, 7);
}

namespace {

// A maximum of 0 means no limit, and a life of 100 outlasts these tests, so the count is rate
// times time: 10 * 2 = 20. The variations tie the particles to the random numbers, so a replay
// that draws differently shows up.
std::unique_ptr<testkit::System> steadySystem()
{
    auto system = makeStandardSystem();
    system->setParameter("BirthRate", 10.0f);
    system->setParameter("MaxParticles", 0);
    system->setParameter("Life", 100.0f);
    system->setParameter("Speed", 1.0f);
    system->setParameter("SpeedVariation", 0.5f);
    system->setParameter("SizeVariation", 0.5f);
    system->setParameter("SpinTime", 2.0f);
    system->init();
    return system;
}

void expectSameParticles(const testkit::System& a, const testkit::System& b)
{
    // A failure here ends only this helper, which keeps the loop from reading past the shorter
    // list.
    ASSERT_EQ(a.Particles.size(), b.Particles.size());
    // Comparing raw bytes is stricter than comparing values: 0 and -0 would count as different.
    for (size_t i = 0; i < a.Particles.size(); ++i)
        EXPECT_EQ(0, std::memcmp(&a.Particles[i], &b.Particles[i], sizeof(SParticle))) << "particle " << i;
}

} // namespace

// Going from 2 seconds back to 1 makes the system start over. The random state has to be reset
// along with the particles, or the replay would draw other numbers than the fresh system.
TEST(ParticleCycleTest, ARewoundTimeReplaysFromTheStart)
{
    auto rewound = steadySystem();
    rewound->update(2.0f);
    ASSERT_EQ(rewound->Particles.size(), 20u);
    rewound->update(1.0f);
    auto fresh = steadySystem();
    fresh->update(1.0f);
    EXPECT_EQ(rewound->Particles.size(), 10u);
    expectSameParticles(*rewound, *fresh);
    EXPECT_EQ(rewound->Random.getState(), fresh->Random.getState());
}

TEST(ParticleCycleTest, EqualSystemsGiveEqualParticles)
{
    auto a = steadySystem(), b = steadySystem();
    // The repeated 0.7 puts a step of zero length into the sequence.
    for (f32 t : {0.3f, 0.7f, 0.7f, 1.9f}) {
        a->update(t);
        b->update(t);
    }
    expectSameParticles(*a, *b);
}

// A rate of 2 over 5 seconds gives 10 births in one step, and the new particles are aged by the
// full 5 seconds, not by a share of it. Births includes those removed at once, Drawn only those
// left.
TEST(ParticleCycleTest, AFirstLongStepBurstsAgesAndRemoves)
{
    auto system = makeStandardSystem();
    system->setParameter("BirthRate", 2.0f);
    system->setParameter("MaxParticles", 0);
    system->setParameter("Life", 5.0f);
    system->setParameter("LifeVariation", 4.0f);
    system->init();
    system->update(5.0f);
    // Ten born with lifetimes in (3, 7); those at or below 5 s are gone at once.
    EXPECT_LT(system->Particles.size(), 10u);
    EXPECT_EQ(testkit::renderData(*system).Births, 10);
    for (const SParticle& p : system->Particles) {
        EXPECT_EQ(p.Age, 5.0f);
        EXPECT_GT(p.Lifetime, 5.0f);
    }
    EXPECT_EQ(testkit::renderData(*system).Drawn, int(system->Particles.size()));
}

TEST(ParticleCycleTest, TheSameTimeTwiceChangesNothing)
{
    auto system = steadySystem();
    system->update(1.0f);
    const auto before = system->Particles;
    system->update(1.0f);
    EXPECT_EQ(system->DeltaTime, 0.0f);
    ASSERT_EQ(system->Particles.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(system->Particles[i].Age, before[i].Age);
        EXPECT_EQ(system->Particles[i].Position, before[i].Position);
    }
}

namespace {

// Marks particles by their Lifetime so compaction can be followed.
struct AgeOnlySystem {
    std::unique_ptr<testkit::System> System = makeStandardSystem();
    // Used after init and keeps the given order, since compaction is judged by where each lifetime
    // ends up.
    void set(std::initializer_list<f32> lifetimes)
    {
        System->Particles.clear();
        for (f32 l : lifetimes) {
            SParticle p;
            p.Lifetime = l;
            p.Age = 1;
            System->Particles.push_back(p);
        }
    }
};

} // namespace

// In the second case slot 1 is dead; the trailing 1.0 is dead as well and is passed over, so 13
// moves into slot 1 and 11, 13 remain. Order is not kept: in the first case 13 ends up ahead of
// 12.
TEST(ParticleCycleTest, CompactionMovesTheLastLiveParticleIntoAGap)
{
    struct Case {
        std::initializer_list<f32> Lifetimes; // 1 or below: dead at age 1
        std::vector<f32> Expected;
    };
    const Case cases[] = {
        {{1.0f, 12.0f, 13.0f}, {13.0f, 12.0f}},
        {{11.0f, 0.5f, 13.0f, 1.0f}, {11.0f, 13.0f}},
        {{1.0f, 0.0f}, {}},
        {{11.0f, 12.0f}, {11.0f, 12.0f}},
    };
    for (const Case& c : cases) {
        AgeOnlySystem s;
        // No births, so what remains comes from the given list alone.
        s.System->setParameter("BirthRate", 0.0f);
        s.System->setParameter("MaxParticles", 0);
        s.System->init();
        s.set(c.Lifetimes);
        // A time of 0 adds no age but still runs the removal.
        s.System->update(0.0f);
        std::vector<f32> got;
        for (const SParticle& p : s.System->Particles)
            got.push_back(p.Lifetime);
        EXPECT_EQ(got, c.Expected);
    }
}

// The upper end counts as dead too: at a lifetime of 2, age 2 is dead and 1.9 is alive.
TEST(ParticleCycleTest, ANegativeAgeIsDead)
{
    SParticle p;
    p.Lifetime = 2;
    p.Age = -0.1f;
    EXPECT_TRUE(p.isDead());
    p.Age = 2;
    EXPECT_TRUE(p.isDead());
    p.Age = 1.9f;
    EXPECT_FALSE(p.isDead());
}
