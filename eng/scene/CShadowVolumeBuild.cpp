// The volume builders: every edge of the lit triangles, or only the silhouette.
#include "eng/scene/CShadowVolumeSceneNode.h"

#include "eng/scene/MeshBufferReading.h"

namespace eng {
namespace scene {

namespace {

// A directional light is a vector towards the light; scaled by infinity, it lets
// getProjectedVertex move a vertex by plain subtraction. Other lights are positions and pass
// unchanged, as getProjectedVertex applies Infinity to them itself.
core::vector3df farLight(const core::vector3df& light, video::E_LIGHT_TYPE type, f32 infinity)
{
    return type == video::ELT_DIRECTIONAL ? light * infinity : light;
}

} // namespace

// Pushes v away from the light and cuts the way short at the clip planes. For a positional light,
// normalise puts the result Infinity units away; without it the distance to the light is
// multiplied in, so vertices further from the light go further.
core::vector3df CShadowVolumeSceneNode::getProjectedVertex(const core::vector3df& v, const core::vector3df& light,
                                                           video::E_LIGHT_TYPE type, bool normalise) const
{
    core::vector3df p;
    if (type == video::ELT_DIRECTIONAL) {
        p = v - light;
    } else {
        core::vector3df d = light - v;
        if (normalise && d.getLengthSQ() != 0)
            d.normalize();
        p = v - d * Infinity;
    }
    for (const core::plane3d<f32>& plane : ClipPlanes) {
        const core::vector3df s = p - v;
        const f32 along = plane.Normal.dotProduct(s);
        // The way runs along the plane or has no length, and the division below would be by zero.
        if (along == 0)
            continue;
        const core::vector3df h = v + s * (-(plane.Normal.dotProduct(v) + plane.D) / along);
        const f32 reach = (p - v).getLengthSQ();
        // h is taken only if it lies between v and p. For the plane Y = 0, v at height 10 and p at
        // -90 meet it a tenth of the way along.
        if ((h - v).getLengthSQ() <= reach && (h - p).getLengthSQ() <= reach)
            p = h;
    }
    return p;
}

// Front cap on the mesh moved back from the light, back cap reversed on the projections.
void CShadowVolumeSceneNode::addCaps(const u16* corners, const core::vector3df& light, video::E_LIGHT_TYPE type,
                                     SShadowVolume& volume)
{
    const core::vector3df far = farLight(light, type, Infinity);
    // Mesh vertex n owns slot 2n, and its projection slot 2n + 1: corner 5 uses 10 and 11.
    const u16 v[3] = {u16(2 * corners[0]), u16(2 * corners[1]), u16(2 * corners[2])};
    for (u16 i : v) {
        volume.Vertices[i + 1] = getProjectedVertex(volume.Vertices[i], far, type, true);
        core::vector3df away = volume.Vertices[i] - far;
        if (away.getLengthSQ() != 0)
            away.normalize();
        volume.Vertices[i] += away * CapBias;
    }
    // Swapping the last two corners reverses the back cap: corners 0, 1, 2 give 0, 2, 4 and then
    // 1, 5, 3.
    for (u16 i : {v[0], v[1], v[2], u16(v[0] + 1), u16(v[2] + 1), u16(v[1] + 1)})
        volume.addIndex(i);
    for (u16 i : v)
        volume.widenRange(i);
}

// The quad joining an edge to its projection.
void CShadowVolumeSceneNode::addSide(u16 e0, u16 e1, const core::vector3df& light, video::E_LIGHT_TYPE type,
                                     SShadowVolume& volume)
{
    const core::vector3df far = farLight(light, type, Infinity);
    // The projections go into the same odd slots addCaps fills, so sides and back cap share their
    // vertices.
    volume.Vertices[e0 + 1] = getProjectedVertex(volume.Vertices[e0], far, type, UseZFailMethod);
    volume.Vertices[e1 + 1] = getProjectedVertex(volume.Vertices[e1], far, type, UseZFailMethod);
    for (u16 i : {e0, u16(e0 + 1), e1, e1, u16(e0 + 1), u16(e1 + 1)})
        volume.addIndex(i);
    volume.widenRange(e0);
    volume.widenRange(e1);
}

void CShadowVolumeSceneNode::createFacingTriangleVolume(const u16* indices, u32 triangles,
                                                        const core::vector3df& light, video::E_LIGHT_TYPE type,
                                                        SShadowVolume& volume)
{
    // The edge buffer is kept between calls and only grows; each triangle can need three edges of
    // two entries.
    if (EdgeCapacity < 6 * triangles) {
        Edges.reset(new u16[6 * triangles]);
        EdgeCapacity = 6 * triangles;
    }
    // Edges first: every lit test reads positions that no cap has moved yet.
    u32 edgeEntries = 0;
    for (u32 t = 0; t < triangles; ++t) {
        const u16* c = &indices[3 * t];
        if (!facesLight(volume.Vertices[2 * c[0]], volume.Vertices[2 * c[1]], volume.Vertices[2 * c[2]], light,
                        type))
            continue;
        for (u32 e = 0; e < 3; ++e) {
            Edges[edgeEntries++] = u16(2 * c[e]);
            Edges[edgeEntries++] = u16(2 * c[(e + 1) % 3]);
        }
    }
    // Each lit triangle's edges start at its corners (a, b), (b, c), (c, a).
    if (UseZFailMethod)
        for (u32 e = 0; e < edgeEntries; e += 6) {
            // Edges holds slots, while addCaps expects mesh vertex numbers, hence the halving.
            const u16 corners[3] = {u16(Edges[e] / 2), u16(Edges[e + 2] / 2), u16(Edges[e + 4] / 2)};
            addCaps(corners, light, type, volume);
        }
    for (u32 e = 0; e < edgeEntries; e += 2)
        addSide(Edges[e], Edges[e + 1], light, type, volume);
}

void CShadowVolumeSceneNode::createSilhouetteVolume(const boost::intrusive_ptr<CMeshBuffer>& meshBuffer,
                                                    const core::vector3df& light, video::E_LIGHT_TYPE type,
                                                    SShadowVolume& volume)
{
    // An entry that served another buffer before gets that buffer's connectivity afresh.
    if (!volume.Silhouette || volume.Silhouette->MeshBuffer != meshBuffer) {
        volume.Silhouette.reset(new SSilhouette(meshBuffer));
        volume.Silhouette->creatEdgeList(StaticGeometry);
        // castFromLight drops zero lights, so a zero here cannot match and forces a fresh
        // silhouette below.
        volume.LastLight = core::vector3df(0, 0, 0);
    }
    SSilhouette& silhouette = *volume.Silhouette;
    // The last silhouette is reused only if the geometry is static, nothing is dirty and the light
    // is unchanged as seen from the mesh.
    if (!(light == volume.LastLight && !Dirty && StaticGeometry)) {
        silhouette.SilhouetteEdges.clear();
        silhouette.createSilhouette(light, type, meshBuffer);
        volume.LastLight = light;
    }
    if (UseZFailMethod && silhouette.Lit)
        for (u32 t = 0; t < silhouette.TriangleCount; ++t)
            if (silhouette.Lit[t])
                addCaps(&silhouette.Indices[3 * t], light, type, volume);
    for (const SSilhouette::SEdgePair& edge : silhouette.SilhouetteEdges)
        addSide(u16(2 * edge.first), u16(2 * edge.second), light, type, volume);
}

} // namespace scene
} // namespace eng
