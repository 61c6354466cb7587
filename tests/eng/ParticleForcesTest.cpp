/*
 * Tests gravity, wind and deflector by applying them to one particle and comparing its velocity
 * and position with values worked out by hand. Most tests skip the system's update: they set the
 * time step and call the force directly, so births, ageing and motion do not mix in. The last test
 * runs the whole path, where the system applies a force held by a proxy. The expected numbers show
 * a strength acting per millisecond while the step is in seconds.
 */
#include "ParticleSystemTestKit.h"

#include "eng/ps/PForces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace eng;
using namespace eng::ps;
using core::vector3df;

namespace {

// One live particle in a system stepped by dt, forces applied by hand.
struct ForceRig {
    std::unique_ptr<testkit::System> System = testkit::makeStandardSystem();
    core::CMatrix4<f32> Frame;

    ForceRig(f32 dt, const vector3df& position, const vector3df& velocity = {})
    {
        // Set by hand because update, which would work out the step from the time, is not called.
        System->DeltaTime = dt;
        SParticle p;
        p.Position = position;
        p.Velocity = velocity;
        p.Lifetime = 10;
        System->Particles.push_back(p);
    }
    SParticle& particle() { return System->Particles[0]; }
    // Fits forces whose apply takes three arguments; the deflector also needs its previous frame
    // and is called directly.
    template <class F>
    void apply(const F& force)
    {
        force.apply(System->Particles.begin(), System->Particles.end(), System.get());
    }
};

void expectNear(const vector3df& a, const vector3df& b, f32 tolerance = 1e-4f)
{
    EXPECT_NEAR(a.X, b.X, tolerance);
    EXPECT_NEAR(a.Y, b.Y, tolerance);
    EXPECT_NEAR(a.Z, b.Z, tolerance);
}

} // namespace

// The speed gained is strength * 1000 * step, here 1 * 1000 * 0.05 = 50, and decay scales it by
// exp(-decay * distance along the axis). The third case has y = -2, which is 2 along the turned
// axis, so it gains 50 * exp(-2), about 6.77; its x and z play no part.
TEST(ParticleForcesTest, PlanarGravityPullsAlongTheThirdAxisAndDecays)
{
    struct Case {
        f32 Decay;
        vector3df Position;
        f32 Expected;
    } cases[] = {{0, {0, 0, 0}, 50}, {0, {0, 0, 80}, 50}, {1, {3, -2, 5}, 50 * std::exp(-2.0f)}};
    for (const Case& c : cases) {
        ForceRig rig(0.05f, c.Position);
        rig.Frame.setRotationDegrees(vector3df(90, 0, 0)); // third axis along -y
        PGravity gravity;
        gravity.Frame = &rig.Frame;
        gravity.Strength = 1;
        gravity.Decay = c.Decay;
        rig.apply(gravity);
        const f32 along = -rig.particle().Velocity.Y;
        EXPECT_NEAR(along, c.Expected, 1e-3f) << "decay " << c.Decay;
    }
}

// The two starts are about 9.1 and 5.1 away from the node, yet both gain a speed of 0.01 * 1000 *
// 0.1 = 1; only the direction differs.
TEST(ParticleForcesTest, SphericalGravityPullsTowardsTheNode)
{
    for (const vector3df& start : {vector3df(10, 0, 0), vector3df(0, -3, 4)}) {
        ForceRig rig(0.1f, start);
        rig.Frame.setTranslation(vector3df(1, 1, 1));
        PGravity gravity;
        gravity.Frame = &rig.Frame;
        gravity.Strength = 0.01f;
        gravity.Type = 1;
        rig.apply(gravity);
        const vector3df towards = (vector3df(1, 1, 1) - start).normalize();
        expectNear(rig.particle().Velocity, towards * 1.0f);
    }
}

TEST(ParticleForcesTest, CalmWindMovesPositionsWithoutDrawing)
{
    ForceRig rig(0.5f, {0, 0, 0});
    PWind wind;
    wind.Frame = &rig.Frame; // third axis +z
    wind.Strength = 0.002f;
    // Seeding with 77 again repeats the same first number unless the wind has drawn in between.
    // The first check shows that calm wind draws nothing, the second that turbulence does.
    std::srand(77);
    const int next = std::rand();
    std::srand(77);
    rig.apply(wind);
    EXPECT_EQ(std::rand(), next);
    // 0.002 * 1000 * 0.5 * 0.5 = 0.5: the step counts twice because wind shifts the position
    // itself and leaves the velocity at zero.
    expectNear(rig.particle().Position, vector3df(0, 0, 0.25f * 2));
    EXPECT_EQ(rig.particle().Velocity, vector3df(0, 0, 0));

    wind.Turbulence = 1;
    wind.Frequency = 1;
    std::srand(77);
    rig.apply(wind);
    EXPECT_NE(std::rand(), next);
}

