/*
 * Drives a complete particle system through its named parameters and checks what the simulation
 * leaves behind: births, sizes, motion, spin, emission points, random draws, colour track times
 * and forces. The usual path is that systemWith builds and configures a system, init prepares it,
 * and update receives an absolute time in seconds, so births follow from the difference to the
 * previous call. Parameters may also change between updates and then count from the next one. A
 * system given no BirthRate still yields one particle in the first second, which the draw and
 * track tests depend on.
 */
#include "ParticleSystemTestKit.h"

#include "eng/collada/IAnimationTrackEx.h"
#include "eng/collada/SCollada.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace eng;
using namespace eng::ps;
using core::vector3df;
using eng::ps::testkit::makeStandardSystem;

namespace {

// The life of 100 seconds outlasts these tests, so a count of particles is a count of births. The
// listed floats are applied last and can therefore override that life. A maxParticles of 0 means
// no cap.
std::unique_ptr<testkit::System> systemWith(std::initializer_list<std::pair<const char*, f32>> floats,
                                            s32 maxParticles = 0)
{
    auto system = makeStandardSystem();
    system->setParameter("MaxParticles", maxParticles);
    system->setParameter("Life", 100.0f);
    for (const auto& [name, value] : floats)
        system->setParameter(name, value);
    return system;
}

// The generator's state after n draws from the seed.
s32 stateAfter(int n)
{
    // A default-constructed generator stands in for the one inside a system, so comparing the two
    // states only works while both start from the same seed.
    PSRandom random;
    for (int i = 0; i < n; ++i)
        random.rand();
    return random.getState();
}

} // namespace

TEST(ParticleGenerationTest, CarriesTheFractionOfABirth)
{
    // Each step of 0.25 s earns 10 * 0.25 = 2.5 births. The first step emits 2 and keeps 0.5, the
    // second has 3.0 and emits 3 with nothing left, and the pattern repeats.
    auto system = systemWith({{"BirthRate", 10.0f}});
    system->init();
    std::vector<size_t> births;
    size_t before = 0;
    for (int i = 1; i <= 6; ++i) {
        system->update(0.25f * i);
        births.push_back(system->Particles.size() - before);
        before = system->Particles.size();
    }
    EXPECT_EQ(births, (std::vector<size_t>{2, 3, 2, 3, 2, 3}));
}

TEST(ParticleGenerationTest, TheCapDropsBirthsWithoutCarryingThem)
{
    // The first second earns 100 births, of which the cap admits 5. With the cap lifted, the next
    // half second adds 50, giving 55; had the 95 refused births been carried over, they would turn
    // up here too.
    auto system = systemWith({{"BirthRate", 100.0f}}, 5);
    system->init();
    system->update(1.0f);
    EXPECT_EQ(system->Particles.size(), 5u);
    system->setParameter("MaxParticles", 0);
    system->update(1.5f);
    EXPECT_EQ(system->Particles.size(), 55u);
}

// A database's emitter without a cap and with a huge rate stops at a ceiling instead of
// taking memory without bound.
TEST(ParticleGenerationTest, AnUncappedSystemStopsAtTheCeiling)
{
    auto system = systemWith({{"BirthRate", 2.0e6f}}, 0);
    system->init();
    system->update(1.0f);
    EXPECT_EQ(system->Particles.size(), size_t(UncappedParticleCeiling));
    // A second update on a system that is already full must add nothing, although another two
    // million births fall due.
    system->update(2.0f);
    EXPECT_EQ(system->Particles.size(), size_t(UncappedParticleCeiling));
}

TEST(ParticleGenerationTest, ALoweredCapKeepsTheBirthRangeInside)
{
    auto system = systemWith({{"BirthRate", 10.0f}}, 0);
    system->init();
    system->update(1.0f);
    ASSERT_EQ(system->Particles.size(), 10u);
    // A cap of 3 below the 10 living particles must cut them to exactly 3. The negative cap then
    // only has to leave the count in bounds. The lifetime check makes sure that what remains are
    // particles that went through birth.
    for (s32 cap : {3, -4}) {
        system->setParameter("MaxParticles", cap);
        system->update(system->CurrentTime + 1.0f);
        EXPECT_LE(system->Particles.size(), 10u);
        if (cap > 0) {
            EXPECT_EQ(system->Particles.size(), size_t(cap));
        }
        for (const SParticle& p : system->Particles)
            EXPECT_GT(p.Lifetime, 0.0f);
    }
}

