// Ribbon particles: their edges, colours over a step, and the emitter's ordered update that joins
// the edges with splines in chunks of 64.
#include "support/ResFileManagerListener.h"
#include "EfflibRig.h"

#include "EffectEditor/Efflib/RibbonParticles.h"

#include <gtest/gtest.h>

#include <cmath>

using efftest::Rig;
using V3 = eng::core::vector3d<float>;

namespace {

void expectNear(const V3& got, const V3& want, const std::string& what)
{
    EXPECT_NEAR(got.X, want.X, 1e-4f) << what;
    EXPECT_NEAR(got.Y, want.Y, 1e-4f) << what;
    EXPECT_NEAR(got.Z, want.Z, 1e-4f) << what;
}

// A ribbon emitter of the type whose particles are 4 wide.
IEmitter* ribbon(Rig& rig, int type = 4)
{
    IEmitter* e = rig.MakeEmitter(0);
    e->m_particleDesc->SetParticleType(type);
    e->m_particleDesc->m_width.SetConstant(4.0f);
    return e;
}

// The cast is unchecked, so the emitter must already have a ribbon type. The vertices do not
// follow the new position until an update runs.
RibbonParticle* node(IEmitter* e, const V3& at)
{
    auto* p = static_cast<RibbonParticle*>(e->emit());
    p->m_position = at;
    return p;
}

// Emission order is the order in which the ribbon joins its nodes, here along rising X for a
// positive step.
std::vector<RibbonParticle*> nodesAlongX(IEmitter* e, int count, float from, float step)
{
    std::vector<RibbonParticle*> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(node(e, V3(from + step * (float)i, 0, 0)));
    return nodes;
}

} // namespace

// Each node but the last owns five vertex pairs, spread from its own edge towards the next node's.
// Two segments make ten pairs, so V is pair / 10: owner 1 with k = 2 gives 0.7. The last node has
// no segment and closes the ribbon at V = 1.
TEST(RibbonTest, ThreeNodesMakeTwoSegmentsOfFivePairs)
{
    Rig rig;
    IEmitter* e = ribbon(rig);
    const auto n = nodesAlongX(e, 3, 10, 10);
    e->OrderedUpdateParticles<ParticleLineStripe>(0);
    for (int owner = 0; owner < 2; ++owner)
        for (int k = 0; k < 5; ++k) {
            const std::string what = std::to_string(owner) + "/" + std::to_string(k);
            EXPECT_NEAR(n[owner]->Vertex(2 * k).V, 0.1f * (float)(5 * owner + k), 1e-6f) << what;
            EXPECT_EQ(n[owner]->Vertex(2 * k).U, 0.0f) << what;
            EXPECT_EQ(n[owner]->Vertex(2 * k + 1).U, 1.0f) << what;
            // Along the spline from this node's edge towards the next one's.
            const V3 a = n[owner]->Vertex(2 * k).Pos;
            const V3 b = n[owner]->Vertex(2 * k + 1).Pos;
            // Nodes at equal spacing and width give both sides the same curve, so the full width
            // of 4 must hold at every pair, not only at the nodes.
            EXPECT_EQ(a - b, V3(4, 0, 0)) << what;
            EXPECT_GE(a.X, 12.0f + 10 * owner) << what;
            EXPECT_LE(a.X, 22.0f + 10 * owner) << what;
            if (k > 0)
                EXPECT_GT(a.X, n[owner]->Vertex(2 * k - 2).Pos.X) << what;
            else
                expectNear(a, V3(12 + 10 * owner, 0, 0), what);
        }
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(n[2]->Vertex(i).V, 1.0f) << i;
        EXPECT_EQ(n[2]->Vertex(i).U, (float)(i & 1)) << i;
        // Even vertices are side A, 30 + 2 = 32, and odd ones side B, 30 - 2 = 28.
        expectNear(n[2]->Vertex(i).Pos, V3(i & 1 ? 28 : 32, 0, 0), "last node collapses onto its edge");
    }
}

TEST(RibbonTest, NodesAtTheOriginOrNearThePreviousAreDropped)
{
    Rig rig;
    IEmitter* e = ribbon(rig);
    RibbonParticle* origin = node(e, V3(-2.5f, 0.5f, 0));
    RibbonParticle* a = node(e, V3(10, 0, 0));
    // Less than 1 from the previous node on every axis, although about 1.37 away in a straight
    // line: nearness is judged per axis.
    RibbonParticle* near = node(e, V3(10.5f, 0.9f, -0.9f));
    RibbonParticle* b = node(e, V3(20, 0, 0));
    RibbonParticle* c = node(e, V3(30, 0, 0));
    e->OrderedUpdateParticles<ParticleLineStripe>(0);
    EXPECT_TRUE(origin->m_dead);
    EXPECT_TRUE(near->m_dead);
    EXPECT_FALSE(a->m_dead || b->m_dead || c->m_dead);
    // Three kept nodes make ten pairs, and b's second pair is number 6, hence 0.6. Counting all
    // five nodes would give twenty pairs.
    EXPECT_NEAR(b->Vertex(2).V, 0.6f, 1e-6f) << "v counts only the kept nodes";
    EXPECT_EQ(c->Vertex(0).V, 1.0f);
}

