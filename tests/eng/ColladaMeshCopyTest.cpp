// Copies of database meshes with chosen attributes, and copies with tangents.
#include "support/ResFileManagerListener.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CMesh.h"
#include "eng/collada/CResFileManager.h"
#include "eng/scene/CGeometryCreator.h"
#include "eng/scene/CMeshBuffer.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
namespace test_ColladaMeshCopyTest {

using namespace eng;
using namespace eng::collada;
using core::vector2d;
using core::vector3d;

namespace {

const u32 AllBits = 0xFFFFFFFFu;
// An attribute mask has one bit per vertex attribute, at the position of the attribute's enum
// value.
const u32 ColorBit = 1u << video::EVA_COLOR0;

struct ColladaMeshCopyTest : ::testing::Test {
    testkit::SceneTestDriver driver;
    authoring::SceneDatabaseBuilder builder;
    std::string path;

    // Runs after the test's own mesh pointers are gone, and uses the path that quad() or
    // triangles() stored.
    ~ColladaMeshCopyTest() override { CResFileManager::Inst->unload(path.c_str(), true); }

    // A quad (two triangles over the shared edge 0-2, their texture mapping sheared
    // differently) in two parts: the first without colours, the second with them.
    boost::intrusive_ptr<CMesh> quad()
    {
        static const f32 positions[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
        // The last vertex would be at 0, 1 in a plain mapping; moving it to 0.2, 0.7 gives the
        // second triangle a different tangent.
        static const f32 uvs[] = {0, 0, 1, 0, 1, 1, 0.2f, 0.7f};
        static const u8 colours[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        // The third triangle, 1 1 2, repeats a corner and so has no area. It is there to show that
        // such a triangle leaves the tangent of vertex 1 alone.
        static const u16 indices[] = {0, 1, 2, 0, 2, 3, 1, 1, 2};
        SGeometry& g = builder.image().Geometries.emplace_back();
        g.Id = "quad";
        g.Mesh = std::make_shared<SMesh>();
        g.Mesh->Sources = {SSource{video::EVAVT_FLOAT, 3, 12, positions, nullptr},
                          SSource{video::EVAVT_FLOAT, 2, 8, uvs, nullptr},
                          SSource{video::EVAVT_UBYTE, 4, 16, colours, nullptr}};
        for (int i = 0; i < 2; ++i) {
            // 3 is the highest vertex index and 1 the position of the texture coordinates in
            // Sources.
            g.Mesh->Parts.push_back(authoring::indexedPart(indices, 3, 1));
            // Colours are also named by their position in Sources, with -1 for none. Leaving them
            // out of the first part matters, as that part decides what a copy may contain.
            g.Mesh->Parts.back().Color0 = i == 1 ? 2 : -1;
        }
        g.Mesh->BoundingBox[3] = g.Mesh->BoundingBox[4] = 1;
        path = testkit::registerAs(builder, "copies.bdae");
        // The database is local, so the returned mesh has to stay usable after it is gone; the
        // file itself stays registered until the fixture ends.
        CColladaDatabase db(path.c_str(), &CColladaDatabase::DefaultFactory);
        return boost::dynamic_pointer_cast<CMesh>(db.constructGeometry(&driver, "quad"));
    }

    // One part, positions and texture coordinates only, indexed.
    template <size_t P, size_t N>
    boost::intrusive_ptr<CMesh> triangles(const f32 (&positions)[P], const f32 (&uvs)[P / 3 * 2],
                                          const u16 (&indices)[N])
    {
        SGeometry& g = builder.image().Geometries.emplace_back();
        g.Id = "triangles";
        g.Mesh = std::make_shared<SMesh>();
        g.Mesh->Sources = {SSource{video::EVAVT_FLOAT, 3, 12, positions, nullptr},
                          SSource{video::EVAVT_FLOAT, 2, 8, uvs, nullptr}};
        // The highest index follows from the array size: 12 floats are 4 vertices, so 3.
        g.Mesh->Parts.push_back(authoring::indexedPart(indices, P / 3 - 1, 1));
        path = testkit::registerAs(builder, "triangles.bdae");
        CColladaDatabase db(path.c_str(), &CColladaDatabase::DefaultFactory);
        return boost::dynamic_pointer_cast<CMesh>(db.constructGeometry(&driver, "triangles"));
    }

    template <class V>
    static V valueOf(const scene::CMeshBuffer& b, video::E_VERTEX_ATTRIBUTE a, u32 v)
    {
        const video::SVertexStream* s = b.VertexStreams->getStream(a);
        V out;
        // A vertex lies at the stream's offset plus v strides, which works for separate and
        // interleaved buffers alike. V must consist of its components alone, starting at X, and v
        // is not checked against the vertex count.
        std::memcpy(&out.X, static_cast<const u8*>(s->Buffer->getData()) + s->Offset + v * s->Stride, sizeof(V));
        return out;
    }
    static vector3d<f32> tangentOf(const scene::CMeshBuffer& b, u32 v)
    {
        return valueOf<vector3d<f32>>(b, video::EVA_TANGENT0, v);
    }
    // Repeats the positions and texture coordinates of quad(), so the two must be changed
    // together. The corner whose tangent is wanted goes first: vertex 2 of triangle 0, 2, 3 is
    // asked for as 2, 3, 0.
    static vector3d<f32> frameTangent(u32 a, u32 b, u32 c)
    {
        static const vector3d<f32> p[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        static const vector2d<f32> t[] = {{0, 0}, {1, 0}, {1, 1}, {0.2f, 0.7f}};
        vector3d<f32> n, tangent, binormal;
        scene::calculateTangents(n, tangent, binormal, p[a], p[b], p[c], t[a], t[b], t[c]);
        return tangent;
    }
};

void expectNear(const vector3d<f32>& a, const vector3d<f32>& b, const char* what)
{
    EXPECT_NEAR(a.X, b.X, 1e-5f) << what;
    EXPECT_NEAR(a.Y, b.Y, 1e-5f) << what;
    EXPECT_NEAR(a.Z, b.Z, 1e-5f) << what;
}

TEST_F(ColladaMeshCopyTest, CopyOwnsItsDataAndTheFirstBufferNarrowsTheMask)
{
    boost::intrusive_ptr<CMesh> mesh = quad();
    ASSERT_TRUE(mesh);
    // Without colours in the source's second buffer, their absence from the copy would prove
    // nothing.
    ASSERT_TRUE(mesh->getMeshBuffer(1)->VertexStreams->getAttributeMask() & ColorBit);
    // All attributes are asked for and none are forced. The first buffer has no colours, so that
    // bit is dropped from the mask before the second buffer is copied.
    boost::intrusive_ptr<CMesh> copy = createMeshCopy(mesh, &driver, AllBits, 0);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->getMeshBufferCount(), 2u);
    EXPECT_EQ(copy->getName(), "quad");
    EXPECT_EQ(copy->getBoundingBox().MaxEdge.Y, 1);
    const scene::CMeshBuffer& second = *copy->getMeshBuffer(1);
    EXPECT_FALSE(second.VertexStreams->getAttributeMask() & ColorBit) << "narrowed by the first buffer";
    EXPECT_NE(second.PrimitiveStream.IndexBuffer, mesh->getMeshBuffer(1)->PrimitiveStream.IndexBuffer);
    // Three triangles of three indices, with the degenerate one kept.
    EXPECT_EQ(second.PrimitiveStream.ElementCount, 9u);
    EXPECT_EQ(valueOf<vector3d<f32>>(second, video::EVA_POSITION, 2), vector3d<f32>(1, 1, 0));
    EXPECT_EQ(valueOf<vector2d<f32>>(second, video::EVA_TEXCOORD0, 3), vector2d<f32>(0.2f, 0.7f));
    EXPECT_EQ(second.VertexStreams->getStream(video::EVA_POSITION)->Buffer,
              second.VertexStreams->getStream(video::EVA_TEXCOORD0)->Buffer)
        << "interleaved in one buffer";

    // The last mask lists attributes the copy must have even where the source has none; here that
    // gives the first buffer a colour stream.
    boost::intrusive_ptr<CMesh> withColour = createMeshCopy(mesh, &driver, ColorBit | 3u, ColorBit);
    const scene::CMeshBuffer& first = *withColour->getMeshBuffer(0);
    ASSERT_TRUE(first.VertexStreams->getAttributeMask() & ColorBit) << "an extra attribute the source lacks";
    const video::SVertexStream* colour = first.VertexStreams->getStream(video::EVA_COLOR0);
    // Starts at 1 so that the zero expected below must come from the buffer.
    u32 bytes = 1;
    std::memcpy(&bytes, static_cast<const u8*>(colour->Buffer->getData()) + colour->Offset, 4);
    EXPECT_EQ(bytes, 0u) << "zero-filled";
    EXPECT_FALSE(createMeshCopy(nullptr, &driver, AllBits, 0));
}

TEST_F(ColladaMeshCopyTest, TangentsPerTriangleOrSmoothed)
{
    boost::intrusive_ptr<CMesh> mesh = quad();
    ASSERT_TRUE(mesh);
    const vector3d<f32> first = frameTangent(0, 1, 2), second = frameTangent(0, 2, 3);
    // If both frames were equal, keeping the last one and averaging them would give the same
    // result and the checks could not tell them apart.
    ASSERT_GT((first - second).getLength(), 0.1f) << "the fixture's triangles differ";

    // The second flag turns smoothing on and the third weights by angle. With both off, each
    // triangle overwrites what an earlier one wrote to a shared vertex.
    boost::intrusive_ptr<CMesh> flat = createMeshWithTangents(mesh, &driver, false, false, false);
    ASSERT_TRUE(flat);
    const scene::CMeshBuffer& f = *flat->getMeshBuffer(0);
    expectNear(tangentOf(f, 0), second, "shared vertex 0: the last triangle's frame");
    expectNear(tangentOf(f, 2), frameTangent(2, 3, 0), "shared vertex 2: the last triangle's frame");
    expectNear(tangentOf(f, 1), frameTangent(1, 2, 0), "vertex 1: the first triangle only, not the degenerate one");

    boost::intrusive_ptr<CMesh> smooth = createMeshWithTangents(mesh, &driver, false, true, false);
    const scene::CMeshBuffer& s = *smooth->getMeshBuffer(0);
    // Vertex 0 belongs to two triangles, whose tangents are added unweighted and then scaled to
    // length 1.
    expectNear(tangentOf(s, 0), (first + second).normalize(), "shared vertex 0: the normalized sum");
    expectNear(tangentOf(s, 3), frameTangent(3, 0, 2), "vertex 3: its one triangle");
}

TEST_F(ColladaMeshCopyTest, CollinearSliverAddsNothingToAngleWeightedTangents)
{
    // Vertices 0, 1 and 2 lie on one line: the angle at 0 is zero, though rounding puts
    // the cosine just above 1.
    static const f32 positions[] = {0, 0, 0, 0.1f, 0, 0, 0.4f, 0, 0, 0, 1, 0};
    // Vertex 2 is off the line in texture space, so the sliver is degenerate in position but not
    // in its mapping.
    static const f32 uvs[] = {0, 0, 0.1f, 0, 0.4f, 0.3f, 0, 1};
    // The proper triangle and the sliver share vertices 0 and 1, so a bad contribution from the
    // sliver would end up in the sum at vertex 0.
    static const u16 indices[] = {0, 1, 3, 0, 1, 2};
    boost::intrusive_ptr<CMesh> mesh = triangles(positions, uvs, indices);
    ASSERT_TRUE(mesh);
    // With weighting on, the angle comes from a cosine. An arc cosine of a value above 1 is not a
    // number, and added to the sum it would spoil the whole tangent.
    boost::intrusive_ptr<CMesh> smooth = createMeshWithTangents(mesh, &driver, false, true, true);
    ASSERT_TRUE(smooth);
    const scene::CMeshBuffer& b = *smooth->getMeshBuffer(0);
    vector3d<f32> n, tangent, binormal;
    // The frame of triangle 0, 1, 3 by itself, from the same positions and texture coordinates as
    // above; vertex 0 must match it as if the sliver were not there.
    scene::calculateTangents(n, tangent, binormal, {0, 0, 0}, {0.1f, 0, 0}, {0, 1, 0}, {0, 0}, {0.1f, 0}, {0, 1});
    expectNear(tangentOf(b, 0), tangent, "vertex 0: the sliver has no angle");
    expectNear(valueOf<vector3d<f32>>(b, video::EVA_BINORMAL0, 0), binormal, "vertex 0 binormal");
}

} // namespace

}  // namespace test_ColladaMeshCopyTest
}  // namespace
