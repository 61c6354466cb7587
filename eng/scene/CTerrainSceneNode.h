/*
 * Keeps the untransformed vertices in SourceMesh and their transformed copy in RenderBuffer, while
 * the private SGrid gathers sizes, transform and patches. A successful loadHeightMap is what gives
 * the node a grid; before that the setters merely record values. Afterwards they pass through
 * applyTransformation, which rebuilds the render positions and refreshes thresholds and patch
 * data.
 */
#pragma once
// A square heightmap turned into a grid of vertices, drawn in patches whose level of detail
// follows the active camera; borders are stitched to coarser neighbours.
#include "eng/core/SColor.h"
#include "eng/core/quaternion.h"
#include "eng/scene/CMesh.h"
#include "eng/scene/ETerrainElements.h"
#include "eng/scene/ISceneNode.h"

#include <vector>

namespace eng {
namespace io {
class IFileSystem;
class IReadFile;
} // namespace io
namespace scene {

// Defined in the .cpp file; a declaration is enough here because fillFromImage takes it by
// reference.
class HeightmapPixels;

class CTerrainSceneNode : public ISceneNode {
public:
    // Patches live in one array that is replaced on each successful load, so pointers to them,
    // including these links, must not be kept across loads.
    struct SPatch {
        s32 Lod = -1;
        core::aabbox3d<f32> Box{-1, -1, -1, 1, 1, 1};
        core::vector3d<f32> Centre;
        SPatch* PrevX = nullptr;
        SPatch* NextX = nullptr;
        SPatch* NextZ = nullptr;
        SPatch* PrevZ = nullptr;
    };

    CTerrainSceneNode(const boost::intrusive_ptr<io::IFileSystem>& fileSystem, s32 id, u32 vertexAttributes,
                      s32 lodCount, E_TERRAIN_PATCH_SIZE patchSize, const core::vector3d<f32>& position,
                      const core::quaternion& rotation, const core::vector3d<f32>& scale);
    ~CTerrainSceneNode() override;

    // Builds the grid, its normals and patches from the image; false (logged) without an image.
    bool loadHeightMap(io::IReadFile* file, video::SColor colour = video::SColor(0xFFFFFFFFu), s32 smoothFactor = 0);

    void setPosition(const core::vector3d<f32>& position) override;
    void setRotation(const core::quaternion& rotation) override;
    void setScale(const core::vector3d<f32>& scale) override;
    const core::vector3d<f32>& getPosition() const override { return Grid.Position; }
    const core::quaternion& getRotation() const override { return Grid.Rotation; }
    const core::vector3d<f32>& getScale() const override { return Grid.Scale; }

    void applyTransformation();
    // Expects a buffer with GridSize * GridSize vertices in the grid's own order, as does
    // calculateNormals. Smoothing the source mesh after loading reaches the render positions at
    // the next applyTransformation.
    void smoothTerrain(const boost::intrusive_ptr<CMeshBuffer>& buffer, s32 smoothFactor);
    void calculateNormals(const boost::intrusive_ptr<CMeshBuffer>& buffer);
    void scaleTexture(f32 scale1, f32 scale2);

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    // The result has no parent, so the caller owns its reference, unlike the overload below, which
    // attaches the copy when it finds a parent.
    ISceneNode* clone() override { return makeCopy(); }
    // A copy under newParent (the node's own parent when null), always with patch size 17.
    virtual ISceneNode* clone(ISceneNode* newParent);
    boost::intrusive_ptr<CMeshBuffer> getRenderBuffer() const { return RenderBuffer; }

    // Levels of detail, culling, index generation and drawing.
    void calculateDistanceThresholds(bool unused = false);
    void calculatePatchData();
    bool onRegisterSceneNode() override;
    void preRenderLODCalculations();
    void preRenderIndicesCalculations();
    template <class T> void preRenderIndicesCalculationsDirect(T* indices);
    u32 getIndex(s32 patchX, s32 patchZ, s32 patchIndex, u32 u, u32 v) const;
    void render(void* renderData) override;

