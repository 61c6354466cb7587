/*
 * Builds a sphere as Y rows of X + 1 vertices, followed by one vertex for each pole. The counts
 * are limited first, because they fix the buffer size and the numbering that the index writer and
 * the vertex loop share. Indices are written next, then the rows from top to bottom, since each
 * row reads its u coordinates back from the row above. The poles come last and the filled buffer
 * is wrapped in a mesh.
 */
#include "eng/scene/CGeometryCreator.h"

#include "eng/scene/CShapeBuffer.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace scene {

namespace {

const video::SColor SphereColor(0x64FFFFFF);

// Limits the grid while keeping the smaller count. 300 by 200 gives x = 32767 / 200 - 1 = 162, and
// 200 by 300 gives y = 32767 / 201 = 163. The product is taken in 64 bits so that large counts
// cannot wrap below the limit.
void clampPolyCounts(u32& x, u32& y)
{
    x = std::max(x, 2u);
    y = std::max(y, 2u);
    if ((u64)x * y < 32768)
        return;
    if (x > y)
        x = 32767 / y - 1;
    else
        y = 32767 / (x + 1);
}

// P is the row length with its seam vertex, S the top pole, S + 1 the bottom pole and L the start
// of the last row. The rows take 6 * X * (Y - 1) indices and the caps 6 * X, which together fill
// the 6 * X * Y the caller reserves.
void writeSphereIndices(CShapeBuffer& s, u32 X, u32 Y)
{
    const u32 P = X + 1;
    const u32 S = P * Y;
    const u32 L = (Y - 1) * P;
    u32 i = 0;
    auto tri = [&](u32 a, u32 b, u32 c) {
        s.setIndex(i++, a);
        s.setIndex(i++, b);
        s.setIndex(i++, c);
    };
    for (u32 r = 0; r + 1 < Y; ++r)
        for (u32 p = 0; p < X; ++p) {
            // With X = 4 a row is 5 long, so the first quad becomes triangles 5, 0, 1 and 5, 1, 6.
            // Keep this corner order, as it sets which way the faces wind.
            const u32 c = r * P + p;
            tri(c + P, c, c + 1);
            tri(c + P, c + 1, c + P + 1);
        }
    for (u32 a = 1; a < X; ++a) {
        tri(S, a, a - 1);
        tri(L + a - 1, L + a, S + 1);
    }
    // The top cap closes on the seam vertex X, whose u is 1, rather than going back to vertex 0.
    tri(S, X, X - 1);
    tri(L + X - 1, L, S + 1);
}

} // namespace

boost::intrusive_ptr<CMesh> createSphereMesh(u32 attributeMask, video::IVideoDriver* driver, f32 radius,
                                             u32 polyCountX, u32 polyCountY)
{
    u32 X = polyCountX, Y = polyCountY;
    clampPolyCounts(X, Y);
    const u32 P = X + 1;
    const u32 S = P * Y;
    CShapeBuffer s(attributeMask, driver, S + 2, 6 * X * Y);
    if (!s.valid())
        return nullptr;
    writeSphereIndices(s, X, Y);
    const f64 stepX = (f64)(6.2831855f / X);
    const f64 stepY = (f64)(3.1415927f / Y);
    const f64 inversePi = 0.3183098861837907;
    // Starts one step down because the top pole has its own vertex.
    f64 theta = stepY;
    for (u32 r = 0; r < Y; ++r, theta += stepY) {
        const f64 sinT = std::sin(theta), cosT = std::cos(theta);
        f64 phi = 0;
        for (u32 x = 0; x < X; ++x, phi += stepX) {
            const u32 v = r * P + x;
            const core::vector3d<f32> pos((f32)(radius * sinT * std::cos(phi)), (f32)(radius * cosT),
                                          (f32)(radius * sinT * std::sin(phi)));
            const core::vector3d<f32> n = normalised(pos);
            f32 u;
            if (r == 0) {
                f64 tu = 0.5;
                // The arc cosine covers only half a turn, so vertices with negative Z are mirrored
                // below. With X = 4 and x = 3 the angle is 270 degrees: about 0.25 here, then 1 -
                // 0.25 = 0.75. The clamp keeps rounding from pushing the argument outside the arc
                // cosine's domain.
                if (n.Y != 1.f && n.Y != -1.f)
                    tu = std::acos(std::clamp((f64)n.X / sinT, -1.0, 1.0)) * 0.5 * inversePi;
                if (n.Z < 0)
                    tu = 1 - tu;
                u = (f32)tu;
            } else {
                u = s.getTexCoordU(v - P);
            }
            s.setVertex(v, pos, n, SphereColor);
            s.setTexCoord(v, u, (f32)(theta * inversePi));
        }
        // The seam repeats the row's first vertex so that u can end at 1 there; without it the
        // last column would run backwards across the whole texture. Set the coordinate after the
        // copy.
        s.copyVertex(r * P + X, r * P);
        s.setTexCoord(r * P + X, 1, (f32)(theta * inversePi));
    }
    s.setVertex(S, core::vector3d<f32>(0, radius, 0), core::vector3d<f32>(0, 1, 0), SphereColor);
    s.setTexCoord(S, 0.5f, 0);
    s.setVertex(S + 1, core::vector3d<f32>(0, -radius, 0), core::vector3d<f32>(0, -1, 0), SphereColor);
    s.setTexCoord(S + 1, 0.5f, 1);
    return makeShapeMesh(s);
}

} // namespace scene
} // namespace eng
