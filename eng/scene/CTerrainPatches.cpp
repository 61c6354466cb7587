// Levels of detail, patch culling, index generation and drawing of the terrain node.
#include "eng/scene/CTerrainSceneNode.h"

#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/scene/ITriangleSelector.h"
#include "eng/scene/SViewFrustum.h"
#include "eng/scene/TerrainGridView.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialVertexAttributeMap.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace scene {

namespace {

// 180 / pi, for turning the camera's angles from radians into degrees.
const f64 kDegrees = 57.29577951308232;

// Clears the low bits of a local coordinate so that it lands on the neighbour's coarser grid.
u32 snapTo(u32 value, s32 lod) { return lod >= 32 ? 0u : value & ~((1u << lod) - 1u); }

bool boxesOverlap(const core::aabbox3d<f32>& a, const core::aabbox3d<f32>& b)
{
    // Two boxes are apart as soon as they are separated on one axis. Boxes that merely touch count
    // as overlapping.
    return !(a.MaxEdge.X < b.MinEdge.X || a.MaxEdge.Y < b.MinEdge.Y || a.MaxEdge.Z < b.MinEdge.Z ||
             a.MinEdge.X > b.MaxEdge.X || a.MinEdge.Y > b.MaxEdge.Y || a.MinEdge.Z > b.MaxEdge.Z);
}

} // namespace

void CTerrainSceneNode::calculateDistanceThresholds(bool)
{
    if (OverrideThresholds)
        return;
    Grid.LodThresholds.clear();
    const f32 base = (f32)(Grid.PatchSide * Grid.PatchSide) * Grid.Scale.X * Grid.Scale.Z;
    for (s32 i = 0; i < Grid.LodCount; ++i) {
        // The integer division makes the steps uneven: levels 0 to 4 get the factors 1, 2, 4, 5
        // and 7. Thresholds are squared distances, so they compare directly with getLengthSQ().
        // With PatchSide 17 and scale 1 the base is 289, giving 289, 1156, 4624, 7225 and 14161.
        const f64 factor = (f64)(i + 1 + i / 2);
        Grid.LodThresholds.push_back((f64)base * (factor * factor));
    }
}

void CTerrainSceneNode::calculatePatchData()
{
    // Starts inverted, with minimum above maximum, so that the first point added sets both edges.
    // Without a valid grid or patches it stays inverted.
    Grid.Box = core::aabbox3d<f32>(999999.9f, 999999.9f, 999999.9f, -999999.9f, -999999.9f, -999999.9f);
    terrain::CGridView grid(RenderBuffer);
    const s32 q = Grid.PatchQuads, sides = Grid.PatchesPerSide, n = Grid.GridSize;
    if (grid.valid() && Grid.Patches)
        for (s32 i = 0; i < sides; ++i)
            for (s32 j = 0; j < sides; ++j) {
                SPatch& patch = Grid.Patches[i * sides + j];
                patch.Lod = 0;
                patch.Box = core::aabbox3d<f32>(1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f);
                // Both ends are inclusive because neighbouring patches share their border
                // vertices: with 16 quads, patch 0 covers rows 0 to 16 and patch 1 rows 16 to 32.
                for (s32 x = i * q; x <= (i + 1) * q; ++x)
                    for (s32 z = j * q; z <= (j + 1) * q; ++z)
                        patch.Box.addInternalPoint(grid.position((u32)(x * n + z)));
                Grid.Box.addInternalPoint(patch.Box.MaxEdge);
                Grid.Box.addInternalPoint(patch.Box.MinEdge);
                patch.Centre = patch.Box.getCenter();
                // The X neighbours differ in i and the Z neighbours in j. getIndex() relies on
                // this: its v runs along i and its u along j. Patches at the terrain's rim get
                // null there.
                patch.PrevX = i > 0 ? &Grid.Patches[(i - 1) * sides + j] : nullptr;
                patch.NextX = i < sides - 1 ? &Grid.Patches[(i + 1) * sides + j] : nullptr;
                patch.PrevZ = j > 0 ? &Grid.Patches[i * sides + j - 1] : nullptr;
                patch.NextZ = j < sides - 1 ? &Grid.Patches[i * sides + j + 1] : nullptr;
            }
    Grid.Centre = Grid.Box.getCenter();
    if (UseCentreAsPivot)
        Grid.Pivot = Grid.Centre;
}

bool CTerrainSceneNode::onRegisterSceneNode()
{
    if (!SceneManager || !SceneManager->getActiveCamera())
        return true;
    // The index pass reads the levels that the first call sets, so the order matters. The force
    // flag is cleared only after it has had its effect.
    preRenderLODCalculations();
    preRenderIndicesCalculations();
    ForceLodUpdate = false;
    return true;
}