TEST(ParticleSizeTest, GrowsThenFades)
{
    auto system = systemWith({{"SizeGrowthTime", 1.0f}, {"SizeFadeTime", 1.0f}, {"TargetSize", 2.0f}});
    // The size stage is called directly, which allows exact ages without running the clock. The
    // cast to a reference throws if the system lacks this stage, so the test cannot go on with a
    // null pointer.
    auto& size = dynamic_cast<PSizeModel<SParticle>&>(*system);
    SParticle p;
    p.BaseSize = 2;
    p.Lifetime = 1.5f;
    struct Case {
        f32 Age, Size;
    } cases[] = {{0.25f, 0.5f}, {0.9f, 1.2f}, {0.5f, 1.0f}, {1.4f, 0.2f}};
    // At age 0.25 growth gives 2 * 0.25 = 0.5. At 0.9 growth alone would give 1.8, but 0.6 s of
    // life remain, so the fade gives 2 * 0.6 = 1.2; multiplying both factors would give 1.08
    // instead. At 1.4 only 0.1 s is left, hence 0.2.
    for (const Case& c : cases) {
        std::vector<SParticle, core::SAllocator<SParticle>> one{p};
        one[0].Age = c.Age;
        size.applyPSize(one.begin(), one.end());
        EXPECT_FLOAT_EQ(one[0].Size, c.Size) << "age " << c.Age;
    }
    system->init();
    system->update(0.0f);
    // The rate is set once the clock already stands at 0, so the following second at one birth per
    // second yields a single particle.
    system->setParameter("BirthRate", 1.0f);
    system->update(1.0f);
    ASSERT_EQ(system->Particles.size(), 1u);
}

TEST(ParticleMotionTest, ARandomDirectionIsNotTurnedByTheWorld)
{
    // No Direction is given, so each birth draws its own. Whatever is drawn has to be brought to
    // unit length before the speed is applied, or the velocities would not all measure 3.
    auto system = systemWith({{"BirthRate", 50.0f}, {"Speed", 3.0f}});
    core::CMatrix4<f32> world;
    world.setRotationDegrees(vector3df(0, 0, 90));
    // The system keeps a pointer to the matrix, so the matrix has to stay alive for as long as
    // updates run.
    system->WorldMatrix = &world;
    system->init();
    system->update(1.0f);
    ASSERT_EQ(system->Particles.size(), 50u);
    for (const SParticle& p : system->Particles)
        EXPECT_NEAR(p.Velocity.getLength(), 3.0f, 1e-5f);
}

TEST(ParticleMotionTest, AGivenDirectionFollowsTheWorldRotation)
{
    auto system = systemWith({{"BirthRate", 1.0f}, {"Speed", 4.0f}});
    // The direction has length 2 on purpose: only its heading counts. It is normalised to +y,
    // turned by 90 degrees about z to -x and scaled by the speed, giving -4 and not -8.
    system->setParameter("Direction", vector3df(0, 2, 0));
    core::CMatrix4<f32> world;
    world.setRotationDegrees(vector3df(0, 0, 90));
    system->WorldMatrix = &world;
    system->init();
    system->update(1.0f);
    ASSERT_EQ(system->Particles.size(), 1u);
    const vector3df v = system->Particles[0].Velocity;
    EXPECT_NEAR(v.X, -4.0f, 1e-5f);
    EXPECT_NEAR(v.Y, 0.0f, 1e-5f);
}

TEST(ParticleSpinTest, PeriodPhaseAndAxis)
{
    // Without a SpinTime the period is 0, which means no spinning: the angle stays at the phase of
    // 0.5 and no division by the period may take place. Axis type 2 leaves the rotation axis at
    // zero.
    auto system = systemWith({{"BirthRate", 1.0f}, {"SpinPhase", 0.5f}});
    system->setParameter("SpinAxisType", 2);
    system->init();
    system->update(1.0f);
    ASSERT_EQ(system->Particles.size(), 1u);
    EXPECT_EQ(system->Particles[0].SpinPeriod, 0.0f);
    EXPECT_EQ(system->Particles[0].SpinAngle, 0.5f);
    EXPECT_EQ(system->Particles[0].RotationAxis, vector3df(0, 0, 0));

    auto spinning = systemWith({{"BirthRate", 1.0f}, {"SpinTime", 2.0f}});
    spinning->setParameter("SpinAxisType", 1);
    spinning->setParameter("SpinAxis", vector3df(0, 0, 5));
    spinning->init();
    spinning->update(1.0f);
    // One second of a two-second period is half a turn, 2 * pi / 2. The axis given as (0, 0, 5)
    // comes out with unit length.
    EXPECT_FLOAT_EQ(spinning->Particles[0].SpinAngle, 6.2831855f / 2);
    EXPECT_EQ(spinning->Particles[0].RotationAxis, vector3df(0, 0, 1));
}

