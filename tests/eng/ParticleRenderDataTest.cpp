/*
 * Checks the vertices and draw counts a particle system produces, without a GPU. RenderRig builds
 * a template mesh, an index buffer and output memory, hands them to a system and places particles
 * in it by hand, bypassing births. A call to getRenderData then writes one copy of the template
 * per particle into the output, which the tests read back vertex by vertex. Sorting and bounds
 * belong to update, so tests of those call it first.
 */
#include "eng/ps/SParticleSystem.h"
#include "eng/ps/PRenderData.h"
#include "eng/scene/CMeshBuffer.h"
#include "support/SceneTestSupport.h"
#include "support/VideoTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {
namespace test_ParticleRenderDataTest {

using namespace eng;
using namespace eng::ps;
using core::vector3df;

namespace {

constexpr u32 BillboardMask = 0x60003;

// A template mesh interleaved in one memory buffer, a shared index buffer for a number of
// copies and output memory handed to the system.
struct RenderRig {
    testkit::VideoTestDriver Driver;
    boost::intrusive_ptr<scene::CMeshBuffer> Mesh{new scene::CMeshBuffer(), false};
    std::vector<u8> TemplateBytes;
    std::vector<u8> IndexBytes;
    boost::intrusive_ptr<video::IBuffer> Indices;
    std::vector<u8> Output;
    // Declared after the mesh, indices and output it works on, so it is destroyed before them.
    std::unique_ptr<IParticleSystem<SParticle>> System;
    u32 Stride = 0;

    // padding: bytes after each template vertex, as a file may lay its vertices out.
    RenderRig(bool billboards, const std::vector<vector3df>& positions, u16 indexCount, u32 indexedCopies,
              u32 outputCopies = 64, u32 padding = 0)
    {
        Mesh->VertexStreams = video::CVertexStreams::allocate(BillboardMask);
        auto buffer = Driver.createBuffer(video::EBT_VERTEX, video::EBU_MEMORY, 0, nullptr, false);
        // The returned vertex size serves as the stride, with any padding added. The loop then
        // writes that stride into the streams, since setupStreams knew nothing of the padding.
        Stride = Mesh->VertexStreams->setupStreams(buffer, BillboardMask) + padding;
        for (video::SVertexStream& s : *Mesh->VertexStreams)
            s.Stride = u16(Stride);
        TemplateBytes.assign(positions.size() * Stride, 0);
        const video::SVertexStream* tex = Mesh->VertexStreams->getStream(video::EVA_TEXCOORD0);
        const core::vector2df uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (size_t v = 0; v < positions.size(); ++v) {
            // Positions are copied to the start of each vertex, while texture coordinates go to
            // the offset their stream reports. Normals and colours stay zero in the template, so
            // values found in the output were written by the system.
            std::memcpy(&TemplateBytes[v * Stride], &positions[v], sizeof(vector3df));
            std::memcpy(&TemplateBytes[v * Stride + tex->Offset], &uv[v % 4], sizeof(core::vector2df));
        }
        buffer->reset(u32(TemplateBytes.size()), TemplateBytes.data(), false);
        Mesh->VertexStreams->setVertexCount(u32(positions.size()));
        Mesh->PrimitiveStream.ElementCount = indexCount;
        // The indices are all zero because only the buffer's size matters here: it limits how many
        // copies can be drawn. Eight quads need 8 * 6 * 2 = 96 bytes.
        IndexBytes.assign(size_t(indexedCopies) * indexCount * 2, 0);
        Indices = Driver.createBuffer(video::EBT_INDEX, video::EBU_MEMORY, u32(IndexBytes.size()), IndexBytes.data(),
                                      false);
        System.reset(createSParticleSystem(billboards));
        System->setParameter("MaxParticles", 0);
        System->setParameter("RenderMesh", Mesh.get());
        System->setParameter("OutIndexBuffer", Indices);
        System->setParameter("RenderMaterial", testkit::makeSceneMaterial(&Driver, "particles", true));
        System->init();
        Output.assign(size_t(outputCopies) * positions.size() * Stride, 0);
        // The system gets a bare pointer into Output, so the vector must not be resized
        // afterwards.
        System->setRenderBuffer(Output.data(), Output.size());
    }

    // The returned reference is good only until the next add, as push_back may move the particles.
    // Set the fields of one particle before adding another.
    SParticle& add(const vector3df& position, f32 size)
    {
        SParticle p;
        p.Position = position;
        p.Size = size;
        p.BaseSize = size;
        p.Lifetime = 10;
        System->Particles.push_back(p);
        return System->Particles.back();
    }

