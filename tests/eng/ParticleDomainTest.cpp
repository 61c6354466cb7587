/*
 * Checks the box, cylinder and sphere domains from which particle positions are drawn. Each domain
 * can test whether a point lies within it, report its size, be transformed and copied, and
 * generate points from a random source passed in by the caller. Two sources that start in the same
 * state give the same numbers, and several tests rely on this to predict or compare points.
 */
#include "eng/ps/PDBox.h"
#include "eng/ps/PDCylinder.h"
#include "eng/ps/PDSphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {
namespace test_ParticleDomainTest {

using namespace eng;
using namespace eng::ps;
using core::vector3df;

TEST(ParticleDomainTest, BoxSortsItsCornersAndSumsItsEdges)
{
    // The corners are sorted axis by axis, so neither has to be the smaller one. The size is the
    // sum of the edges, 1 + 3 + 2 = 6, and points on the boundary count as inside.
    PDBox box(vector3df(1, 2, 3), vector3df(0, 5, 1));
    EXPECT_EQ(box.getMin(), vector3df(0, 2, 1));
    EXPECT_EQ(box.getMax(), vector3df(1, 5, 3));
    EXPECT_EQ(box.size(), 6.0f);
    EXPECT_TRUE(box.within(vector3df(0, 2, 1)));
    EXPECT_TRUE(box.within(vector3df(1, 5, 3)));
    EXPECT_FALSE(box.within(vector3df(1.01f, 3, 2)));
    EXPECT_EQ(box.getType(), EDT_BOX);
}

TEST(ParticleDomainTest, BoxDrawsThreeValuesAlongItsEdges)
{
    PDBox box(4, 2, 6);
    PSRandom random, reference;
    const vector3df p = box.generate(random);
    // Separate declarators fix the order of the three draws. Written as arguments of one
    // constructor call, they could be evaluated in any order and end up on the wrong axis.
    const f32 a = reference.rand(), b = reference.rand(), c = reference.rand();
    EXPECT_EQ(p, vector3df(-2 + 4 * a, -1 + 2 * b, -3 + 6 * c));
    // Equal states prove that generate() used exactly three values; an extra draw would shift
    // whatever is generated next.
    EXPECT_EQ(random.getState(), reference.getState());
}

TEST(ParticleDomainTest, TransformsDoNotAccumulate)
{
    core::CMatrix4<f32> m;
    m.setTranslation(vector3df(10, 0, 0));
    PDBox box(2, 2, 2);
    box.transform(m);
    // Transforming twice must equal transforming once, since the matrix applies to the original
    // shape: -1 to 1 moves to 9 to 11, not to 19 to 21.
    box.transform(m);
    EXPECT_EQ(box.getMin(), vector3df(9, -1, -1));
    EXPECT_EQ(box.getMax(), vector3df(11, 1, 1));
    // The edge sum 2 + 2 + 2 tells this size apart from the volume, which would be 8.
    EXPECT_EQ(box.size(), 6.0f);

    PDSphere sphere(vector3df(5, 5, 5), 1, 0);
    sphere.transform(m);
    sphere.transform(m);
    // The sphere takes the translation as its new centre, so the original (5, 5, 5) is neither
    // kept nor added.
    EXPECT_TRUE(sphere.within(vector3df(10, 0, 0)));
    EXPECT_FALSE(sphere.within(vector3df(5, 5, 5)));

    // The cylinder turns and scales but keeps no translation.
    core::CMatrix4<f32> scaleAndMove;
    scaleAndMove.setScale(vector3df(1, 2, 1));
    scaleAndMove.setTranslation(vector3df(10, 0, 0));
    PDCylinder cylinder(2, 1);
    cylinder.transform(scaleAndMove);
    cylinder.transform(scaleAndMove);
    // The scale stretches the half height from 1 to 2. Applied twice it would reach 4, and the
    // point at 2.1 below would wrongly be inside.
    EXPECT_TRUE(cylinder.within(vector3df(0.5f, 1.9f, 0)));
    EXPECT_FALSE(cylinder.within(vector3df(0, 2.1f, 0)));
    EXPECT_FALSE(cylinder.within(vector3df(10, 0, 0)));
}

// The arguments are length and radius, with the length centred on the origin, so y runs from -1 to
// 1. The size is the volume, pi * 1 * 1 * 2.
TEST(ParticleDomainTest, CylinderStandsOnTheYAxis)
{
    PDCylinder cylinder(2, 1);
    EXPECT_TRUE(cylinder.within(vector3df(0.5f, 0.9f, 0)));
    EXPECT_FALSE(cylinder.within(vector3df(0, 1.1f, 0)));
    EXPECT_FALSE(cylinder.within(vector3df(1.1f, 0, 0)));
    EXPECT_FLOAT_EQ(cylinder.size(), core::PI * 2);
    PSRandom random;
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(cylinder.within(cylinder.generate(random) * 0.999f));
    EXPECT_EQ(cylinder.getType(), EDT_CYLINDER);
}

// A turned or scaled cylinder emits the points of the unturned one, turned or scaled:
// its side vectors follow the matrix, as its base and axis do.
TEST(ParticleDomainTest, TransformedCylinderEmitsTheTransformedPoints)
{
    core::CMatrix4<f32> scale, aboutY, aboutX;
    scale.setScale(vector3df(2, 2, 2));
    aboutY.setRotationDegrees(vector3df(0, 90, 0));
    aboutX.setRotationDegrees(vector3df(90, 0, 0));
    for (const core::CMatrix4<f32>* m : {&scale, &aboutY, &aboutX}) {
        PDCylinder plain(2, 1), placed(2, 1);
        placed.transform(*m);
        // Two fresh sources in the same state, so the i-th point of each cylinder comes from the
        // same random values and the two can be compared directly.
        PSRandom a, b;
        for (int i = 0; i < 20; ++i) {
            vector3df expected = plain.generate(a);
            // Changes the vector in place and applies no translation, which is enough because none
            // of the three matrices moves anything.
            m->rotateVect(expected);
            const vector3df p = placed.generate(b);
            ASSERT_NEAR(p.X, expected.X, 1e-4f) << i;
            ASSERT_NEAR(p.Y, expected.Y, 1e-4f) << i;
            ASSERT_NEAR(p.Z, expected.Z, 1e-4f) << i;
        }
    }
}

TEST(ParticleDomainTest, SphereShellsAndBalls)
{
    PDSphere ball(vector3df(0, 0, 0), 0, 1);
    EXPECT_TRUE(ball.within(vector3df(0, 0, 0)));
    EXPECT_FLOAT_EQ(ball.size(), 4 * core::PI / 3);
    PDSphere shell(vector3df(1, 0, 0), 2, 2);
    // With equal radii there is no volume, so the size is the surface area, 4 * pi * 2 * 2 = 16 *
    // pi; the ball above reports its volume.
    EXPECT_FLOAT_EQ(shell.size(), 16 * core::PI);
    PSRandom random;
    for (int i = 0; i < 200; ++i) {
        const vector3df p = shell.generate(random);
        ASSERT_NEAR(p.getDistanceFrom(vector3df(1, 0, 0)), 2.0f, 1e-5f);
        ASSERT_TRUE(ball.within(ball.generate(random) * 0.999f));
    }
    // The radii may come in either order. The inner radius of 1 leaves a hole, so 0.5 from the
    // centre is outside and 2 is inside.
    PDSphere thick(vector3df(0, 0, 0), 3, 1);
    EXPECT_FALSE(thick.within(vector3df(0.5f, 0, 0)));
    EXPECT_TRUE(thick.within(vector3df(0, 2, 0)));
    EXPECT_EQ(thick.getType(), EDT_SPHERE);
}

TEST(ParticleDomainTest, CopiesDrawTheSameSequence)
{
    const std::unique_ptr<PDomain> domains[] = {std::make_unique<PDBox>(1, 2, 3),
                                                std::make_unique<PDCylinder>(2, 1),
                                                std::make_unique<PDSphere>(vector3df(1, 1, 1), 2, 0.5f)};
    for (const auto& domain : domains) {
        // The caller owns what copy() returns, so it goes straight into a unique_ptr.
        const std::unique_ptr<PDomain> copy(domain->copy());
        EXPECT_EQ(copy->getType(), domain->getType());
        PSRandom a, b;
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(domain->generate(a), copy->generate(b));
    }
}

}  // namespace test_ParticleDomainTest
}  // namespace
