/*
 * Builds simple meshes vertex by vertex: a hilly plane, cube, cylinder, cone and arrow. Each
 * builder sizes a CShapeBuffer for exact vertex and index counts, fills in the vertices, writes
 * the triangles with a running index, and passes the buffer to makeShapeMesh. A zero tile count or
 * tesselation, or an invalid buffer, gives null instead of a mesh. The arrow is put together from
 * the cylinder and the cone, so it inherits their failures. calculateTangents stands apart and
 * works on a single triangle.
 */
#include "eng/scene/CGeometryCreator.h"

#include "eng/scene/CShapeBuffer.h"

#include <cmath>

namespace eng {
namespace scene {

namespace {

const f32 Pi = 3.1415927f;
const f32 TwoPi = 6.2831855f;

struct SCubeVertex {
    f32 P[3];
    f32 N[3];
    f32 T[2];
};

// Unit cube, four vertices for each face, because a corner needs a different normal on each of its
// three faces. The faces come in the order -Z, +X, +Z, -X, +Y, -Y, and createCubeMesh relies on
// the groups of four.
const SCubeVertex CubeVertices[24] = {
    {{-.5f, -.5f, -.5f}, {0, 0, -1}, {1, 1}}, {{-.5f, .5f, -.5f}, {0, 0, -1}, {1, 0}},
    {{.5f, .5f, -.5f}, {0, 0, -1}, {0, 0}},   {{.5f, -.5f, -.5f}, {0, 0, -1}, {0, 1}},
    {{.5f, -.5f, -.5f}, {1, 0, 0}, {1, 1}},   {{.5f, .5f, -.5f}, {1, 0, 0}, {1, 0}},
    {{.5f, .5f, .5f}, {1, 0, 0}, {0, 0}},     {{.5f, -.5f, .5f}, {1, 0, 0}, {0, 1}},
    {{.5f, -.5f, .5f}, {0, 0, 1}, {1, 1}},    {{.5f, .5f, .5f}, {0, 0, 1}, {1, 0}},
    {{-.5f, .5f, .5f}, {0, 0, 1}, {0, 0}},    {{-.5f, -.5f, .5f}, {0, 0, 1}, {0, 1}},
    {{-.5f, -.5f, .5f}, {-1, 0, 0}, {1, 1}},  {{-.5f, .5f, .5f}, {-1, 0, 0}, {1, 0}},
    {{-.5f, .5f, -.5f}, {-1, 0, 0}, {0, 0}},  {{-.5f, -.5f, -.5f}, {-1, 0, 0}, {0, 1}},
    {{.5f, .5f, .5f}, {0, 1, 0}, {1, 1}},     {{.5f, .5f, -.5f}, {0, 1, 0}, {1, 0}},
    {{-.5f, .5f, -.5f}, {0, 1, 0}, {0, 0}},   {{-.5f, .5f, .5f}, {0, 1, 0}, {0, 1}},
    {{-.5f, -.5f, -.5f}, {0, -1, 0}, {1, 1}}, {{.5f, -.5f, -.5f}, {0, -1, 0}, {1, 0}},
    {{.5f, -.5f, .5f}, {0, -1, 0}, {0, 0}},   {{-.5f, -.5f, .5f}, {0, -1, 0}, {0, 1}},
};

// Runs from +X towards +Z: angle 0 gives (radius + xOffset, y, 0), a quarter turn gives (xOffset,
// y, radius).
core::vector3d<f32> onCircle(f32 radius, f32 angle, f32 y, f32 xOffset)
{
    return core::vector3d<f32>(radius * std::cos(angle) + xOffset, y, radius * std::sin(angle));
}

// Writes one triangle and moves i on by three. The corner order sets the facing: in the meshes
// here (b - a) x (c - a) points outwards, or up for the plane, so swapping two corners turns a
// face around.
void triangle(CShapeBuffer& s, u32& i, u32 a, u32 b, u32 c)
{
    s.setIndex(i++, a);
    s.setIndex(i++, b);
    s.setIndex(i++, c);
}

} // namespace

boost::intrusive_ptr<CMesh> createHillPlaneMesh(
    u32 attributeMask, video::IVideoDriver* driver, const core::dimension2d<f32>& tileSize,
    const core::dimension2d<u32>& tileCount, const boost::intrusive_ptr<video::CMaterial>& material,
    const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& attributeMap, f32 hillHeight,
    const core::dimension2d<f32>& countHills, const core::dimension2d<f32>& textureRepeatCount)
{
    const u32 W = tileCount.Width, H = tileCount.Height;
    // Also keeps the divisions by W and H below from dividing by zero.
    if (W == 0 || H == 0)
        return nullptr;
    // Counts below 0.01, negative ones included, are replaced by one hill.
    const f32 hillsX = countHills.Width < 0.01f ? 1.f : countHills.Width;
    const f32 hillsZ = countHills.Height < 0.01f ? 1.f : countHills.Height;
    // Tiles share their corners, and each takes two triangles: 2 x 3 tiles need 3 * 4 = 12
    // vertices and 36 indices.
    CShapeBuffer s(attributeMask, driver, (W + 1) * (H + 1), 6 * W * H);
    if (!s.valid())
        return nullptr;
    // Half the extents, so the plane is centred on the origin.
    const f32 hx = W * tileSize.Width / 2, hz = H * tileSize.Height / 2;
    const f32 su = textureRepeatCount.Width / W, sv = textureRepeatCount.Height / H;
    f32 px = -hx;
    for (u32 x = 0; x <= W; ++x, px += tileSize.Width) {
        f32 pz = -hz;
        for (u32 y = 0; y <= H; ++y, pz += tileSize.Height) {
            // Vertices are numbered along Z first: with H = 3, x = 1 and y = 2 give 1 * 4 + 2 = 6.
            // The index loop below depends on the same formula.
            const u32 v = x * (H + 1) + y;
            // One hill is a full sine period across X and a full cosine period across Z. With one
            // hill each way, px = hx / 2 and pz = 0 give sin(Pi / 2) * cos(0) = 1, the full
            // hillHeight.
            const f32 py = hillHeight == 0 ? 0.f
                                           : std::sin(hillsX * px * Pi / hx) * std::cos(hillsZ * pz * Pi / hz) *
                                                 hillHeight;
            s.setPosition(v, core::vector3d<f32>(px, py, pz));
            // V runs against Z: with a repeat count of 1 it is 1 at the first row and 0 at the
            // last.
            s.setTexCoord(v, x * su, 1 - y * sv);
            s.setColor(v, video::SColor(0xFFFFFFFF));
        }
    }
    u32 i = 0;
    for (u32 x = 0; x < W; ++x)
        for (u32 y = 0; y < H; ++y) {
            // v is the tile's lowest corner, v + 1 its neighbour along Z, and v + H + 1 its
            // neighbour along X.
            const u32 v = x * (H + 1) + y;
            triangle(s, i, v, v + 1, v + H + 1);
            triangle(s, i, v + 1, v + H + 2, v + H + 1);
        }
    // No normals were set above. They are derived from the triangles, so this must follow both
    // loops; i now holds the index count, 6 * W * H.
    s.writeFaceNormals(i);
    return makeShapeMesh(s, material, attributeMap);
}

boost::intrusive_ptr<CMesh> createCubeMesh(u32 attributeMask, video::IVideoDriver* driver, f32 size)
{
    CShapeBuffer s(attributeMask, driver, 24, 36);
    if (!s.valid())
        return nullptr;
    for (u32 v = 0; v < 24; ++v) {
        const SCubeVertex& c = CubeVertices[v];
        s.setVertex(v, core::vector3d<f32>(c.P[0], c.P[1], c.P[2]) * size, core::vector3d<f32>(c.N[0], c.N[1], c.N[2]),
                    video::SColor(0xFFFFFFFF));
        s.setTexCoord(v, c.T[0], c.T[1]);
    }
    u32 i = 0;
    // Two triangles for each face share its diagonal: face 2 uses 8, 9, 10 and 8, 10, 11.
    for (u32 f = 0; f < 6; ++f) {
        triangle(s, i, 4 * f, 4 * f + 1, 4 * f + 2);
        triangle(s, i, 4 * f, 4 * f + 2, 4 * f + 3);
    }
    return makeShapeMesh(s);
}

// Stands on the origin with its axis along +Y; oblique shifts the upper end along X. Every
// tesselation step adds two columns half a step apart, so T steps give 2T columns, each with a
// lower vertex at an even index and an upper one at the next odd index.
boost::intrusive_ptr<CMesh> createCylinderMesh(u32 attributeMask, video::IVideoDriver* driver, f32 radius,
                                               f32 length, u32 tesselation, const video::SColor& color,
                                               bool closeTop, f32 oblique)
{
    const u32 T = tesselation;
    if (T == 0)
        return nullptr;
    // The side takes 12T indices and each cap 6T. For T = 8 that makes 33 vertices and 144 indices
    // when open, 34 and 192 when closed.
    CShapeBuffer s(attributeMask, driver, 4 * T + (closeTop ? 2 : 1), closeTop ? 24 * T : 18 * T);
    if (!s.valid())
        return nullptr;
    const f32 step = TwoPi / T;
    f32 u = 0;
    for (u32 k = 0; k < T; ++k, u += 1.f / T) {
        const f32 a = k * step, b = a + step / 2, u2 = u + 0.5f / T;
        // In this order bit 0 of j selects the upper end, which the texture V below and the index
        // loops rely on.
        const core::vector3d<f32> p[4] = {onCircle(radius, a, 0, 0), onCircle(radius, a, length, oblique),
                                          onCircle(radius, b, 0, 0), onCircle(radius, b, length, oblique)};
        const f32 tu[4] = {u, u, u2, u2};
        for (u32 j = 0; j < 4; ++j) {
            s.setVertex(4 * k + j, p[j], normalised(p[j]), color);
            s.setTexCoord(4 * k + j, tu[j], (f32)(j & 1));
        }
    }
    // The two cap centres follow the ring. The top index exists only with closeTop, so it must not
    // be used otherwise.
    const u32 base = 4 * T, top = 4 * T + 1;
    s.setVertex(base, core::vector3d<f32>(0, 0, 0), core::vector3d<f32>(0, -1, 0), color);
    s.setTexCoord(base, 1, 1);
    if (closeTop) {
        s.setVertex(top, core::vector3d<f32>(oblique, length, 0), core::vector3d<f32>(0, 1, 0), color);
        s.setTexCoord(top, 0, 0);
    }
    u32 i = 0;
    // Joins each column to the next and stops before the last one, which has no successor by
    // index. For T = 2 k takes 0, 2 and 4, and the two triangles after the loop join column 6, 7
    // back to 0, 1.
    for (u32 k = 0; k + 4 <= 4 * T; k += 2) {
        triangle(s, i, k + 2, k, k + 1);
        triangle(s, i, k + 2, k + 1, k + 3);
    }
    triangle(s, i, 0, 4 * T - 2, 4 * T - 1);
    triangle(s, i, 0, 4 * T - 1, 1);
    // The base fan uses the even, lower vertices; the top fan uses the odd ones in the opposite
    // turning direction, so that it faces up.
    for (u32 k = 0; k + 4 <= 4 * T; k += 2)
        triangle(s, i, base, k, k + 2);
    triangle(s, i, base, 4 * T - 2, 0);
    if (closeTop) {
        for (u32 k = 0; k + 4 <= 4 * T; k += 2)
            triangle(s, i, k + 1, top, k + 3);
        triangle(s, i, 4 * T - 1, top, 1);
    }
    return makeShapeMesh(s);
}

// The rim lies at y = 0 and has 2T points, half a step apart. Side and base share these vertices,
// and oblique moves the apex along X.
boost::intrusive_ptr<CMesh> createConeMesh(u32 attributeMask, video::IVideoDriver* driver, f32 radius, f32 length,
                                           u32 tesselation, const video::SColor& color,
                                           const video::SColor& baseColor, f32 oblique)
{
    const u32 T = tesselation;
    if (T == 0)
        return nullptr;
    // The rim, the apex and the base centre make 2T + 2 vertices; 2T side and 2T base triangles
    // make 12T indices. T = 6 gives 14 and 72.
    CShapeBuffer s(attributeMask, driver, 2 * T + 2, 12 * T);
    if (!s.valid())
        return nullptr;
    const f32 step = TwoPi / T;
    for (u32 k = 0; k < T; ++k)
        for (u32 j = 0; j < 2; ++j) {
            const core::vector3d<f32> p = onCircle(radius, k * step + j * (step / 2), 0, 0);
            s.setVertex(2 * k + j, p, normalised(p), color);
        }
    const u32 apex = 2 * T, base = 2 * T + 1;
    s.setVertex(apex, core::vector3d<f32>(oblique, length, 0), core::vector3d<f32>(0, 1, 0), color);
    // Only the centre takes baseColor. The rim is shared with the side and keeps color, so the
    // base blends from one to the other.
    s.setVertex(base, core::vector3d<f32>(0, 0, 0), core::vector3d<f32>(0, -1, 0), baseColor);
    u32 i = 0;
    for (u32 k = 0; k + 1 < 2 * T; ++k)
        triangle(s, i, k, apex, k + 1);
    // Closes the ring from the last rim point to the first, as the matching call after the base
    // loop does.
    triangle(s, i, 2 * T - 1, apex, 0);
    for (u32 k = 0; k + 1 < 2 * T; ++k)
        triangle(s, i, base, k, k + 1);
    triangle(s, i, base, 2 * T - 1, 0);
    return makeShapeMesh(s);
}

// The shaft is a cylinder with cylinderWidth as its radius, left open at the top where the base of
// the cone sits. With height 1 and cylinderHeight 0.6 the cone is 0.4 long and reaches from 0.6 to
// 1.
boost::intrusive_ptr<CMesh> createArrowMesh(u32 attributeMask, video::IVideoDriver* driver, u32 cylinderTesselation,
                                            u32 coneTesselation, f32 height, f32 cylinderHeight, f32 cylinderWidth,
                                            f32 coneWidth, video::SColor cylinderColor, video::SColor coneColor)
{
    boost::intrusive_ptr<CMesh> mesh = createCylinderMesh(attributeMask, driver, cylinderWidth, cylinderHeight,
                                                          cylinderTesselation, cylinderColor, false, 0);
    boost::intrusive_ptr<CMesh> cone = createConeMesh(attributeMask, driver, coneWidth, height - cylinderHeight,
                                                      coneTesselation, coneColor, cylinderColor, 0);
    if (!mesh || !cone)
        return nullptr;
    for (u32 b = 0; b < cone->getMeshBufferCount(); ++b) {
        {
            // The cone was built at the origin, so its vertices are lifted onto the shaft. The
            // inner block ends the buffer access before the buffer is added to the mesh.
            CShapeBuffer s(cone->getMeshBuffer(b));
            for (u32 v = 0; v < s.vertexCount(); ++v)
                s.setPosition(v, s.getPosition(v) + core::vector3d<f32>(0, cylinderHeight, 0));
        }
        mesh->addMeshBuffer(cone->getMeshBuffer(b), nullptr, nullptr);
    }
    // Has to come after the lifted cone is added, so that the box covers both parts.
    mesh->recalculateBoundingBox();
    return mesh;
}

boost::intrusive_ptr<CMesh> createTerrainMesh(const boost::intrusive_ptr<video::CImage>&,
                                              const boost::intrusive_ptr<video::CImage>&,
                                              const core::dimension2d<f32>&, f32, video::IVideoDriver*,
                                              const core::dimension2d<int>&, bool)
{
    return nullptr;
}

void calculateTangents(core::vector3d<f32>& normal, core::vector3d<f32>& tangent, core::vector3d<f32>& binormal,
                       const core::vector3d<f32>& vt1, const core::vector3d<f32>& vt2,
                       const core::vector3d<f32>& vt3, const core::vector2d<f32>& tc1,
                       const core::vector2d<f32>& tc2, const core::vector2d<f32>& tc3)
{
    const core::vector3d<f32> e1 = vt1 - vt2;
    const core::vector3d<f32> e2 = vt3 - vt1;
    // The edges run from vt2 to vt1 and from vt1 to vt3, which fixes the sign: (0,0,0), (1,0,0)
    // and (0,0,1) give a normal of +Y.
    normal = normalised(e1.crossProduct(e2));
    // The weights cancel the change in texture X along the two edges, so the binormal is the
    // direction in which X stays constant. The tangent does the same with texture Y.
    binormal = normalised(e1 * (tc3.X - tc1.X) - e2 * (tc1.X - tc2.X));
    tangent = normalised(e1 * (tc3.Y - tc1.Y) - e2 * (tc1.Y - tc2.Y));
    if (binormal.crossProduct(tangent).dotProduct(normal) < 0) {
        tangent *= -1.f;
        binormal *= -1.f;
    }
}

} // namespace scene
} // namespace eng
