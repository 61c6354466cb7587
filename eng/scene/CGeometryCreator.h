/*
 * Declares free functions that build counted meshes from numbers alone, plus a helper that derives
 * a triangle's tangent frame. Most shape builders take an attribute mask, which picks the streams
 * each vertex carries, and the driver the buffer is made for. A mask has one bit per attribute:
 * 0x60003 sets bits 0, 1, 17 and 18, one for each stream named beside the default. The result is a
 * shared pointer that can be null, so test it before use.
 */
#pragma once
// Simple meshes built procedurally; each shape is one buffer (two for the
// arrow) without a material, its streams interleaved in local memory.
#include "eng/core/SColor.h"
#include "eng/core/dimension2d.h"
#include "eng/video/CImage.h"
#include "eng/core/vector2d.h"
#include "eng/scene/CMesh.h"

namespace eng {
namespace video {
// A declaration is enough because the driver is passed by pointer here; code that calls into it
// needs its full header.
class IVideoDriver;
}
namespace scene {

// Position, TexCoord0, Normal, Color0: what the default node factory asks for.
constexpr u32 DefaultShapeAttributes = 0x60003;

boost::intrusive_ptr<CMesh> createHillPlaneMesh(
    u32 attributeMask, video::IVideoDriver* driver, const core::dimension2d<f32>& tileSize,
    const core::dimension2d<u32>& tileCount, const boost::intrusive_ptr<video::CMaterial>& material,
    const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& attributeMap, f32 hillHeight,
    const core::dimension2d<f32>& countHills, const core::dimension2d<f32>& textureRepeatCount);
boost::intrusive_ptr<CMesh> createCubeMesh(u32 attributeMask, video::IVideoDriver* driver, f32 size);
// Both counts are raised to at least 2, and one is lowered when their product reaches 32768, so
// the mesh can be coarser than asked: 300 by 200 becomes 162 by 200. Returns null when the vertex
// buffer cannot be set up.
boost::intrusive_ptr<CMesh> createSphereMesh(u32 attributeMask, video::IVideoDriver* driver, f32 radius,
                                             u32 polyCountX, u32 polyCountY);
boost::intrusive_ptr<CMesh> createCylinderMesh(u32 attributeMask, video::IVideoDriver* driver, f32 radius,
                                               f32 length, u32 tesselation, const video::SColor& color,
                                               bool closeTop, f32 oblique);
boost::intrusive_ptr<CMesh> createConeMesh(u32 attributeMask, video::IVideoDriver* driver, f32 radius, f32 length,
                                           u32 tesselation, const video::SColor& color,
                                           const video::SColor& baseColor, f32 oblique);
boost::intrusive_ptr<CMesh> createArrowMesh(u32 attributeMask, video::IVideoDriver* driver, u32 cylinderTesselation,
                                            u32 coneTesselation, f32 height, f32 cylinderHeight, f32 cylinderWidth,
                                            f32 coneWidth, video::SColor cylinderColor, video::SColor coneColor);
// Builds nothing: null whatever it is given.
boost::intrusive_ptr<CMesh> createTerrainMesh(const boost::intrusive_ptr<video::CImage>& texture,
                                              const boost::intrusive_ptr<video::CImage>& heightmap,
                                              const core::dimension2d<f32>& stretchSize, f32 maxHeight,
                                              video::IVideoDriver* driver,
                                              const core::dimension2d<int>& defaultVertexBlockSize, bool);
// The normal, tangent and binormal of a textured triangle.
void calculateTangents(core::vector3d<f32>& normal, core::vector3d<f32>& tangent, core::vector3d<f32>& binormal,
                       const core::vector3d<f32>& vt1, const core::vector3d<f32>& vt2,
                       const core::vector3d<f32>& vt3, const core::vector2d<f32>& tc1,
                       const core::vector2d<f32>& tc2, const core::vector2d<f32>& tc3);

} // namespace scene
} // namespace eng