    template <class V>
    V at(u32 vertex, video::E_VERTEX_ATTRIBUTE attribute) const
    {
        const video::SVertexStream* s = System->getRenderVertexStreams()->getStream(attribute);
        V value;
        // Copying the bytes avoids reading a type through a pointer that may not be aligned for
        // it. The offset comes from the system's output streams, the stride from the rig.
        std::memcpy(&value, &Output[vertex * Stride + s->Offset], sizeof(V));
        return value;
    }
    vector3df position(u32 vertex) const { return at<vector3df>(vertex, video::EVA_POSITION); }
};

// All corners are zero because a billboard takes its shape from the particle's size, not from the
// template's positions.
std::vector<vector3df> quad()
{
    return {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
}

void expectNear(const vector3df& a, const vector3df& b)
{
    EXPECT_NEAR(a.X, b.X, 1e-5f);
    EXPECT_NEAR(a.Y, b.Y, 1e-5f);
    EXPECT_NEAR(a.Z, b.Z, 1e-5f);
}

} // namespace

TEST(ParticleRenderDataTest, ABillboardFacesTheCamera)
{
    RenderRig rig(true, quad(), 6, 8);
    SParticle& p = rig.add({0, 0, 0}, 2);
    p.Color = video::SColor(10, 20, 30, 40);
    PRenderData* data = rig.System->getRenderData(0);
    // A size of 2 means a half extent of 1 around the centre. The order of the corners matters, as
    // it has to match the texture coordinates below and the shared indices.
    const vector3df corners[4] = {{1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {-1, 1, 0}};
    const core::vector2df uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (u32 j = 0; j < 4; ++j) {
        expectNear(rig.position(j), corners[j]);
        EXPECT_EQ(rig.at<vector3df>(j, video::EVA_NORMAL), vector3df(0, 0, -1));
        EXPECT_EQ(rig.at<core::vector2df>(j, video::EVA_TEXCOORD0), uv[j]);
        EXPECT_EQ(rig.at<video::SColor>(j, video::EVA_COLOR0).color, p.Color.color);
    }
    EXPECT_EQ(data->Primitives.ElementCount, 6u);
    EXPECT_EQ(data->Primitives.VertexEnd, 4u);
    EXPECT_EQ(data->Primitives.IndexType, video::EIT_16BIT);
    EXPECT_EQ(data->Primitives.IndexBuffer, rig.Indices);
    EXPECT_EQ(data->VertexStreams->getVertexCount(), 4u);
    EXPECT_EQ(rig.System->getRenderBufferSizeNeeded(), 0u); // no cap: nothing reserved
}

TEST(ParticleRenderDataTest, SpinTurnsTheQuadWithinItsPlane)
{
    vector3df turned[2][4];
    for (int side = 0; side < 2; ++side) {
        RenderRig rig(true, quad(), 6, 8);
        SParticle& p = rig.add({0, 0, 0}, 2);
        p.SpinAngle = core::PI / 2;
        // The axis lies in the quad's plane, yet the quad must not tip out of it: the sign of the
        // axis only picks the direction of the turn. Z therefore stays 0 and each corner keeps its
        // distance of sqrt(2).
        p.RotationAxis = vector3df(side ? 1.0f : -1.0f, 0, 0);
        rig.System->getRenderData(0);
        for (u32 j = 0; j < 4; ++j) {
            turned[side][j] = rig.position(j);
            EXPECT_NEAR(turned[side][j].getLength(), std::sqrt(2.0f), 1e-5f);
            EXPECT_NEAR(turned[side][j].Z, 0.0f, 1e-5f);
        }
    }
    // Opposite turns: a quarter turn each way puts corner 0 at opposite places.
    expectNear(turned[0][0], -turned[1][0]);
    // A quarter turn moves corner 0 from (1, 1) to (-1, 1) or (1, -1), a distance of 2 either way.
    EXPECT_GT(turned[0][0].getDistanceFrom(vector3df(1, 1, 0)), 1.0f);
}

TEST(ParticleRenderDataTest, SortsBackToFrontAndBoundsTheParticles)
{
    RenderRig rig(true, quad(), 6, 8);
    for (f32 x : {1.0f, 3.0f, 2.0f})
        rig.add({x, 0, 0}, 2);
    // No time passes in this update, but it still sorts the particles and computes their box.
    rig.System->update(0.0f);
    std::vector<f32> order;
    for (const SParticle& p : rig.System->Particles)
        order.push_back(p.Position.X);
    EXPECT_EQ(order, (std::vector<f32>{3, 2, 1}));
    const auto& box = *static_cast<core::aabbox3d<f32>*>(rig.System->getParameter("BBox"));
    // Half the size is added around each centre: x runs from 1 - 1 = 0 to 3 + 1 = 4, and y and z
    // from -1 to 1.
    EXPECT_EQ(box.MinEdge, vector3df(0, -1, -1));
    EXPECT_EQ(box.MaxEdge, vector3df(4, 1, 1));
}

TEST(ParticleRenderDataTest, NothingToDrawGivesZeroCounts)
{
    RenderRig rig(true, quad(), 6, 8);
    rig.System->update(0.0f);
    const auto& box = *static_cast<core::aabbox3d<f32>*>(rig.System->getParameter("BBox"));
    // With no particles the box stays inverted, its minimum beyond its maximum, so code using it
    // must expect that.
    EXPECT_GT(box.MinEdge.X, box.MaxEdge.X);
    PRenderData* data = rig.System->getRenderData(0);
    EXPECT_EQ(data->Primitives.ElementCount, 0u);
    EXPECT_EQ(data->Primitives.VertexEnd, 0u);

    // A system never given a template draws nothing rather than reading through it.
    std::unique_ptr<IParticleSystem<SParticle>> bare(createSParticleSystem(true));
    bare->setParameter("BirthRate", 10.0f);
    bare->setParameter("Life", 5.0f);
    bare->init();
    bare->update(1.0f);
    ASSERT_FALSE(bare->Particles.empty());
    EXPECT_EQ(bare->getRenderData(0)->Primitives.ElementCount, 0u);
}

TEST(ParticleRenderDataTest, DrawsNoMoreThanTheIndicesAndOutputHold)
{
    struct Case {
        u32 IndexedCopies, OutputCopies, Live, Drawn;
    } cases[] = {{2, 64, 3, 2}, {8, 1, 3, 1}, {8, 64, 3, 3}};
    for (const Case& c : cases) {
        RenderRig rig(true, quad(), 6, c.IndexedCopies, c.OutputCopies);
        for (u32 k = 0; k < c.Live; ++k)
            rig.add({f32(k), 0, 0}, 1);
        EXPECT_EQ(rig.System->getRenderData(0)->Primitives.ElementCount, c.Drawn * 6);
    }
}

TEST(ParticleRenderDataTest, AMeshParticleIsScaledTurnedAndMoved)
{
    const std::vector<vector3df> triangle = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    RenderRig rig(false, triangle, 3, 8);
    core::CMatrix4<f32> world;
    world.setRotationDegrees(vector3df(0, 0, 90));
    rig.System->WorldMatrix = &world;
    // The owner's rotation turns the template's vertices but not this position. Vertex (1, 0, 0)
    // scales to (2, 0, 0), turns to (0, 2, 0) and moves to (5, 2, 0).
    SParticle& p = rig.add({5, 0, 0}, 2);
    p.Velocity = vector3df(0, 0, 3);
    rig.System->getRenderData(0);
    // Scaled by 2, turned a quarter about z by the owner, along +z no further turn.
    expectNear(rig.position(0), vector3df(5, 2, 0));
    expectNear(rig.position(1), vector3df(3, 0, 0));
    expectNear(rig.position(2), vector3df(5, 0, 2));
}

// The particles' vertices are one copy of the template's bytes each, so a template laid out
// otherwise is refused: copied as it was, its vertices ran into one another.
TEST(ParticleRenderDataTest, AMeshLaidOutOtherwiseThanTheParticlesDrawsNothing)
{
    const std::vector<vector3df> triangle = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The final 4 pads each template vertex, so its stride differs from the particles'. Indices
    // and output have ample room for one particle, which leaves the layout as the only reason to
    // draw nothing.
    RenderRig rig(false, triangle, 3, 8, 64, 4);
    rig.add({5, 0, 0}, 1);
    const PRenderData* out = rig.System->getRenderData(0);
    EXPECT_EQ(out->Primitives.ElementCount, 0u);
    EXPECT_EQ(out->Primitives.VertexEnd, 0u);
    EXPECT_EQ(rig.System->getRenderBufferSizeNeeded(), 0u);
}

TEST(ParticleRenderDataTest, MeshSpinDoesNotLeakIntoTheNextSystem)
{
    const std::vector<vector3df> point = {{1, 0, 0}};
    // Both rigs exist at once and the spinning one renders first, so rotation kept in shared state
    // would show up in the still one.
    RenderRig spinning(false, point, 1, 8), still(false, point, 1, 8);
    SParticle& a = spinning.add({0, 0, 0}, 1);
    a.SpinAngle = core::PI;
    a.RotationAxis = vector3df(0, 0, -1);
    spinning.add({0, 0, 0}, 1).SpinAngle = -0.5f;
    spinning.System->Particles[1].RotationAxis = vector3df(0, 0, -1);
    spinning.System->getRenderData(0);
    // Half a turn about z takes the vertex from x = 1 to x = -1.
    expectNear(spinning.position(0), vector3df(-1, 0, 0));
    expectNear(spinning.position(1), vector3df(1, 0, 0)); // a negative angle does not spin meshes
    still.add({0, 0, 0}, 1);
    still.System->getRenderData(0);
    expectNear(still.position(0), vector3df(1, 0, 0));
}

}  // namespace test_ParticleRenderDataTest
}  // namespace
