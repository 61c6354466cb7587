/*
 * Declares a store of animated meshes in which an entry can be reached by index, by file name or
 * by the mesh pointer itself. Besides taking finished meshes through addMesh, it offers calls that
 * build hill planes, terrains, arrows and spheres under a given name. Meshes are handed out as
 * intrusive pointers, so a caller's result holds its own reference and outlives the removal of the
 * entry.
 */
#pragma once
#include "eng/core/SColor.h"
#include "eng/core/dimension2d.h"
#include "eng/video/CImage.h"
#include "eng/scene/IMesh.h"

namespace eng {
namespace scene {

// The registry of loaded meshes by file name.
class IMeshCache : public IReferenceCounted {
public:
    // False (logged) for a null mesh.
    virtual bool addMesh(const char* name, const boost::intrusive_ptr<IAnimatedMesh>& mesh) = 0;
    // The static type of the argument picks the overload. A bare nullptr fits both equally and
    // does not compile without a cast.
    virtual void removeMesh(const IAnimatedMesh* mesh) = 0;
    virtual void removeMesh(const IMesh* mesh) = 0;
    virtual u32 getMeshCount() const = 0;
    // The result is signed while getMeshByIndex takes an unsigned index, so test it for a negative
    // value first: -1 passed straight on would become 4294967295.
    virtual s32 getMeshIndex(const IAnimatedMesh* mesh) const = 0;
    virtual s32 getMeshIndex(const IMesh* mesh) const = 0;
    virtual boost::intrusive_ptr<IAnimatedMesh> getMeshByIndex(u32 index) const = 0;
    virtual boost::intrusive_ptr<IAnimatedMesh> getMeshByFilename(const char* name) const = 0;
    virtual const char* getMeshFilename(u32 index) const = 0;
    virtual const char* getMeshFilename(const IAnimatedMesh* mesh) const = 0;
    virtual const char* getMeshFilename(const IMesh* mesh) const = 0;
    virtual bool setMeshFilename(u32 index, const char* name) = 0;
    virtual bool setMeshFilename(const IAnimatedMesh* mesh, const char* name) = 0;
    virtual bool setMeshFilename(const IMesh* mesh, const char* name) = 0;
    virtual bool isMeshLoaded(const char* name) const = 0;
    virtual void clear() = 0;
    virtual void clearUnusedMeshes() = 0;
    virtual boost::intrusive_ptr<IAnimatedMesh> addHillPlaneMesh(
        u32 attributeMask, const char* name, const core::dimension2d<f32>& tileSize,
        const core::dimension2d<u32>& tileCount, const boost::intrusive_ptr<video::CMaterial>& material,
        const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& attributeMap, f32 hillHeight,
        const core::dimension2d<f32>& countHills, const core::dimension2d<f32>& textureRepeatCount) = 0;
    virtual boost::intrusive_ptr<IAnimatedMesh> addTerrainMesh(
        const char* name, const boost::intrusive_ptr<video::CImage>& texture,
        const boost::intrusive_ptr<video::CImage>& heightmap, const core::dimension2d<f32>& stretchSize,
        f32 maxHeight, const core::dimension2d<int>& defaultVertexBlockSize) = 0;
    // The last four arguments are all plain f32, so a swapped pair compiles without a warning;
    // keep to the order height, cylinder height, cylinder width, cone width.
    virtual boost::intrusive_ptr<IAnimatedMesh> addArrowMesh(u32 attributeMask, const char* name,
                                                             video::SColor cylinderColor, video::SColor coneColor,
                                                             u32 cylinderTesselation, u32 coneTesselation, f32 height,
                                                             f32 cylinderHeight, f32 cylinderWidth,
                                                             f32 coneWidth) = 0;
    virtual boost::intrusive_ptr<IAnimatedMesh> addSphereMesh(u32 attributeMask, const char* name, f32 radius,
                                                              u32 polyCountX, u32 polyCountY) = 0;
};

} // namespace scene
} // namespace eng