namespace {

// A 4 x 2 deflector in the XY plane at z = 0, facing +z.
PDeflector floorDeflector(const core::CMatrix4<f32>& frame)
{
    PDeflector d;
    // Keeps the address, so the frame has to outlive the deflector.
    d.Frame = &frame;
    d.Bounce = 1;
    d.Width = 4;
    d.Length = 2;
    return d;
}

} // namespace

// With a step of 0.5 the first particle goes from z = 1 to -1 and crosses the plane, while the
// last only reaches 0.5. The third does cross, but at x = 2.5, beyond the half width of 2.
TEST(ParticleForcesTest, DeflectorBouncesOnlyWhatCrossesInside)
{
    struct Case {
        const char* What;
        vector3df Position, Velocity;
        bool Deflected;
    } cases[] = {
        {"falls through the middle", {0.5f, 0.5f, 1}, {0, 0, -4}, true},
        {"moves parallel", {0.5f, 0.5f, 1}, {3, 0, 0}, false},
        {"crosses outside", {2.5f, 0, 1}, {0, 0, -4}, false},
        {"stops short", {0, 0, 1}, {0, 0, -1}, false},
    };
    for (const Case& c : cases) {
        ForceRig rig(0.5f, c.Position, c.Velocity);
        const PDeflector d = floorDeflector(rig.Frame);
        // A previous frame equal to the current one means that the deflector has not moved during
        // the step.
        core::CMatrix4<f32> previous = rig.Frame;
        d.apply(rig.System->Particles.begin(), rig.System->Particles.end(), rig.System.get(), previous);
        if (c.Deflected) {
            expectNear(rig.particle().Position, vector3df(c.Position.X, c.Position.Y, 0.3f));
            expectNear(rig.particle().Velocity, -c.Velocity);
        } else {
            EXPECT_EQ(rig.particle().Position, c.Position) << c.What;
            EXPECT_EQ(rig.particle().Velocity, c.Velocity) << c.What;
        }
    }
}

TEST(ParticleForcesTest, DeflectorFrictionIsKeptWithinItsRange)
{
    struct Case {
        f32 Friction, Tangential;
    } cases[] = {{0, 2}, {1, 0}, {3, 0}, {-1, 2}, {0.5f, 1}};
    for (const Case& c : cases) {
        ForceRig rig(0.5f, {0, 0, 1}, {2, 0, -4});
        PDeflector d = floorDeflector(rig.Frame);
        d.Width = 100;
        d.Friction = c.Friction;
        core::CMatrix4<f32> previous = rig.Frame;
        d.apply(rig.System->Particles.begin(), rig.System->Particles.end(), rig.System.get(), previous);
        EXPECT_FLOAT_EQ(rig.particle().Velocity.X, c.Tangential) << "friction " << c.Friction;
        EXPECT_FLOAT_EQ(rig.particle().Velocity.Z, 4);
    }
}

TEST(ParticleForcesTest, ProxiesAreAppliedByTheSystemAndKeyedByTheirRecord)
{
    auto system = testkit::makeStandardSystem();
    system->setParameter("BirthRate", 1.0f);
    system->setParameter("Life", 10.0f);
    // The particle starts out along x, so its z speed comes from gravity alone.
    system->setParameter("Direction", vector3df(1, 0, 0));
    system->setParameter("SpinAxisType", 1);
    system->init();
    core::CMatrix4<f32> frame;
    PGravity gravity;
    gravity.Frame = &frame;
    gravity.Strength = 0.001f;
    system->addPForce(new PForceProxy<SParticle, PGravity>(&gravity, 0));
    system->update(1.0f);
    ASSERT_EQ(system->Particles.size(), 1u);
    EXPECT_FLOAT_EQ(system->Particles[0].Velocity.Z, 1.0f);
    gravity.Strength = 0.002f; // the node's attribute changes reach the particles at once
    system->update(2.0f);
    EXPECT_FLOAT_EQ(system->Particles[0].Velocity.Z, 3.0f);
    // This proxy was never added. Removing by it works because it wraps the same gravity object,
    // so the match is on what a proxy holds and not on its own address.
    PForceProxy<SParticle, PGravity> probe(&gravity, 0);
    system->removePForce(&probe);
    system->update(3.0f);
    EXPECT_FLOAT_EQ(system->Particles[0].Velocity.Z, 3.0f);
}