TEST(ParticleEmitterTest, ASphereFollowsTheOwner)
{
    auto system = systemWith({{"BirthRate", 40.0f}, {"RadiusLength", 3.0f}});
    system->setParameter("EmitterType", 1);
    core::CMatrix4<f32> world;
    world.setTranslation(vector3df(10, 20, 30));
    system->WorldMatrix = &world;
    system->init();
    // This short step earns 40 * 0.001 = 0.04 births, so nothing is emitted yet. The fraction is
    // carried into the next step, which is why the total still reaches 40.
    system->update(0.001f);
    system->update(1.0f);
    ASSERT_EQ(system->Particles.size(), 40u);
    for (const SParticle& p : system->Particles)
        EXPECT_LE(p.Position.getDistanceFrom(vector3df(10, 20, 30)), 3.0f + 1e-4f);
}

TEST(ParticleEmitterTest, AnUnknownTypeEmitsAtTheOrigin)
{
    auto system = systemWith({{"BirthRate", 3.0f}});
    system->setParameter("EmitterType", 7);
    system->init();
    system->update(1.0f);
    ASSERT_EQ(system->Particles.size(), 3u);
    for (const SParticle& p : system->Particles)
        EXPECT_EQ(p.Position, vector3df(0, 0, 0));
}

// How many draws each birth operation takes, by the rules of skipped spreads.
TEST(ParticleDrawsTest, EachBirthTakesTheDrawsItsParametersAskFor)
{
    collada::SAnimation track;
    struct Case {
        const char* What;
        std::initializer_list<std::pair<const char*, f32>> Floats;
        bool Direction, FixedAxis, Track;
        int Draws;
    };
    // Always: life 1, size 1, box 3.
    const Case cases[] = {
        {"random direction and axis", {}, false, false, false, 5 + 3 + 3},
        {"fixed direction and axis", {}, true, true, false, 5},
        {"speed spread", {{"Speed", 1.0f}, {"SpeedVariation", 0.5f}}, true, true, false, 6},
        {"direction spread", {{"DirectionVariation", 0.1f}}, true, true, false, 8},
        {"spin spreads", {{"SpinTime", 1.0f}, {"SpinVariation", 0.2f}, {"SpinPhase", 1.0f},
                          {"SpinPhaseVariation", 0.2f}, {"SpinAxisVariation", 0.1f}}, true, true, false, 10},
        {"track without spreads", {}, true, true, true, 5},
        {"track spreads", {{"AnimOffset", 1.0f}, {"AnimOffsetVariation", 0.5f}, {"AnimLength", 2.0f},
                           {"AnimLengthVariation", 0.5f}}, true, true, true, 7},
    };
    for (const Case& c : cases) {
        auto system = systemWith(c.Floats);
        if (c.Direction)
            system->setParameter("Direction", vector3df(1, 0, 0));
        if (c.FixedAxis) {
            system->setParameter("SpinAxisType", 1);
            system->setParameter("SpinAxis", vector3df(0, 1, 0));
        }
        if (c.Track)
            system->setParameter("DiffuseColorTrack", &track);
        system->init();
        system->update(1.0f);
        // Exactly one birth is required, since a second one would double the draws and make the
        // state comparison meaningless.
        ASSERT_EQ(system->Particles.size(), 1u) << c.What;
        EXPECT_EQ(system->Random.getState(), stateAfter(c.Draws)) << c.What;
    }
}