void CTerrainSceneNode::preRenderLODCalculations()
{
    // Registered before the early return below, so the terrain is drawn even when the levels are
    // kept. The non-null data pointer is what makes render() draw; with null it only sets the
    // transform.
    SceneManager->registerNodeForRendering(this, SourceMesh->getMaterial(0), (void*)1, RENDER_PASS_AUTOMATIC, nullptr,
                                           NODE_RENDERING_LAYER);
    const ICameraSceneNode* camera = SceneManager->getActiveCamera();
    const core::vector3d<f32> eye = camera->getAbsolutePosition();
    const core::vector3d<f32> d = camera->getTarget() - eye;
    const f32 fov = camera->getFOV();
    // Yaw is 0 along +Z and 90 along +X; a direction along -X gives -90 and becomes 270. The
    // second check catches a tiny negative angle that rounds to exactly 360 after the addition.
    f64 yaw = std::atan2((f64)d.X, (f64)d.Z) * kDegrees;
    if (yaw < 0)
        yaw += 360;
    if (yaw >= 360)
        yaw -= 360;
    // Level gives 0, straight down 90 and straight up 270.
    f64 pitch = std::atan2(std::sqrt((f64)d.X * d.X + (f64)d.Z * d.Z), (f64)d.Y) * kDegrees - 90 + 360;
    if (pitch >= 360)
        pitch -= 360;
    // Compares with the camera of the last update, not of the last frame, so slow movement adds up
    // until it passes a threshold. Yaw is not compared across the wrap: going from 359.9 to 0.1
    // counts as a large turn and just causes an update.
    if (!ForceLodUpdate && std::fabs(pitch - LastCameraAngles.X) < TurnThreshold &&
        std::fabs(yaw - LastCameraAngles.Y) < TurnThreshold &&
        std::fabs(eye.X - LastCameraPosition.X) < MoveThreshold &&
        std::fabs(eye.Y - LastCameraPosition.Y) < MoveThreshold &&
        std::fabs(eye.Z - LastCameraPosition.Z) < MoveThreshold && std::fabs(fov - LastCameraFov) < FovThreshold)
        return;
    LastCameraPosition = eye;
    LastCameraAngles = core::vector3d<f32>((f32)pitch, (f32)yaw, 0);
    LastCameraFov = fov;

    const SViewFrustum* frustum = camera->getViewFrustum();
    const s32 count = Grid.PatchesPerSide * Grid.PatchesPerSide;
    for (s32 p = 0; p < count; ++p) {
        SPatch& patch = Grid.Patches[p];
        // Level -1 marks a culled patch, which the index pass leaves out. The test uses the box
        // around the frustum, so some patches outside the frustum itself are kept.
        if (frustum && !boxesOverlap(patch.Box, frustum->getBoundingBox())) {
            patch.Lod = -1;
            continue;
        }
        if (Grid.LodCount <= 0)
            continue;
        const f32 distance = (eye - patch.Centre).getLengthSQ();
        patch.Lod = 0;
        // Kept thresholds may hold fewer levels than the grid has.
        const s32 levels = std::min(Grid.LodCount, (s32)Grid.LodThresholds.size());
        // Searches from the coarsest level down and takes the first threshold not above the
        // squared distance. With 289, 1156, 4624 and 7225, a value of 5000 gives level 2; anything
        // below 289 stays at level 0.
        for (s32 j = levels - 1; j >= 0; --j)
            if (Grid.LodThresholds[j] <= distance) {
                patch.Lod = j;
                break;
            }
    }
}

void CTerrainSceneNode::preRenderIndicesCalculations()
{
    video::CPrimitiveStream& p = RenderBuffer->PrimitiveStream;
    if (!p.IndexBuffer || (p.IndexType != video::EIT_16BIT && p.IndexType != video::EIT_32BIT))
        return;
    u8* memory = static_cast<u8*>(p.IndexBuffer->map(video::EBMA_WRITE));
    if (!memory)
        return;
    // IndexOffset is in bytes, so it is added before the cast to the index type.
    if (p.IndexType == video::EIT_32BIT)
        preRenderIndicesCalculationsDirect(reinterpret_cast<u32*>(memory + p.IndexOffset));
    else
        preRenderIndicesCalculationsDirect(reinterpret_cast<u16*>(memory + p.IndexOffset));
    p.IndexBuffer->unmap();
}