// A ribbon needs two live nodes. With one, the update returns before it touches the particle, so
// neither the age moves by 33 ms nor is the marker position overwritten.
TEST(RibbonTest, OneLiveNodeUpdatesNothing)
{
    Rig rig;
    IEmitter* e = ribbon(rig);
    RibbonParticle* only = node(e, V3(10, 0, 0));
    only->Vertex(0).Pos = V3(-7, -7, -7);
    e->OrderedUpdateParticles<ParticleLineStripe>(33);
    EXPECT_EQ(only->m_age, 0);
    EXPECT_EQ(only->Vertex(0).Pos, V3(-7, -7, -7));
}

// 70 nodes need more than one chunk, so the splines must join across the boundary without a gap or
// a repeated entry. 69 segments of five pairs make 345 pairs; node 63 starts at pair 63 x 5 = 315,
// and node 68 ends at pair 344.
TEST(RibbonTest, SeventyNodesRewriteEveryEntry)
{
    Rig rig;
    IEmitter* e = ribbon(rig);
    const auto n = nodesAlongX(e, 70, 10, 2);
    // V is preset to -1, a value the update does not write, so a skipped entry breaks the rising
    // order checked below.
    for (RibbonParticle* p : n)
        for (int i = 0; i < 10; ++i)
            p->Vertex(i).V = -1;
    e->OrderedUpdateParticles<ParticleLineStripe>(0);
    float previous = -1;
    for (int i = 0; i < 69; ++i) {
        EXPECT_GT(n[i]->Vertex(0).V, previous) << i;
        EXPECT_GT(n[i]->Vertex(8).V, n[i]->Vertex(0).V) << i;
        previous = n[i]->Vertex(8).V;
        expectNear(n[i]->Vertex(0).Pos, V3(12 + 2 * i, 0, 0), "entry " + std::to_string(i));
    }
    EXPECT_NEAR(n[63]->Vertex(0).V, 315.0f / 345.0f, 1e-6f) << "the chunk boundary owns its segment";
    EXPECT_NEAR(n[68]->Vertex(8).V, 344.0f / 345.0f, 1e-6f);
    EXPECT_EQ(n[69]->Vertex(9).V, 1.0f);
}

// The edge is half the width, (2, 0, 0), turned by the particle's angles in radians: a quarter
// turn about Z gives (0, 2, 0) and one about Y gives (0, 0, -2). Angles of 0.5 and -0.5 about X
// and Y must leave it as it is without any angle.
TEST(RibbonTest, EdgeFollowsTheParticleAngles)
{
    const struct {
        V3 angle;
        V3 offset;
    } cases[] = {
        {V3(0, 0, 0), V3(2, 0, 0)},
        {V3(0.5f, -0.5f, 0), V3(2, 0, 0)},
        {V3(0, 0, 1.5707964f), V3(0, 2, 0)},
        {V3(0, 1.5707964f, 0), V3(0, 0, -2)},
    };
    for (const auto& c : cases) {
        Rig rig;
        IEmitter* e = ribbon(rig);
        ParticleDesc& d = *e->m_particleDesc;
        // The angles have to be in the description before the node is emitted, since init copies
        // them.
        d.m_angleX = c.angle.X;
        d.m_angleY = c.angle.Y;
        d.m_angleZ = c.angle.Z;
        RibbonParticle* p = node(e, V3(5, 5, 5));
        p->update(0);
        expectNear(p->Vertex(0).Pos, V3(5, 5, 5) + c.offset, "side A");
        expectNear(p->Vertex(1).Pos, V3(5, 5, 5) - c.offset, "side B");
    }
}

TEST(RibbonTest, BillboardEdgeLiesAcrossTheView)
{
    Rig rig;
    IEmitter* e = ribbon(rig, 5);
    RibbonParticle* p = node(e, V3(1, 2, 3));
    p->update(0);
    // Half of the width of 4 lies on each side of X = 1, so side A is at 1 - 2 = -1 and side B at
    // 3.
    expectNear(p->Vertex(0).Pos, V3(-1, 2, 3), "camera looks along +Z: right is -X");
    expectNear(p->Vertex(1).Pos, V3(3, 2, 3), "side B");
}

