/*
 * Keeps meshes in one vector sorted by lower-cased name, so a lookup by name is a binary search
 * while a lookup by pointer walks the entries. Adding inserts at the sorted place and renaming
 * sorts again, which preserves the order the search depends on. The procedural shapes share one
 * path: look the name up, build on a miss, wrap the result as an animated mesh and register it. An
 * index is only a position in the order, so an add, a removal or a rename can make it refer to
 * another entry.
 */
#include "eng/scene/CMeshCache.h"

#include "eng/core/heapsort.h"
#include "eng/os/Printer.h"
#include "eng/scene/CGeometryCreator.h"

#include <algorithm>

namespace eng {
namespace scene {

namespace {

// Folds only the ASCII letters A to Z, so "Rock01.MSH" becomes "rock01.msh" and other bytes pass
// unchanged. Null is replaced before the string is built, so callers may hand their name straight
// in.
core::stringc lowerCased(const char* name)
{
    core::stringc s(name ? name : "");
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return s;
}

// Names compare byte by byte as unsigned values; a prefix sorts first.
bool nameLess(const core::stringc& a, const core::stringc& b) { return a < b; }

// Matches by identity: the entry has to hand back this very object from getMesh, and a different
// mesh with equal content does not count.
bool holds(const boost::intrusive_ptr<IAnimatedMesh>& entry, const IMesh* mesh)
{
    return entry && entry->getMesh(0, 255, -1, -1).get() == mesh;
}

} // namespace

bool CMeshCache::addMesh(const char* name, const boost::intrusive_ptr<IAnimatedMesh>& mesh)
{
    // Null is kept out here because clearUnusedMeshes dereferences each entry without a test, and
    // because a null result from a lookup has to mean "not found".
    if (!mesh) {
        os::Printer::log("mesh cache: no mesh to add under", name ? name : "", ELL_ERROR);
        return false;
    }
    MeshEntry e{lowerCased(name), mesh};
    // upper_bound puts a repeated name behind the ones already there, so nothing is replaced.
    // Adding "b" to a, b, c inserts at index 2 and gives a, b, b, c.
    auto at = std::upper_bound(Meshes.begin(), Meshes.end(), e,
                               [](const MeshEntry& a, const MeshEntry& b) { return nameLess(a.Name, b.Name); });
    Meshes.insert(at, e);
    return true;
}

// Returns the first match in name order. A mesh registered under two names is therefore reported
// under the one that sorts first.
s32 CMeshCache::findEntry(const std::function<bool(const MeshEntry&)>& match) const
{
    for (std::size_t i = 0; i < Meshes.size(); ++i)
        if (match(Meshes[i]))
            return (s32)i;
    return -1;
}

s32 CMeshCache::getMeshIndex(const IAnimatedMesh* mesh) const
{
    return mesh ? findEntry([mesh](const MeshEntry& e) { return e.Mesh.get() == mesh; }) : -1;
}

s32 CMeshCache::getMeshIndex(const IMesh* mesh) const
{
    // Without the null test, a null argument would match an entry whose getMesh yields null.
    return mesh ? findEntry([mesh](const MeshEntry& e) { return holds(e.Mesh, mesh); }) : -1;
}

// Drops one entry per call, so a mesh registered under two names needs two calls. Only the cache's
// reference goes; other holders keep the mesh alive.
void CMeshCache::removeMesh(const IAnimatedMesh* mesh)
{
    const s32 i = getMeshIndex(mesh);
    if (i >= 0)
        Meshes.erase(Meshes.begin() + i);
}

void CMeshCache::removeMesh(const IMesh* mesh)
{
    const s32 i = getMeshIndex(mesh);
    if (i >= 0)
        Meshes.erase(Meshes.begin() + i);
}

boost::intrusive_ptr<IAnimatedMesh> CMeshCache::getMeshByIndex(u32 index) const
{
    return index < Meshes.size() ? Meshes[index].Mesh : nullptr;
}

boost::intrusive_ptr<IAnimatedMesh> CMeshCache::getMeshByFilename(const char* name) const
{
    const core::stringc key = lowerCased(name);
    const s32 i = core::binary_search(Meshes.data(), (s32)Meshes.size(), key,
                                      [](const auto& a, const auto& b) {
                                          // The search compares in both directions, entry with key
                                          // and key with entry. The type of the first argument
                                          // tells which side carries the Name, so no temporary
                                          // MeshEntry has to be made for the key.
                                          if constexpr (std::is_same_v<std::decay_t<decltype(a)>, MeshEntry>)
                                              return nameLess(a.Name, b);
                                          else
                                              return nameLess(a, b.Name);
                                      });
    return i >= 0 ? Meshes[(u32)i].Mesh : nullptr;
}

const char* CMeshCache::getMeshFilename(u32 index) const
{
    // The pointer leads into the entry's own string, so use or copy it before the cache is changed
    // again.
    return index < Meshes.size() ? Meshes[index].Name.c_str() : nullptr;
}

const char* CMeshCache::getMeshFilename(const IAnimatedMesh* mesh) const
{
    const s32 i = getMeshIndex(mesh);
    return i >= 0 ? Meshes[(u32)i].Name.c_str() : nullptr;
}

const char* CMeshCache::getMeshFilename(const IMesh* mesh) const
{
    const s32 i = getMeshIndex(mesh);
    return i >= 0 ? Meshes[(u32)i].Name.c_str() : nullptr;
}

// The overloads that take a mesh pass the result of getMeshIndex straight in, so -1 for an unknown
// mesh ends here as false.
bool CMeshCache::renameEntry(s32 index, const char* name)
{
    if (index < 0 || (u32)index >= Meshes.size())
        return false;
    // Lower-cased like addMesh, so the mesh is found by the name it was given.
    Meshes[(u32)index].Name = lowerCased(name);
    // The new name may belong anywhere in the order, so the entry can change its index: renaming a
    // to d in a, b, c gives b, c, d, and index 0 becomes 2. Heapsort is not stable, so entries
    // with equal names may swap.
    core::heapsort(Meshes.data(), (s32)Meshes.size());
    return true;
}

// An index above 2147483647 turns negative in the cast and is refused by the range test.
bool CMeshCache::setMeshFilename(u32 index, const char* name) { return renameEntry((s32)index, name); }

bool CMeshCache::setMeshFilename(const IAnimatedMesh* mesh, const char* name)
{
    return renameEntry(getMeshIndex(mesh), name);
}

bool CMeshCache::setMeshFilename(const IMesh* mesh, const char* name)
{
    return renameEntry(getMeshIndex(mesh), name);
}

void CMeshCache::clearUnusedMeshes()
{
    // A count of 1 means the cache holds the last reference. The lambda must take the entry by
    // reference, since a copy would raise the count to 2 and nothing would be removed. remove_if
    // keeps the survivors in order, so no new sort is needed.
    Meshes.erase(std::remove_if(Meshes.begin(), Meshes.end(),
                                [](const MeshEntry& e) { return e.Mesh->getReferenceCount() == 1; }),
                 Meshes.end());
}

boost::intrusive_ptr<IAnimatedMesh> CMeshCache::addShape(const char* name,
                                                         const std::function<boost::intrusive_ptr<CMesh>()>& build)
{
    if (!name)
        return nullptr;
    // The name alone decides: asking for "ball" with radius 5 and later with radius 10 returns the
    // first sphere both times, and build does not run again.
    if (boost::intrusive_ptr<IAnimatedMesh> cached = getMeshByFilename(name))
        return cached;
    boost::intrusive_ptr<CMesh> mesh = build();
    if (!mesh)
        return nullptr;
    // The false tells intrusive_ptr to take over the reference the new object starts with instead
    // of adding one. An extra count would keep the mesh from ever looking unused to
    // clearUnusedMeshes.
    boost::intrusive_ptr<SAnimatedMesh> animated(new SAnimatedMesh(mesh, EAMT_UNKNOWN), false);
    animated->recalculateBoundingBox();
    // The result can be ignored, because addMesh refuses only a null mesh and animated is set.
    addMesh(name, animated);
    return animated;
}

boost::intrusive_ptr<IAnimatedMesh> CMeshCache::addHillPlaneMesh(
    u32 attributeMask, const char* name, const core::dimension2d<f32>& tileSize,
    const core::dimension2d<u32>& tileCount, const boost::intrusive_ptr<video::CMaterial>& material,
    const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& attributeMap, f32 hillHeight,
    const core::dimension2d<f32>& countHills, const core::dimension2d<f32>& textureRepeatCount)
{
    // Capturing by reference is enough, since addShape calls the lambda before it returns and does
    // not keep it.
    return addShape(name, [&] {
        return createHillPlaneMesh(attributeMask, Driver, tileSize, tileCount, material, attributeMap, hillHeight,
                                   countHills, textureRepeatCount);
    });
}

boost::intrusive_ptr<IAnimatedMesh> CMeshCache::addTerrainMesh(const char* name,
                                                               const boost::intrusive_ptr<video::CImage>& texture,
                                                               const boost::intrusive_ptr<video::CImage>& heightmap,
                                                               const core::dimension2d<f32>& stretchSize,
                                                               f32 maxHeight,
                                                               const core::dimension2d<int>& defaultVertexBlockSize)
{
    return addShape(name, [&] {
        return createTerrainMesh(texture, heightmap, stretchSize, maxHeight, Driver, defaultVertexBlockSize, false);
    });
}

boost::intrusive_ptr<IAnimatedMesh> CMeshCache::addArrowMesh(u32 attributeMask, const char* name,
                                                             video::SColor cylinderColor, video::SColor coneColor,
                                                             u32 cylinderTesselation, u32 coneTesselation, f32 height,
                                                             f32 cylinderHeight, f32 cylinderWidth, f32 coneWidth)
{
    return addShape(name, [&] {
        // The order differs from this method's own parameters: both colours come first there but
        // go last here.
        return createArrowMesh(attributeMask, Driver, cylinderTesselation, coneTesselation, height, cylinderHeight,
                               cylinderWidth, coneWidth, cylinderColor, coneColor);
    });
}

boost::intrusive_ptr<IAnimatedMesh> CMeshCache::addSphereMesh(u32 attributeMask, const char* name, f32 radius,
                                                              u32 polyCountX, u32 polyCountY)
{
    return addShape(name, [&] { return createSphereMesh(attributeMask, Driver, radius, polyCountX, polyCountY); });
}

} // namespace scene
} // namespace eng