template <class T> void CTerrainSceneNode::preRenderIndicesCalculationsDirect(T* indices)
{
    // Rewrites the whole index list from the start. The buffer must have room for all patches at
    // level 0, six indices per quad, as nothing here checks its size.
    DrawIndexCount = 0;
    const s32 q = Grid.PatchQuads, sides = Grid.PatchesPerSide;
    for (s32 i = 0; i < sides; ++i)
        for (s32 j = 0; j < sides; ++j) {
            const s32 index = i * sides + j;
            const s32 lod = Grid.Patches[index].Lod;
            if (lod < 0)
                continue;
            // Shifting a 32-bit one by 32 or more is undefined, so such levels give 0 and are
            // skipped.
            const u32 step = lod >= 32 ? 0u : 1u << lod;
            // A zero step would never leave the patch.
            if (step == 0)
                continue;
            // Walks the patch in cells of step quads, u first and then v, with two triangles per
            // cell. With q 16 and level 2 the step is 4, which makes 16 cells and 96 indices.
            for (u32 u = 0, v = 0; v < (u32)q;) {
                const T corners[6] = {(T)getIndex(j, i, index, u, v + step), (T)getIndex(j, i, index, u, v),
                                      (T)getIndex(j, i, index, u + step, v + step),
                                      (T)getIndex(j, i, index, u + step, v + step), (T)getIndex(j, i, index, u, v),
                                      (T)getIndex(j, i, index, u + step, v)};
                for (T c : corners)
                    indices[DrawIndexCount++] = c;
                if (u + step < (u32)q) {
                    u += step;
                } else {
                    u = 0;
                    v += step;
                }
            }
        }
    // Limits drawing to what was just written; with every patch culled the count is 0.
    RenderBuffer->PrimitiveStream.ElementCount = DrawIndexCount;
    if (UpdateSelector && TriangleSelector)
        TriangleSelector->update(this, -1);
}

// The template's body lives in this source file, so both index widths are instantiated here for
// the linker.
template void CTerrainSceneNode::preRenderIndicesCalculationsDirect<u16>(u16*);
template void CTerrainSceneNode::preRenderIndicesCalculationsDirect<u32>(u32*);

u32 CTerrainSceneNode::getIndex(s32 patchX, s32 patchZ, s32 patchIndex, u32 u, u32 v) const
{
    const u32 q = (u32)Grid.PatchQuads;
    const SPatch& patch = Grid.Patches[patchIndex];
    // On a border with a coarser neighbour the coordinate along that border is snapped to the
    // neighbour's grid, which closes cracks: beside a level 2 patch, u = 7 becomes 4. A culled
    // neighbour has level -1 and never counts as coarser.
    const SPatch* alongX = v == 0 ? patch.PrevX : v == q ? patch.NextX : nullptr;
    if (alongX && patch.Lod < alongX->Lod)
        u = snapTo(u, alongX->Lod);
    const SPatch* alongZ = u == 0 ? patch.PrevZ : u == q ? patch.NextZ : nullptr;
    if (alongZ && patch.Lod < alongZ->Lod)
        v = snapTo(v, alongZ->Lod);
    // A step larger than what is left of the patch runs past its edge and is pulled back: with q
    // 16 and PatchSide 17, 32 becomes 16.
    if (u >= (u32)Grid.PatchSide)
        u = q;
    if (v >= (u32)Grid.PatchSide)
        v = q;
    // With q 16, GridSize 129, patch (1, 2), u 4 and v 8 this is 20 + 129 * 40 = 5180.
    return (u + (u32)patchX * q) + (u32)Grid.GridSize * (v + (u32)patchZ * q);
}

void CTerrainSceneNode::render(void* renderData)
{
    if (!isVisible() || !SceneManager || !SceneManager->getActiveCamera() || SourceMesh->getMeshBufferCount() == 0)
        return;
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    if (!driver)
        return;
    // The render buffer's positions are already in world space, as the level pass compares boxes
    // built from them with the camera's absolute position; a node transform would be applied on
    // top.
    driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
    if (!renderData)
        return;
    const boost::intrusive_ptr<video::CMaterial> material = SourceMesh->getMaterial(0);
    const boost::intrusive_ptr<video::CMaterialVertexAttributeMap> maps = SourceMesh->getMaterialVertexAttributeMap(0);
    const u8 technique = material ? material->getTechnique() : (u8)0;
    // Material and attribute map come from the source mesh, while the geometry is the render
    // buffer with the indices generated above.
    driver->setMaterial(material, technique, maps ? maps->get(technique) : nullptr);
    driver->drawMeshBuffer(RenderBuffer);
}

} // namespace scene
} // namespace eng
