/*
 * Declares a cache that shares ownership of animated meshes and finds them by index, by name or by
 * pointer, where the pointer may also be the plain mesh that an entry yields. addMesh and
 * renameEntry maintain the order that name lookups rely on, while removals leave it intact. The
 * procedural shapes all go through addShape, which reuses a known name before it builds. The
 * driver matters to those shapes alone.
 */
#pragma once
#include "eng/core/SAllocator.h"
#include "eng/core/engString.h"
#include "eng/scene/IMeshCache.h"

#include <functional>
#include <vector>

namespace eng {
namespace video {
class IVideoDriver;
}
namespace scene {

class CMesh;

// Meshes by lower-cased name, kept sorted for a binary search.
class CMeshCache : public IMeshCache {
public:
    struct MeshEntry {
        // Stored already lower-cased, so getMeshFilename returns this form and not the spelling
        // the caller gave.
        core::stringc Name;
        // Not null, because addMesh turns null away. This is the one reference that
        // clearUnusedMeshes expects for a mesh nobody else holds.
        boost::intrusive_ptr<IAnimatedMesh> Mesh;
        // renameEntry sorts with this operator, so it has to order names exactly as the lookup by
        // name does.
        bool operator<(const MeshEntry& o) const { return Name < o.Name; }
    };

    // The driver only builds the procedural meshes; it is not held.
    explicit CMeshCache(video::IVideoDriver* driver) : Driver(driver) {}

    // False only for a null mesh. A name already in use is accepted and both entries stay.
    bool addMesh(const char* name, const boost::intrusive_ptr<IAnimatedMesh>& mesh) override;
    void removeMesh(const IAnimatedMesh* mesh) override;
    void removeMesh(const IMesh* mesh) override;
    u32 getMeshCount() const override { return (u32)Meshes.size(); }
    s32 getMeshIndex(const IAnimatedMesh* mesh) const override;
    // Finds the entry whose getMesh(0, 255, -1, -1) returns this object; -1 when there is none or
    // mesh is null.
    s32 getMeshIndex(const IMesh* mesh) const override;
    boost::intrusive_ptr<IAnimatedMesh> getMeshByIndex(u32 index) const override;
    boost::intrusive_ptr<IAnimatedMesh> getMeshByFilename(const char* name) const override;
    const char* getMeshFilename(u32 index) const override;
    const char* getMeshFilename(const IAnimatedMesh* mesh) const override;
    const char* getMeshFilename(const IMesh* mesh) const override;
    // False when there is no such entry. On success the entry may sit at another index afterwards.
    bool setMeshFilename(u32 index, const char* name) override;
    bool setMeshFilename(const IAnimatedMesh* mesh, const char* name) override;
    bool setMeshFilename(const IMesh* mesh, const char* name) override;
    // Loads nothing: it does the same lookup, blind to ASCII case, and tests whether a mesh came
    // back.
    bool isMeshLoaded(const char* name) const override { return (bool)getMeshByFilename(name); }
    // Releases the cache's references only, so meshes still held elsewhere live on.
    void clear() override { Meshes.clear(); }
    void clearUnusedMeshes() override;
    boost::intrusive_ptr<IAnimatedMesh> addHillPlaneMesh(
        u32 attributeMask, const char* name, const core::dimension2d<f32>& tileSize,
        const core::dimension2d<u32>& tileCount, const boost::intrusive_ptr<video::CMaterial>& material,
        const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& attributeMap, f32 hillHeight,
        const core::dimension2d<f32>& countHills, const core::dimension2d<f32>& textureRepeatCount) override;
    // Like the other shapes, returns null for a null name or when the builder yields no mesh.
    boost::intrusive_ptr<IAnimatedMesh> addTerrainMesh(const char* name,
                                                       const boost::intrusive_ptr<video::CImage>& texture,
                                                       const boost::intrusive_ptr<video::CImage>& heightmap,
                                                       const core::dimension2d<f32>& stretchSize, f32 maxHeight,
                                                       const core::dimension2d<int>& defaultVertexBlockSize) override;
    boost::intrusive_ptr<IAnimatedMesh> addArrowMesh(u32 attributeMask, const char* name, video::SColor cylinderColor,
                                                     video::SColor coneColor, u32 cylinderTesselation,
                                                     u32 coneTesselation, f32 height, f32 cylinderHeight,
                                                     f32 cylinderWidth, f32 coneWidth) override;
    boost::intrusive_ptr<IAnimatedMesh> addSphereMesh(u32 attributeMask, const char* name, f32 radius,
                                                      u32 polyCountX, u32 polyCountY) override;

private:
    // Takes a predicate so that both pointer types share one scan; -1 means that no entry matched.
    s32 findEntry(const std::function<bool(const MeshEntry&)>& match) const;
    bool renameEntry(s32 index, const char* name);
    // The cached mesh of that name, else the built one registered under it.
    boost::intrusive_ptr<IAnimatedMesh> addShape(const char* name,
                                                 const std::function<boost::intrusive_ptr<CMesh>()>& build);

    std::vector<MeshEntry, core::SAllocator<MeshEntry>> Meshes;
    // Has to stay valid for as long as shapes are added; lookups do not touch it.
    video::IVideoDriver* Driver;
};

} // namespace scene
} // namespace eng
