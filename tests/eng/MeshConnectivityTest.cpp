/*
 * Tests how an indexed triangle mesh becomes a list of edges, and how a light selects the edges
 * that form its outline. The fixture builds a buffer, has SSilhouette collect its edges with or
 * without welding equal positions, and then asks for the silhouette of a given light. The expected
 * results are small enough to count by hand: one triangle, a cube with separate faces, an edge
 * shared by three faces, and buffers that have to be refused.
 */
#include "eng/scene/CMeshConnectivity.h"
#include "support/ImageLogRecorder.h"
#include "support/IndexedMeshBuffer.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {
namespace test_MeshConnectivityTest {

using namespace eng;
using namespace eng::scene;

namespace {

typedef core::vector3df V;
// The order matters: an outline edge runs from first to second, along the winding of its lit
// triangle.
typedef SSilhouette::SEdgePair Pair;

// Searched for in the logged text, so the odd wording has to stay in step with the message itself.
const char* const EdgeWarning = "Edge Warning : An edge have more than 2 faces, it might gives unexpected results.";

struct MeshConnectivityTest : ::testing::Test {
    testkit::SceneTestDriver driver;
    testkit::ImageLogRecorder log;

    // Keeps the buffer in the fixture because silhouette() passes it on later. Each call replaces
    // it, so query an older result before building the next one.
    std::unique_ptr<SSilhouette> build(const std::vector<V>& positions, const std::vector<u16>& indices, bool weld)
    {
        buffer = testkit::makeIndexedMeshBuffer(&driver, positions, indices);
        std::unique_ptr<SSilhouette> s(new SSilhouette(buffer));
        s->creatEdgeList(weld);
        return s;
    }
    std::vector<Pair> silhouette(SSilhouette& s, V light, video::E_LIGHT_TYPE type)
    {
        // Clearing first keeps the edges of an earlier light out of the result when one
        // SSilhouette is queried repeatedly.
        s.SilhouetteEdges.clear();
        s.createSilhouette(light, type, buffer);
        return std::vector<Pair>(s.SilhouetteEdges.begin(), s.SilhouetteEdges.end());
    }

    boost::intrusive_ptr<CMeshBuffer> buffer;
};

// True when a lit triangle runs from a to b.
bool runsAlongLitTriangle(const SSilhouette& s, Pair p)
{
    for (u32 t = 0; t < s.TriangleCount; ++t) {
        const u16* c = &s.Indices[3 * t];
        for (u32 i = 0; i < 3; ++i)
            if (s.Lit[t] && c[i] == p.first && c[(i + 1) % 3] == p.second)
                return true;
    }
    return false;
}

} // namespace

TEST_F(MeshConnectivityTest, OneTriangleGivesItsEdgesInWindingOrderWhenLit)
{
    std::unique_ptr<SSilhouette> s = build({V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)}, {2, 0, 1}, false);
    ASSERT_EQ(s->TriangleCount, 1u);
    ASSERT_EQ(s->Edges.size(), 3u);
    // Edges are stored with the smaller index first, in the order of the triangle's sides, so side
    // 2-0 appears as 0-2. The silhouette further down restores the winding and reports it as 2-0.
    const u16 expected[3][2] = {{0, 2}, {0, 1}, {1, 2}};
    for (u32 e = 0; e < 3; ++e) {
        EXPECT_EQ(s->Edges[e].Vertex[0], expected[e][0]);
        EXPECT_EQ(s->Edges[e].Vertex[1], expected[e][1]);
        EXPECT_EQ(s->Edges[e].FaceCount, 1);
        EXPECT_EQ(s->Edges[e].Face[0], 0);
    }

    struct Case {
        V light;
        video::E_LIGHT_TYPE type;
        bool lit;
    } cases[] = {
        {V(0, 0, 5), video::ELT_POINT, true},        // in front of the counter-clockwise face
        {V(0, 0, -5), video::ELT_POINT, false},      // behind it
        {V(3, 3, 0), video::ELT_SPOT, true},         // in its plane: edge-on counts as lit
        {V(0, 0, 1), video::ELT_DIRECTIONAL, true},  // towards the light
        {V(0, 0, -1), video::ELT_DIRECTIONAL, false},
    };
    for (const Case& c : cases) {
        const std::vector<Pair> edges = silhouette(*s, c.light, c.type);
        EXPECT_EQ(s->Lit[0], c.lit);
        if (c.lit)
            EXPECT_EQ(edges, (std::vector<Pair>{{2, 0}, {0, 1}, {1, 2}}));
        else
            EXPECT_TRUE(edges.empty());
    }
}

