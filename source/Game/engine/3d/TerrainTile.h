#pragma once
// One terrain tile of the streamed sea floor: its files, vertex array, chunks, bin trees,
// masks and collision shapes.
#include "Game/engine/3d/TerrainChunk.h"
#include "Game/engine/3d/TerrainFiles.h"
#include "Game/engine/physics/PhysicsGeom.h"
#include "base/thread/ThreadSafeVector.h"
#include "eng/video/CVertexStreams.h"
#include "eng/video/ITexture.h"

#include <boost/intrusive_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CBinTreeNode;
class Entity;
class EntityGroup;
class TerrainTiled;
struct CBinTreeRootNode;
struct STrnFile;
struct ThreadLoadingDesc;
struct _Intersect_Info;

// The tile vertex: position, layer texture coordinates, mask coordinates, normal, colour.
struct STerrainVertex {
    float pos[3];
    float uv0[2];
    float uv1[2];
    float normal[3];
    uint8_t colour[4];
};
static_assert(sizeof(STerrainVertex) == 44, "tile vertices are 44 bytes");

// What a window slot lends to the tile that occupies it.
struct STerrainSlotBuffers {
    STerrainVertex* vertices = nullptr;
    CBinTreeNode* nodes = nullptr;
    uint16_t* indices = nullptr;
    // Raw room for 64 chunks.
    void* chunks = nullptr;
    boost::intrusive_ptr<eng::video::CVertexStreams> streams;
};

// Reads a whole file of the world (at most 64 MiB); false (logged for a bad size) when it
// cannot be opened or read.
bool ReadWorldFile(const std::string& path, std::vector<uint8_t>& out);

struct STerrainTile {
    enum : uint32_t { STATE_TERRAIN = 1, STATE_MASK0 = 2, STATE_MASK1 = 4, STATE_SHADOW = 8 };
    enum { JOB_TRN = 1, JOB_MASK0 = 2, JOB_MASK1 = 4, JOB_SHADOW = 8 };

    // cellSize: world units per cell, from the world description.
    STerrainTile(int x, int y, int cellSize = 1);
    ~STerrainTile();
    STerrainTile(const STerrainTile&) = delete;
    STerrainTile& operator=(const STerrainTile&) = delete;

    static uint32_t GetUniqueIDByGrid(int x, int y);
    uint32_t GetUniqueID() const { return GetUniqueIDByGrid(m_x, m_y); }
    static void GetGridByID(uint32_t id, int& x, int& y);
    static int GetVertexIndex(int column, int row);
    static bool IsTileOutofMap(int x, int y);

    // With a terrain, borrows the slot's buffers and reads the files at once or on the
    // loading thread; without one (tools, tests) the tile owns its buffers.
    void Load(TerrainTiled* terrain, bool synchronous);
    static void LoadingDone(ThreadLoadingDesc* job);
    int LoadTRN();
    void LoadTRN(const uint8_t* bytes, size_t size);
    void GenerateDefault();
    int LoadMSK();
    int LoadMSK(int layer, const uint8_t* bytes, size_t size, const char* name, int side);
    void LoadSHW(int defaultSide);
    void LoadSHW(const uint8_t* bytes, size_t size, int side);
    void NewMaskAllInOne(int side);
    void GenerateGles20Mask(int side);
    void GenerateDefaultMask();
    const char* GetTextureName(int i) const;
    void LoadTilePhy();

    // The tile's part of the terrain's segment test: shapes, then (testTerrain) the ground.
    bool IsIntersectSegment(_Intersect_Segment& segment, const _Intersect_Ray& ray, float& best,
                            const Entity* excluded, _Intersect_Info* hit, bool testTerrain, bool testWater,
                            bool lift, int allShapeTags);

    // "world/<map>/<dir>/XXXX_YYYY<suffix>"
    std::string FilePath(const char* dir, const char* suffix) const;
    EntityGroup* GetEntityGroup() const;
    STerrainChunk* Chunk(int i) { return m_chunks + i; }
    const STerrainVertex& Vertex(int column, int row) const { return m_vertices[GetVertexIndex(column, row)]; }
    bool IsTerrainLoaded() const { return (m_stateFlags & STATE_TERRAIN) != 0; }
    // World units across the tile and across one chunk.
    int TileSize() const { return m_cellSize * terrain::kTileSize; }
    int ChunkSize() const { return m_cellSize * terrain::kChunkCells; }

    // Side of the last mask a completion applied.
    static int s_lastMaskSide;
    // The shadow texture's parameter in the shadow material (0xFFFF until looked up).
    static uint16_t s_shadowTexId;

    int m_x;
    int m_y;
    int m_cellSize = 1;
    uint16_t* m_indices = nullptr;
    STerrainVertex* m_vertices = nullptr;
    boost::intrusive_ptr<eng::video::CVertexStreams> m_streams;
    bool m_lent = false;
    CBinTreeRootNode* m_roots[2] = {nullptr, nullptr};
    CBinTreeNode* m_nodes = nullptr;
    STerrainChunk* m_chunks = nullptr;
    std::vector<CPhysicsGeom*> m_geoms;
    CPhysicsGeom* m_lastGeom = nullptr;
    // RGBA: mask 0, mask 1, shadow, sea light (GLES2, until uploaded).
    std::vector<uint8_t> m_maskAllInOne;
    int m_maskSide = 0;
    eng::core::aabbox3d<float> m_box;
    eng::core::aabbox3d<float> m_terrainBox;
    bool m_visible = false;
    uint32_t m_layerFlags = 0;
    int16_t m_waterTexIndex = -1;
    int16_t m_liquidType = 0;
    boost::intrusive_ptr<eng::video::ITexture> m_maskTexture;
    // The combined mask (GLES2) is zero in every channel: its chunks draw the ground layer alone.
    bool m_maskEmpty = false;
    boost::intrusive_ptr<eng::video::ITexture> m_gles1Masks[2];
    boost::intrusive_ptr<eng::video::CMaterial> m_shadowMaterial;
    std::vector<std::string> m_textureNames;
    int m_loadState = 0;
    uint32_t m_stateFlags = 0;
    ThreadSafeVector<int> m_pendingJobs;
    // Set by the terrain; a completion whose generation differs is for a replaced tile.
    uint32_t m_generation = 0;
    // The window slot whose buffers the tile borrows.
    int m_slot = 0;
    // The tile's objects and shapes were asked for.
    bool m_objectsLoaded = false;
    TerrainTiled* m_terrain = nullptr;

private:
    void TakeBuffers();
    void BuildFrom(const STrnFile* file, float defaultWater);
    void BuildChunk(int i, const STrnFile* file);
    void FillVertices(const STrnFile* file, float defaultWater);
    void BuildBinTrees();
    void ApplyMaskByte(int channel, const uint8_t* bytes, int side);
    void QueueJob(int kind, const std::string& path, int mode);
    void Apply(int kind, const uint8_t* bytes, size_t size, const std::string& path);
    bool HitShapes(_Intersect_Segment& segment, float& best, const Entity* excluded, _Intersect_Info* hit,
                   int allShapeTags);
    bool HitGround(const _Intersect_Segment& segment, const _Intersect_Ray& ray, float& best, _Intersect_Info* hit,
                   bool testWater, bool lift);

    std::vector<STerrainVertex> m_ownVertices;
    std::vector<uint16_t> m_ownIndices;
    std::vector<CBinTreeNode> m_ownNodes;
    void* m_ownChunks = nullptr;
};

// A whole world file (from the world pack or the resource directory); false when missing
// or too large.
bool ReadWorldFile(const std::string& path, std::vector<uint8_t>& out);