TEST(RibbonTest, ColoursFadeAtBirthAndAreSampledAcrossTheStep)
{
    Rig rig;
    rig.effect->m_fadeLevel = 0.5f;
    IEmitter* e = ribbon(rig);
    RibbonParticle* faded = node(e, V3(1, 0, 0));
    // 255 x 0.5 is cut to 127. Vertex 9 is the last one, so the colour has reached the whole
    // strip.
    EXPECT_EQ(faded->Vertex(9).Color[3], 127);
    IEmitter* b = ribbon(rig, 5);
    EXPECT_EQ(node(b, V3(1, 0, 0))->Vertex(9).Color[3], 255) << "the camera-facing kind is not faded at birth";

    rig.effect->m_fadeLevel = 1.0f;
    efftest::Keys<int>(e->m_particleDesc->m_colorR, {{0, 0}, {30, 240}});
    RibbonParticle* p = node(e, V3(1, 0, 0));
    // Starting from age 100, a step of 400 ms is sampled at 100, 200, 300, 400 and 500 ms, which
    // are frames 3, 6, 9, 12 and 15. Red rises by 8 per frame, so the pairs run from 24 to 120,
    // with the oldest sample first.
    p->m_age = 100;
    p->update(400);
    ASSERT_EQ(p->m_age, 500);
    const int red[5] = {24, 48, 72, 96, 120};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p->Vertex(2 * i).Color[0], red[i]) << i;
        EXPECT_EQ(p->Vertex(2 * i + 1).Color[0], red[i]) << i;
        EXPECT_EQ(p->Vertex(2 * i).Color[3], 255) << i;
    }
}

TEST(RibbonTest, EmitterDrawsTheRibbonItUpdates)
{
    Rig rig;
    IEmitter* e = ribbon(rig);
    e->m_emitCount.SetConstant(1.0f);
    e->m_positionX = CKeyData<float>();
    // The emitter moves 10 units per frame, which spaces the nodes far enough apart to escape the
    // nearness rule.
    efftest::Keys<float>(e->m_positionX, {{0, 0}, {30, 300}});
    e->m_duration = 30;
    e->m_particleDesc->m_life = 30;
    e->m_forceUpdate = true;
    // onAnimate is given the running clock, not a step, so t grows by 33 ms up to 330: ten
    // updates, well within the 30 frames of duration and life.
    for (eng::u32 t = 33; t <= 330; t += 33)
        rig.scene->getRootSceneNode()->onAnimate(t);
    ASSERT_GE(e->ParticleCount(), 3);
    int live = 0;
    for (IParticle* p : e->m_particles)
        live += p->m_dead ? 0 : 1;
    EXPECT_GE(live, 8) << "nodes ten units apart are all kept";
    EXPECT_GT(e->m_bbox.MaxEdge.X - e->m_bbox.MinEdge.X, 50.0f) << "the box holds the ribbon";
    // The counter is static and shared by all emitters, so it is cleared just before the one draw
    // it has to count.
    EffInstance::s_emitterRendered = 0;
    rig.scene->drawAll();
    EXPECT_EQ(EffInstance::s_emitterRendered.load(), 1);
}

TEST(RibbonTest, EdgeRepeatedOnOneSideOnlyStillJoins)
{
    // The second node is wider by as much as it lies further on: its near edge repeats the
    // first node's, so that edge's spline drops a point the other edge's keeps.
    Rig rig;
    IEmitter* e = ribbon(rig);
    const std::vector<RibbonParticle*> n = {node(e, V3(10, 0, 0)), node(e, V3(12, 0, 0)), node(e, V3(30, 0, 0))};
    // Half the width is now 4, so the second node's edges lie at 16 and 8. Side B then runs 8, 8,
    // 28 while side A runs 12, 16, 32, and only side B has a repeated point.
    n[1]->m_baseWidth = 8.0f;
    e->OrderedUpdateParticles<ParticleLineStripe>(0);
    for (int owner = 0; owner < 2; ++owner)
        for (int i = 0; i < 10; ++i) {
            const V3 p = n[owner]->Vertex(i).Pos;
            // The bounds are the outermost edges, 10 - 2 and 30 + 2. The finite check catches a
            // division by the zero distance between the repeated points.
            EXPECT_TRUE(std::isfinite(p.X) && p.X >= 8.0f && p.X <= 32.0f) << owner << "/" << i << ": " << p.X;
        }
}