TEST_F(MeshConnectivityTest, WeldingJoinsTheCubeFacesSoOnlyTheOutlineRemains)
{
    std::vector<V> positions;
    std::vector<u16> indices;
    testkit::makeSeparateFaceCube(positions, indices);
    // The dot products with the face normals are 1, 2 and 3 for the lit faces and negative for the
    // others, so no face is edge-on and the result is unambiguous.
    const V light(1, 2, 3); // lights the +x, +y and +z faces

    std::unique_ptr<SSilhouette> loose = build(positions, indices, false);
    EXPECT_EQ(loose->Edges.size(), 30u); // four borders and a diagonal per face
    std::vector<Pair> edges = silhouette(*loose, light, video::ELT_DIRECTIONAL);
    // Without welding, neighbouring faces share no vertex indices, so all four borders of a lit
    // face look open. Its diagonal lies between two lit triangles and drops out.
    EXPECT_EQ(edges.size(), 12u); // the borders of the three lit faces
    for (Pair p : edges)
        EXPECT_TRUE(runsAlongLitTriangle(*loose, p));

    std::unique_ptr<SSilhouette> welded = build(positions, indices, true);
    // The 12 cube edges plus one diagonal for each of the 6 faces. The 36 triangle sides pair up
    // exactly, which is why each edge has two faces.
    ASSERT_EQ(welded->Edges.size(), 18u);
    std::set<u16> canonical(welded->Indices.get(), welded->Indices.get() + 36);
    EXPECT_EQ(canonical.size(), 8u);
    for (const CMeshConnectivity::SEdge& e : welded->Edges)
        EXPECT_EQ(e.FaceCount, 2);
    // Every corner is the first vertex met at its position.
    for (u32 i = 0; i < 36; ++i)
        EXPECT_EQ(*std::find_if(positions.begin(), positions.end(),
                                [&](const V& p) { return p == positions[indices[i]]; }),
                  positions[welded->Indices[i]]);

    edges = silhouette(*welded, light, video::ELT_DIRECTIONAL);
    ASSERT_EQ(edges.size(), 6u);
    // One closed loop, each edge along its lit triangle, around the two
    // corners where lit and unlit faces do not meet.
    std::map<u16, u16> next;
    for (Pair p : edges) {
        EXPECT_TRUE(runsAlongLitTriangle(*welded, p));
        // Emplace fails if a corner is already the start of another edge, so this also checks that
        // the outline does not branch.
        EXPECT_TRUE(next.emplace(p.first, p.second).second);
        // At (1, 1, 1) three lit faces meet and at (-1, -1, -1) three unlit ones, so the outline
        // passes through the other six corners.
        EXPECT_NE(positions[p.first], V(1, 1, 1));
        EXPECT_NE(positions[p.first], V(-1, -1, -1));
    }
    // Following the successors for six steps has to lead back to the starting corner without a
    // missing link.
    u16 at = edges[0].first;
    for (int step = 0; step < 6; ++step) {
        ASSERT_TRUE(next.count(at));
        at = next[at];
    }
    EXPECT_EQ(at, edges[0].first);
}

TEST_F(MeshConnectivityTest, AThirdFaceOnAnEdgeIsWarnedAndLeftOut)
{
    // All three triangles use the edge between vertices 0 and 1, the second one in the opposite
    // direction.
    std::unique_ptr<SSilhouette> s = build({V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, -1, 0), V(0, 0, 1)},
                                           {0, 1, 2, 1, 0, 3, 0, 1, 4}, false);
    EXPECT_TRUE(log.contains(EdgeWarning, ELL_ERROR));
    ASSERT_EQ(s->TriangleCount, 3u);
    const CMeshConnectivity::SEdge& shared = s->Edges[0];
    EXPECT_EQ(shared.Vertex[0], 0);
    EXPECT_EQ(shared.Vertex[1], 1);
    // An edge has room for two faces and keeps the first two it meets; the third triangle is
    // counted but not attached here.
    EXPECT_EQ(shared.FaceCount, 2);
    EXPECT_EQ(shared.Face[0], 0);
    EXPECT_EQ(shared.Face[1], 1);
    // Nine sides, of which three are the same edge: 1 + 3 * 2 = 7. The third triangle still
    // contributes its other two sides.
    EXPECT_EQ(s->Edges.size(), 7u); // the other edges of the three triangles
}

TEST_F(MeshConnectivityTest, BuffersThatCannotBeReadGiveNoTriangles)
{
    const std::vector<V> triangle = {V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)};
    struct Case {
        std::vector<u16> indices;
        const char* logged;
    } cases[] = {
        {{0, 1, 3}, "past the buffer's vertices"},
        {{0, 1}, nullptr}, // fewer than three indices: nothing to build
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so the error logged by one cannot satisfy or spoil the
        // check of the next.
        testkit::ImageLogRecorder lines;
        std::unique_ptr<SSilhouette> s = build(triangle, c.indices, true);
        EXPECT_EQ(s->TriangleCount, 0u);
        EXPECT_TRUE(s->Edges.empty());
        EXPECT_TRUE(silhouette(*s, V(0, 0, 1), video::ELT_DIRECTIONAL).empty());
        // With no message expected, the search is for the general prefix and must find nothing:
        // too few indices are passed over silently.
        EXPECT_EQ(lines.contains(c.logged ? c.logged : "mesh connectivity"), c.logged != nullptr);
    }

    buffer = testkit::makeIndexedMeshBuffer(&driver, triangle, {0, 1, 2});
    // Only the declared type changes, and the indices themselves would be valid. The refusal
    // therefore rests on the type alone and has to be logged.
    buffer->PrimitiveStream.IndexType = video::EIT_32BIT;
    SSilhouette wide(buffer);
    wide.creatEdgeList(false);
    EXPECT_EQ(wide.TriangleCount, 0u);
    EXPECT_TRUE(log.contains("16-bit indices", ELL_ERROR));
}

}  // namespace test_MeshConnectivityTest
}  // namespace
