/*
 * Builds a terrain from a heightmap as two vertex grids of equal size: the source mesh keeps plain
 * grid coordinates, and the render buffer holds the scaled, moved and rotated copy. loadHeightMap
 * runs the chain in order: decode, size the buffers, fill, smooth, compute normals, copy, split
 * into patches, reserve index memory. Later transform changes recompute the render positions from
 * the source, so rounding errors do not pile up. Copies and deserialized nodes get their grid by
 * opening the heightmap again by name.
 */
#include "eng/scene/CTerrainSceneNode.h"

#include "eng/io/IAttributes.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/os/Printer.h"
#include "eng/os/Timer.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/CShapeBuffer.h"
#include "eng/scene/TerrainGridView.h"
#include "eng/video/CImage.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <new>

namespace eng {
namespace scene {

// The luminance of the heightmap, read with mirrored columns.
class HeightmapPixels {
public:
    explicit HeightmapPixels(const video::CImage& image) : Image(image) {}
    f32 height(s32 gridSize, s32 x, s32 z) const
    {
        // Column order is reversed: with a grid size of 5, x = 0 reads column 4 and x = 4 reads
        // column 0. fillFromImage mirrors the u coordinate in the same way.
        const video::SColor c = Image.getPixel((u32)(gridSize - 1 - x), (u32)z);
        // The weights add up to 1, so a grey pixel keeps its value as its height: 100, 100, 100
        // gives 30 + 59 + 11 = 100.
        return 0.3f * c.getRed() + 0.59f * c.getGreen() + 0.11f * c.getBlue();
    }

private:
    // Held by reference, so the image must outlive this reader. In loadHeightMap the image pointer
    // lives until the function returns.
    const video::CImage& Image;
};

namespace {

// The constructor adds this bit to the requested attributes, because the grid cannot work without
// positions.
const u32 kPositionBit = 1u << video::EVA_POSITION;
// Beyond this the two vertex copies and the worst-case index list no longer fit a sane budget.
const s32 kLargestGrid = 2049;

// The limit is the power of two of the quads along a patch side: ETPS_17 has 16 quads, which is 2
// to the 4th, and gives 4. loadHeightMap lowers the requested count to this.
s32 largestLodCount(s32 patchSide)
{
    switch (patchSide) {
    case ETPS_9:
        return 3;
    case ETPS_17:
        return 4;
    case ETPS_33:
        return 5;
    case ETPS_65:
        return 6;
    default:
        return 7;
    }
}

boost::intrusive_ptr<CMeshBuffer> makeEmptyBuffer(u32 attributes)
{
    // The false tells the pointer not to add a reference, so it takes over the one that comes with
    // the new object.
    boost::intrusive_ptr<CMeshBuffer> buffer(new CMeshBuffer(), false);
    buffer->VertexStreams = video::CVertexStreams::allocate(attributes);
    // No index type yet, since there is no index buffer; prepareBuffers creates one for the render
    // buffer.
    buffer->PrimitiveStream.IndexType = video::EIT_NONE;
    buffer->PrimitiveStream.PrimitiveType = video::EPT_TRIANGLES;
    return buffer;
}

// Gives the buffer a vertex array of count vertices (fresh memory); false when it cannot.
bool sizeVertices(video::IVideoDriver* driver, CMeshBuffer& buffer, u32 attributes, u32 count)
{
    if (!buffer.VertexStreams)
        return false;
    boost::intrusive_ptr<video::IBuffer> vertices = buffer.VertexStreams->begin()->Buffer;
    // A buffer from an earlier load is reused and given new memory; one is created on the first
    // load.
    if (!vertices) {
        vertices = driver->createBuffer(video::EBT_VERTEX, video::EBU_MEMORY, 0, nullptr, true);
        if (!vertices)
            return false;
    }
    // Must come before the size is computed, since the stride follows from the attributes laid out
    // here.
    const u16 stride = buffer.VertexStreams->setupStreams(vertices, attributes);
    // At the largest grid, 2049 * 2049 = 4198401 vertices, the byte count fits the u32 cast below
    // for strides up to 1023 bytes.
    const std::size_t bytes = (std::size_t)stride * count;
    // The trailing () zeroes the memory. With nothrow a failed allocation gives null, which
    // becomes a false result that loadHeightMap logs.
    u8* memory = new (std::nothrow) u8[bytes]();
    if (!memory)
        return false;
    vertices->reset((u32)bytes, memory, true);
    buffer.VertexStreams->setVertexCount(count);
    return true;
}

} // namespace

// Leaves the node with empty buffers and a grid size of 0. Until loadHeightMap succeeds, the
// transform setters store their values but have no vertices to move.
CTerrainSceneNode::CTerrainSceneNode(const boost::intrusive_ptr<io::IFileSystem>& fileSystem, s32 id,
                                     u32 vertexAttributes, s32 lodCount, E_TERRAIN_PATCH_SIZE patchSize,
                                     const core::vector3d<f32>& position, const core::quaternion& rotation,
                                     const core::vector3d<f32>& scale)
    : ISceneNode(id), VertexAttributes(vertexAttributes | kPositionBit), FileSystem(fileSystem)
{
    Grid.Position = position;
    Grid.Rotation = rotation;
    Grid.Scale = scale;
    Grid.PatchSide = patchSize;
    // A patch of 17 vertices spans 16 quads, because neighbouring patches share their border
    // vertices.
    Grid.PatchQuads = patchSize - 1;
    Grid.LodCount = lodCount;
    SourceMesh = boost::intrusive_ptr<CMesh>(new CMesh(), false);
    SourceMesh->addMeshBuffer(makeEmptyBuffer(VertexAttributes), nullptr, nullptr);
    RenderBuffer = makeEmptyBuffer(VertexAttributes);
    setAutomaticCulling(CULLING_OFF);
}

CTerrainSceneNode::~CTerrainSceneNode() { delete[] Grid.Patches; }

// The result refers to the single member MaterialHolder, so a call with another index changes what
// an earlier reference shows. Copy the pointer to keep a material across calls.
const boost::intrusive_ptr<video::CMaterial>& CTerrainSceneNode::getMaterial(u32 index) const
{
    MaterialHolder = SourceMesh->getMaterial(index);
    return MaterialHolder;
}

// Grid.GridSize must be set first, since it determines the vertex count. Both buffers get the same
// attributes and count, which copyToRenderBuffer relies on.
bool CTerrainSceneNode::prepareBuffers()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    const u32 count = (u32)(Grid.GridSize * Grid.GridSize);
    if (!driver || !sizeVertices(driver, *SourceMesh->getMeshBuffer(0), VertexAttributes, count) ||
        !sizeVertices(driver, *RenderBuffer, VertexAttributes, count))
        return false;
    video::CPrimitiveStream& p = RenderBuffer->PrimitiveStream;
    // Runs on the first load; later loads keep the index buffer. The 16-bit type is provisional,
    // as loadHeightMap picks the final one from the vertex count.
    if (!p.IndexBuffer) {
        p.IndexBuffer = driver->createBuffer(video::EBT_INDEX, video::EBU_MEMORY, 0, nullptr, true);
        if (!p.IndexBuffer)
            return false;
        p.IndexOffset = 0;
        p.ElementCount = 0;
        p.VertexStart = p.VertexEnd = 0;
        p.IndexType = video::EIT_16BIT;
        p.PrimitiveType = video::EPT_TRIANGLES;
    }
    return true;
}

void CTerrainSceneNode::fillFromImage(const HeightmapPixels& pixels, video::SColor colour)
{
    terrain::CGridView grid(SourceMesh->getMeshBuffer(0));
    const s32 n = Grid.GridSize;
    const f32 last = (f32)(n - 1);
    for (s32 x = 0; x < n; ++x)
        for (s32 z = 0; z < n; ++z) {
            // z runs fastest: with n = 5, vertex (2, 3) has index 13. Neighbours along z are 1
            // apart and neighbours along x are n apart; the other loops over the grid use the same
            // layout.
            const u32 v = (u32)(x * n + z);
            grid.setPosition(v, core::vector3d<f32>((f32)x, pixels.height(n, x, z), (f32)z));
            // u falls from 1 to 0 as x grows, matching the mirrored columns, so a texture lies on
            // the terrain the same way round as the heightmap. last is at least 1, because
            // loadHeightMap refuses widths below 2.
            grid.setTexCoord(v, video::EVA_TEXCOORD0, 1 - x / last, z / last);
            grid.setTexCoord(v, video::EVA_TEXCOORD1, 1 - x / last, z / last);
            // A starting value that calculateNormals replaces.
            grid.setNormal(v, core::vector3d<f32>(0, 1, 0));
            grid.setColor(v, colour);
        }
}

void CTerrainSceneNode::copyToRenderBuffer()
{
    terrain::CGridView source(SourceMesh->getMeshBuffer(0));
    terrain::CGridView target(RenderBuffer);
    // The raw copy below is valid only when both buffers have the same total size.
    if (!source.valid() || !target.valid() || source.bytes() != target.bytes())
        return;
    // Brings over normals, colours and texture coordinates in one go; the loop then overwrites the
    // positions. Rotation is not applied here but by the setRotation call later in loadHeightMap.
    std::memcpy(target.data(), source.data(), source.bytes());
    const u32 count = (u32)(Grid.GridSize * Grid.GridSize);
    for (u32 v = 0; v < count; ++v)
        target.setPosition(v, source.position(v) * Grid.Scale + Grid.Position);
}

void CTerrainSceneNode::resetPatches()
{
    delete[] Grid.Patches;
    // Cleared before the new allocation, so that if new throws, the destructor does not free the
    // old array a second time.
    Grid.Patches = nullptr;
    const s32 count = Grid.PatchesPerSide * Grid.PatchesPerSide;
    if (count > 0)
        Grid.Patches = new SPatch[count];
}

bool CTerrainSceneNode::loadHeightMap(io::IReadFile* file, video::SColor colour, s32 smoothFactor)
{
    const u32 start = os::Timer::getRealTime();
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    boost::intrusive_ptr<video::CImage> image =
        driver && file ? driver->getTextureManager()->createImageFromFile(file) : nullptr;
    // A grid needs two vertices per side; a huge one would not fit in memory.
    if (!image || image->getWidth() < 2 || image->getWidth() > kLargestGrid) {
        os::Printer::log("Unable to load heightmap.", ELL_INFORMATION);
        return false;
    }
    HeightmapName = file->getFileName();
    Grid.GridSize = image->getWidth();
    // The lowered count stays in the grid for later loads too: 6 levels requested with ETPS_17
    // become 4.
    Grid.LodCount = std::min(Grid.LodCount, largestLodCount(Grid.PatchSide));
    if (!prepareBuffers()) {
        os::Printer::log("Unable to load heightmap.", "no memory for the grid", ELL_ERROR);
        // A size of 0 makes applyTransformation and scaleTexture leave the vertices alone after
        // the failure.
        Grid.GridSize = 0;
        return false;
    }
    fillFromImage(HeightmapPixels(*image), colour);
    smoothTerrain(SourceMesh->getMeshBuffer(0), smoothFactor);
    calculateNormals(SourceMesh->getMeshBuffer(0));
    copyToRenderBuffer();

    calculateDistanceThresholds();
    // Integer division drops any remainder: 129 vertices with 16-quad patches give 8 patches per
    // side, while 100 give 99 / 16 = 6, covering 96 quads. A grid smaller than one patch gets
    // none.
    Grid.PatchesPerSide = (Grid.GridSize - 1) / Grid.PatchQuads;
    resetPatches();
    calculatePatchData();
    // The pivot must be in place before setRotation, whose applyTransformation turns the vertices
    // around it. That call also replaces the unrotated positions written by copyToRenderBuffer.
    Grid.Pivot = Grid.Centre;
    setRotation(Grid.Rotation);

    const u32 vertices = (u32)(Grid.GridSize * Grid.GridSize);
    const u32 quads = (u32)(Grid.PatchesPerSide * Grid.PatchQuads);
    video::CPrimitiveStream& p = RenderBuffer->PrimitiveStream;
    // A 255 x 255 grid has 65025 vertices and uses 16-bit indices; 256 x 256 has 65536 and needs
    // 32-bit ones.
    p.IndexType = vertices < 65535 ? video::EIT_16BIT : video::EIT_32BIT;
    // Room for two triangles, six indices, in each quad the patches cover. A 129 grid with 16-quad
    // patches needs 128 * 128 * 6 * 2 = 196608 bytes.
    const std::size_t indexBytes = (std::size_t)quads * quads * 6 * video::CPrimitiveStream::getIndexSize(p.IndexType);
    p.IndexBuffer->reset((u32)indexBytes, indexBytes ? new u8[indexBytes]() : nullptr, true);
    p.VertexStart = 0;
    p.VertexEnd = vertices;

    char text[96];
    std::snprintf(text, sizeof(text), "Generated terrain data (%dx%d) in %.4f seconds", Grid.GridSize, Grid.GridSize,
                  (os::Timer::getRealTime() - start) / 1000.0);
    os::Printer::log(text, ELL_INFORMATION);
    return true;
}

// Like the other two setters, this recomputes the position of each render vertex, so its cost
// grows with the square of the grid size. When changing several parts of the transform, expect one
// full pass per call.
void CTerrainSceneNode::setPosition(const core::vector3d<f32>& position)
{
    Grid.Position = position;
    applyTransformation();
    ForceLodUpdate = true;
}

void CTerrainSceneNode::setRotation(const core::quaternion& rotation)
{
    Grid.Rotation = rotation;
    applyTransformation();
    ForceLodUpdate = true;
}

void CTerrainSceneNode::setScale(const core::vector3d<f32>& scale)
{
    Grid.Scale = scale;
    applyTransformation();
    ForceLodUpdate = true;
}

void CTerrainSceneNode::applyTransformation()
{
    terrain::CGridView source(SourceMesh->getMeshBuffer(0));
    terrain::CGridView target(RenderBuffer);
    if (!source.valid() || !target.valid() || Grid.GridSize == 0)
        return;
    const core::CMatrix4<f32> rotation = Grid.Rotation.getMatrix();
    const u32 count = (u32)(Grid.GridSize * Grid.GridSize);
    for (u32 v = 0; v < count; ++v) {
        // Scales, moves, then makes the point relative to the pivot for the rotation. Along x,
        // source 10, scale 2, position 5 and pivot 15 give 20 + 5 - 15 = 10; without rotation,
        // adding the pivot back yields 25.
        core::vector3d<f32> p = source.position(v) * Grid.Scale + Grid.Position - Grid.Pivot;
        rotation.rotateVect(p);
        target.setPosition(v, Grid.Pivot + p);
    }
    calculateDistanceThresholds();
    calculatePatchData();
}

void CTerrainSceneNode::smoothTerrain(const boost::intrusive_ptr<CMeshBuffer>& buffer, s32 smoothFactor)
{
    terrain::CGridView grid(buffer);
    const s32 n = Grid.GridSize;
    if (!grid.valid())
        return;
    // In place: later vertices of a pass already see the new heights of earlier ones.
    for (s32 pass = 0; pass < smoothFactor; ++pass)
        for (s32 x = 1; x < n - 1; ++x)
            for (s32 z = 1; z < n - 1; ++z) {
                const u32 v = (u32)(x * n + z);
                // The average leaves out the vertex's own height: neighbours of 0, 0, 0 and 8 give
                // 2. The loops skip the border, where one of these four indices would leave the
                // grid or wrap into another row.
                grid.height(v) =
                    (grid.height(v - 1) + grid.height(v + 1) + grid.height(v - n) + grid.height(v + n)) / 4.0f;
            }
}

void CTerrainSceneNode::calculateNormals(const boost::intrusive_ptr<CMeshBuffer>& buffer)
{
    terrain::CGridView grid(buffer);
    if (!grid.valid() || !grid.has(video::EVA_NORMAL))
        return;
    const s32 n = Grid.GridSize;
    auto at = [&](s32 x, s32 z) { return grid.position((u32)(x * n + z)); };
    // Both triangles of a cell, split from its low corner to its high corner, facing up.
    auto cellNormals = [&](s32 x0, s32 z0) {
        const core::vector3d<f32> a = at(x0, z0), b = at(x0 + 1, z0), c = at(x0 + 1, z0 + 1), d = at(x0, z0 + 1);
        // Each triangle normal is normalised before adding, so large and small triangles count
        // equally. The operand order makes the result point up: a flat cell yields (0, 1, 0)
        // twice.
        return normalised((c - a).crossProduct(b - a)) + normalised((d - a).crossProduct(c - a));
    };
    for (s32 x = 0; x < n; ++x)
        for (s32 z = 0; z < n; ++z) {
            core::vector3d<f32> sum;
            bool touched = false;
            // Visits the up to four cells that meet at the vertex: one at a corner, two along an
            // edge, four inside.
            for (s32 dx = -1; dx <= 0; ++dx)
                for (s32 dz = -1; dz <= 0; ++dz) {
                    const s32 x0 = x + dx, z0 = z + dz;
                    if (x0 < 0 || z0 < 0 || x0 + 1 >= n || z0 + 1 >= n)
                        continue;
                    sum += cellNormals(x0, z0);
                    touched = true;
                }
            // No cell is touched when the grid has a single vertex; pointing up then avoids
            // normalising a zero vector.
            grid.setNormal((u32)(x * n + z), touched ? normalised(sum) : core::vector3d<f32>(0, 1, 0));
        }
}

void CTerrainSceneNode::scaleTexture(f32 scale1, f32 scale2)
{
    // Without any attribute from this mask the call has no effect, and the stored scales stay as
    // they were.
    if (!RenderBuffer->VertexStreams || !(RenderBuffer->VertexStreams->getAttributeMask() & 0x1FFFEu))
        return;
    TextureScale1 = scale1;
    TextureScale2 = scale2;
    terrain::CGridView grid(RenderBuffer);
    if (!grid.valid() || Grid.GridSize < 2)
        return;
    const s32 n = Grid.GridSize;
    const f32 last = (f32)(n - 1);
    // A second scale of 0 means that the second layer follows the first; the field still keeps the
    // 0.
    const f32 second = scale2 != 0 ? scale2 : scale1;
    for (s32 x = 0; x < n; ++x)
        for (s32 z = 0; z < n; ++z) {
            const u32 v = (u32)(x * n + z);
            // Computed from the grid position, not from the previous coordinates, so repeated
            // calls do not multiply. With n = 5 and a scale of 4, each grid step covers one whole
            // texture repeat.
            grid.setTexCoord(v, video::EVA_TEXCOORD0, 1 - x * scale1 / last, z * scale1 / last);
            grid.setTexCoord(v, video::EVA_TEXCOORD1, 1 - x * second / last, z * second / last);
        }
}

void CTerrainSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    ISceneNode::serializeAttributes(out, options);
    if (!out)
        return;
    out->addString("Heightmap", HeightmapName.c_str());
    out->addFloat("TextureScale1", TextureScale1);
    out->addFloat("TextureScale2", TextureScale2);
}

void CTerrainSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    const core::stringc name = in->getString("Heightmap");
    f32 scale1 = in->getFloat("TextureScale1");
    f32 scale2 = in->getFloat("TextureScale2");
    // An unchanged name skips the decoding and keeps the current grid.
    if (!name.empty() && name != HeightmapName) {
        io::IReadFile* file = FileSystem ? FileSystem->createAndOpenFile(name.c_str()) : nullptr;
        if (!file) {
            os::Printer::log("could not open heightmap", name.c_str(), ELL_INFORMATION);
        } else {
            // The reload uses white and no smoothing, whatever the earlier load was given.
            loadHeightMap(file, video::SColor(0xFFFFFFFFu), 0);
            file->drop();
        }
    }
    const f32 epsilon = 0.000001f;
    // A scale of practically 0 would collapse the texture to one point, so it is read as 1.
    if (std::fabs(scale1) <= epsilon)
        scale1 = 1.0f;
    if (std::fabs(scale2) <= epsilon)
        scale2 = 1.0f;
    if (std::fabs(scale1 - TextureScale1) > epsilon || std::fabs(scale2 - TextureScale2) > epsilon)
        scaleTexture(scale1, scale2);
    ISceneNode::deserializeAttributes(in, options);
}

CTerrainSceneNode* CTerrainSceneNode::makeCopy()
{
    // The copy has its own grid, fixed at 4 levels and ETPS_17 regardless of this node's settings.
    CTerrainSceneNode* copy = new CTerrainSceneNode(FileSystem, ID, VertexAttributes, 4, ETPS_17, Grid.Position,
                                                    Grid.Rotation, Grid.Scale);
    copy->cloneMembers(this);
    // The heightmap is decoded with this node's driver.
    copy->setSceneManager(SceneManager);
    if (io::IReadFile* file =
            FileSystem && !HeightmapName.empty() ? FileSystem->createAndOpenFile(HeightmapName.c_str()) : nullptr) {
        copy->loadHeightMap(file, video::SColor(0xFFFFFFFFu), 0);
        file->drop();
    }
    // Must follow the load, which fills the texture coordinates at scale 1.
    copy->scaleTexture(TextureScale1, TextureScale2);
    const u32 shared = std::min(SourceMesh->getMeshBufferCount(), copy->SourceMesh->getMeshBufferCount());
    for (u32 i = 0; i < shared; ++i)
        copy->SourceMesh->setMaterial(i, SourceMesh->getMaterial(i), SourceMesh->getMaterialVertexAttributeMap(i));
    return copy;
}

ISceneNode* CTerrainSceneNode::clone(ISceneNode* newParent)
{
    CTerrainSceneNode* copy = makeCopy();
    if (ISceneNode* parent = newParent ? newParent : Parent) {
        parent->addChild(copy);
        // Gives up the creation reference, so the parent keeps the copy alive and the returned
        // pointer is borrowed. Without a parent the caller holds that reference and must drop it.
        copy->drop();
    }
    return copy;
}

} // namespace scene
} // namespace eng
