/*
 * Turns an indexed triangle list into a table of shared edges, then picks the edges that form the
 * outline seen from a light. creatEdgeList has to run first: it copies the indices, can merge
 * vertices at equal positions, and notes up to two triangles for each edge. createSilhouette then
 * reads positions from the buffer it is given, marks the triangles as lit or unlit, and appends
 * the outline edges in the winding of the lit triangle. Unreadable data or an index out of range
 * is logged and ends the call early.
 */
#include "eng/scene/CMeshConnectivity.h"

#include "eng/os/Printer.h"
#include "eng/scene/MeshBufferReading.h"

#include <cstring>
#include <unordered_map>

namespace eng {
namespace scene {

namespace {

// Exact float equality, with -0 and +0 the same position.
struct SPositionKey {
    f32 X, Y, Z;
    bool operator==(const SPositionKey& o) const { return X == o.X && Y == o.Y && Z == o.Z; }
};

struct SPositionHash {
    std::size_t operator()(const SPositionKey& k) const
    {
        // Adding 0.0f turns -0 into +0, in line with operator==, since unordered_map needs equal
        // keys to hash alike. The factors make the order of the coordinates count.
        return std::hash<f32>()(k.X + 0.0f) ^ (std::hash<f32>()(k.Y + 0.0f) * 31) ^
               (std::hash<f32>()(k.Z + 0.0f) * 131);
    }
};

bool isNumber(const core::vector3df& p)
{
    // NaN differs from itself, so one NaN coordinate makes this false; infinities pass.
    return p.X == p.X && p.Y == p.Y && p.Z == p.Z;
}

// Replaces every index by the first index met at exactly the same position.
// A position that is not a number equals nothing, so it keeps its own index.
void weldIndices(u16* indices, u32 count, const SMeshPositionReader& positions)
{
    std::unordered_map<SPositionKey, u16, SPositionHash> first;
    for (u32 i = 0; i < count; ++i) {
        const core::vector3df p = positions[indices[i]];
        if (!isNumber(p))
            continue;
        // emplace leaves an existing entry alone and returns it, so the first index wins. If
        // vertices 4 and 7 coincide, the indices 4, 7, 4 become 4, 4, 4.
        indices[i] = first.emplace(SPositionKey{p.X, p.Y, p.Z}, indices[i]).first->second;
    }
}

} // namespace

CMeshConnectivity::CMeshConnectivity(const boost::intrusive_ptr<const CMeshBuffer>& meshBuffer)
    : MeshBuffer(meshBuffer), TriangleCount(0)
{
}

CMeshConnectivity::~CMeshConnectivity() = default;

void CMeshConnectivity::creatEdgeList(bool weld)
{
    if (!MeshBuffer)
        return;
    SMeshIndexReader source(MeshBuffer->PrimitiveStream);
    SMeshPositionReader positions(*MeshBuffer);
    if (!source.valid() || !positions.valid()) {
        os::Printer::log("mesh connectivity: no readable 16-bit indices or float positions", ELL_ERROR);
        return;
    }
    const u32 count = source.getCount();
    // Leftover indices form no triangle: 8 indices give 2 triangles. The range check below still
    // covers all 8.
    const u32 triangles = count / 3;
    // Welding rewrites indices, so it works on a copy and the const buffer stays untouched.
    std::unique_ptr<u16[]> corners(new u16[count]);
    for (u32 i = 0; i < count; ++i)
        corners[i] = source[i];
    // Has to come before welding, which uses each index to read a position.
    if (!indicesInRange(corners.get(), count, positions.getVertexCount())) {
        os::Printer::log("mesh connectivity: an index lies past the buffer's vertices", ELL_ERROR);
        return;
    }
    if (weld)
        weldIndices(corners.get(), count, positions);

    Indices.reset(new u16[3 * triangles]);
    std::memset(Indices.get(), 0xFF, sizeof(u16) * 3 * triangles);
    TriangleCount = triangles;

    // Edge pair (smaller << 16 | larger) to its place in Edges.
    std::unordered_map<u32, u32> found;
    for (u32 t = 0; t < triangles; ++t) {
        const u16* c = &corners[3 * t];
        std::memcpy(&Indices[3 * t], c, 3 * sizeof(u16));
        for (u32 e = 0; e < 3; ++e) {
            // The modulo closes the triangle: corners 5, 2, 9 give the sides 5-2, 2-9 and 9-5.
            // Putting the smaller index first lets a neighbour that runs 2-5 find the same key, 2
            // * 65536 + 5 = 131077.
            const u16 a = c[e], b = c[(e + 1) % 3];
            const u16 lo = a < b ? a : b, hi = a < b ? b : a;
            // The size is stored only for a new key, and it is the slot that the push_back below
            // then fills.
            auto it = found.emplace((u32(lo) << 16) | hi, u32(Edges.size()));
            if (it.second) {
                Edges.push_back(SEdge{{lo, hi}, {s32(t), -1}, 1});
                continue;
            }
            // A triangle collapsed by welding can meet its own edge: 4, 4, 7 has 4-7 and 7-4, so
            // both faces are the same triangle and the edge can't be on the outline.
            SEdge& edge = Edges[it.first->second];
            if (edge.FaceCount == 1) {
                edge.Face[1] = s32(t);
                edge.FaceCount = 2;
            } else {
                os::Printer::log("Edge Warning : An edge have more than 2 faces, it might gives unexpected results.",
                                 ELL_ERROR);
            }
        }
    }
}

namespace {

// The edge's vertices in the winding of the triangle with corners c.
SSilhouette::SEdgePair orientByTriangle(const CMeshConnectivity::SEdge& edge, const u16* c)
{
    // Edges store the smaller index first, which loses the direction. For edge 2-5 and corners 5,
    // 2, 9 no side runs from 2 to 5, so the result is 5, 2.
    for (u32 i = 0; i < 3; ++i)
        if (c[i] == edge.Vertex[0] && c[(i + 1) % 3] == edge.Vertex[1])
            return {edge.Vertex[0], edge.Vertex[1]};
    return {edge.Vertex[1], edge.Vertex[0]};
}

} // namespace

void SSilhouette::createSilhouette(core::vector3df light, video::E_LIGHT_TYPE type,
                                   const boost::intrusive_ptr<const CMeshBuffer>& meshBuffer)
{
    if (!meshBuffer || TriangleCount == 0)
        return;
    // Dropped before the checks, so a rejected buffer does not leave the flags of an earlier light
    // behind.
    Lit.reset();
    SMeshPositionReader positions(*meshBuffer);
    // This buffer need not be the one the edges came from, so the stored indices are checked
    // against its vertex count.
    if (!positions.valid() || !indicesInRange(Indices.get(), 3 * TriangleCount, positions.getVertexCount())) {
        os::Printer::log("silhouette: the buffer's positions no longer cover its triangles", ELL_ERROR);
        return;
    }
    Lit.reset(new bool[TriangleCount]);
    for (u32 t = 0; t < TriangleCount; ++t) {
        const u16* c = &Indices[3 * t];
        Lit[t] = facesLight(positions[c[0]], positions[c[1]], positions[c[2]], light, type);
    }
    for (const SEdge& edge : Edges) {
        s32 face = -1;
        // A shared edge is on the outline when exactly one of its triangles is lit; an open edge
        // is when its only triangle is. Without welding, duplicated vertices along a seam leave
        // open edges there, and these join the outline whenever they are lit.
        if (edge.FaceCount == 2 && Lit[edge.Face[0]] != Lit[edge.Face[1]])
            face = Lit[edge.Face[0]] ? edge.Face[0] : edge.Face[1];
        else if (edge.FaceCount == 1 && Lit[edge.Face[0]])
            face = edge.Face[0];
        if (face >= 0)
            SilhouetteEdges.push_back(orientByTriangle(edge, &Indices[3 * face]));
    }
}

} // namespace scene
} // namespace eng