    const core::aabbox3d<f32>& getBoundingBox() const override { return Grid.Box; }
    u32 getMaterialCount() const override { return SourceMesh->getMeshBufferCount(); }
    const boost::intrusive_ptr<video::CMaterial>& getMaterial(u32 index) const override;
    u32 getType() const override { return ESNT_TERRAIN; }
    const boost::intrusive_ptr<CMesh>& getMesh() const { return SourceMesh; }

    s32 getGridSize() const { return Grid.GridSize; }
    s32 getPatchesPerSide() const { return Grid.PatchesPerSide; }
    s32 getLodCount() const { return Grid.LodCount; }
    const std::vector<f64>& getLodThresholds() const { return Grid.LodThresholds; }
    // Null before the first load; otherwise getPatchesPerSide() squared entries, owned by the
    // node.
    const SPatch* getPatches() const { return Grid.Patches; }
    u32 getDrawIndexCount() const { return DrawIndexCount; }
    const core::vector3d<f32>& getPivot() const { return Grid.Pivot; }
    const char* getHeightmapName() const { return HeightmapName.c_str(); }
    f32 getTextureScale1() const { return TextureScale1; }
    f32 getTextureScale2() const { return TextureScale2; }

    bool UpdateSelector = false;
    bool OverrideThresholds = false;
    bool UseCentreAsPivot = true;
    // Set by each transform setter, and so also at the end of loadHeightMap through setRotation.
    bool ForceLodUpdate = false;
    f32 MoveThreshold = 10.0f;
    f32 TurnThreshold = 1.0f;
    f32 FovThreshold = 0.1f;

private:
    // GridSize and PatchSide count vertices, PatchQuads counts the quads between them. A GridSize
    // of 257 with PatchSide 17 gives 256 / 16 = 16 patches per side, 256 in total.
    struct SGrid {
        s32 GridSize = 0;
        core::vector3d<f32> Position;
        core::quaternion Rotation;
        // The point applyTransformation rotates around, taken from Centre during loading.
        core::vector3d<f32> Pivot;
        core::vector3d<f32> Scale;
        core::vector3d<f32> Centre;
        s32 PatchSide = 17;
        s32 PatchQuads = 16;
        s32 PatchesPerSide = 0;
        s32 LodCount = 0;
        // Starts inverted, with the minimum above the maximum, so it encloses no point.
        core::aabbox3d<f32> Box{99999.9f, 99999.9f, 99999.9f, -99999.9f, -99999.9f, -99999.9f};
        std::vector<f64> LodThresholds;
        // An owning raw pointer, freed by resetPatches and the destructor. A plain copy of the
        // struct would share the array and free it twice.
        SPatch* Patches = nullptr;
    };

    void resetPatches();
    bool prepareBuffers();
    void fillFromImage(const HeightmapPixels& pixels, video::SColor colour);
    void copyToRenderBuffer();
    // An owned copy, not attached anywhere.
    CTerrainSceneNode* makeCopy();

    SGrid Grid;
    boost::intrusive_ptr<CMesh> SourceMesh;
    boost::intrusive_ptr<CMeshBuffer> RenderBuffer;
    // The requested attributes plus the position bit. Both buffers are laid out from this one
    // mask, which keeps their vertex layouts identical.
    u32 VertexAttributes;
    u32 DrawIndexCount = 0;
    core::vector3d<f32> LastCameraPosition{-99999.9f, -99999.9f, -99999.9f};
    core::vector3d<f32> LastCameraAngles{-99999.9f, -99999.9f, -99999.9f};
    f32 LastCameraFov = 0;
    f32 TextureScale1 = 1.0f;
    f32 TextureScale2 = 1.0f;
    // The name of the last decoded heightmap. It is what gets serialized, what
    // deserializeAttributes compares to avoid a reload, and what makeCopy opens again.
    core::stringc HeightmapName;
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
    mutable boost::intrusive_ptr<video::CMaterial> MaterialHolder;
};

} // namespace scene
} // namespace eng