namespace {

// A colour track that keeps the times it is read at.
struct TimeRecordingTrack : collada::IAnimationTrackEx {
    int getValueSize() const override { return 4; }
    void getIdentityValue(void*) const override {}
    void getBlendedValue(const void*, const float*, int, void*) const override {}
    void getAddedValue(const void*, const float*, int, void*) const override {}
    void getKeyBasedValue(const Acc&, int, int, float, void*) const override {}
    void getKeyBasedValue(const Acc&, int, int, int, float, void*) const override {}
    void getKeyBasedValue(const Acc&, int, void*) const override {}
    void getKeyBasedValue(const Acc&, int, int, void*) const override {}
    void getValue(const Acc&, int, void*, bool) const override {}
    void applyValue(const Acc&, int, void*, collada::CApplicatorInfo*, bool) const override {}
    // The one overload that records. Apart from getValueSize, the other overrides have empty
    // bodies, so a read through a different overload leaves Times empty and fails the count check
    // in the test.
    void getValue(const Acc&, int time, void*, int&, bool) const override { Times.push_back(time); }
    void applyValue(const Acc&, int, void*, collada::CApplicatorInfo*, int&, bool) const override {}
    void applyValue(const void*, void*, collada::CApplicatorInfo*) const override {}
    void getValue(const Acc&, int, int, void*, int&, bool) const override {}
    void getValue(const Acc&, int, void*, float, bool) const override {}
    void getValue(const Acc&, int, void*, int&, float, bool) const override {}
    void applyValue(const Acc&, int, int, void*, collada::CApplicatorInfo*, int&, bool) const override {}
    void applyValue(const Acc&, int, void*, collada::CApplicatorInfo*, float, bool) const override {}
    void applyValue(const Acc&, int, void*, collada::CApplicatorInfo*, int&, float, bool) const override {}
    void retrieveValue(void*, void*) const override {}
    mutable std::vector<int> Times;
};

} // namespace

// Track times from a database's offsets beyond the millisecond range are held at its ends,
// never wrapped to the other end of the track.
TEST(ParticleColorTest, TrackTimesOutsideTheRangeStopAtItsEnds)
{
    // Offset and elapsed second add up before the conversion to milliseconds: (2 + 1) * 1000 =
    // 3000. An offset of 3.0e6 s makes about 3.0e9 ms, above INT_MAX, and converting such a float
    // to int is undefined in C++, so the limit has to be applied first.
    const struct {
        f32 offset;
        int ms;
    } cases[] = {{2.0f, 3000}, {3.0e6f, INT_MAX}, {-3.0e6f, INT_MIN}};
    for (const auto& c : cases) {
        TimeRecordingTrack recorder;
        collada::SAnimation track;
        track.Track = &recorder;
        auto system = systemWith({{"AnimOffset", c.offset}});
        system->setParameter("DiffuseColorTrack", &track);
        system->init();
        system->update(1.0f);
        ASSERT_EQ(recorder.Times.size(), 1u) << c.offset;
        EXPECT_EQ(recorder.Times[0], c.ms) << c.offset;
    }
}

namespace {

// Writes its id when applied and the negated id when destroyed, so a single log shows both the
// order of application and the moment of deletion. The log must outlive the force.
struct RecordingForce : PForce<SParticle> {
    RecordingForce(const void* key, s32 priority, std::vector<int>* log, int id)
        : PForce(key, priority), Log(log), Id(id)
    {
    }
    ~RecordingForce() override { Log->push_back(-Id); }
    void apply(ParticleItt, ParticleItt, IParticleContext<SParticle>*) override { Log->push_back(Id); }
    std::vector<int>* Log;
    int Id;
};

} // namespace

TEST(ParticleForcesTest, AppliedByPriorityAndOwned)
{
    std::vector<int> log;
    int keys[3];
    {
        auto system = systemWith({});
        system->init();
        EXPECT_EQ(system->addPForce(new RecordingForce(&keys[0], 1, &log, 1)), 1);
        // Priority 0 puts this force in front of the first, yet the call returns 2: the result
        // matches the number of forces held, not the position taken.
        EXPECT_EQ(system->addPForce(new RecordingForce(&keys[1], 0, &log, 2)), 2);
        EXPECT_EQ(system->addPForce(new RecordingForce(&keys[2], 5, &log, 3)), 3);
        system->update(1.0f);
        EXPECT_EQ(log, (std::vector<int>{2, 1, 3}));
        log.clear();
        // Positions count from 1, so -1, 0 and 4, one past the three forces, must all be ignored
        // without deleting anything.
        system->removePForce(-1);
        system->removePForce(4);
        system->removePForce(0);
        EXPECT_TRUE(log.empty());
        // The probe shares only its key with the first force, while its priority and id differ.
        // Removal by pointer matches on the key, so the system deletes its own force and leaves
        // the probe alone.
        RecordingForce probe(&keys[0], 9, &log, 9);
        system->removePForce(&probe);
        EXPECT_EQ(log, (std::vector<int>{-1}));
        log.clear();
        system->removePForce(2); // now at position 2: the third force
        EXPECT_EQ(log, (std::vector<int>{-3}));
        log.clear();
    }
    // Locals die in reverse order of declaration: the probe logs -9 first, then the system deletes
    // the force it still owns, which logs -2.
    EXPECT_EQ(log, (std::vector<int>{-9, -2}));
}
