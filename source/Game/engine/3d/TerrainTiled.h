#pragma once
// The streamed sea floor: a 3 x 3 window of tiles around the viewer, loaded on the loading
// thread, with height and segment queries and the entity-name replace map.
#include "Game/engine/3d/TerrainTile.h"
#include "Game/engine/physics/PhysicsGeom.h"
#include "base/utils/kqvString.h"
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/CMaterial.h"
#include "eng/video/IBuffer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class Display;
class Entity;
class EntityPool;
class SceneMgr;
namespace eng::scene {
class CSceneManager;
class ICameraSceneNode;
class ISceneNode;
struct SViewFrustum;
} // namespace eng::scene
namespace eng::video {
class IVideoDriver;
}

// Switches of the per-frame terrain step: the whole level-of-detail step, the batching, and
// whether chunk factors are still converging.
extern bool g_updateLOD;
extern bool g_enable_batch;
extern bool g_lodFactorDirty;

// Water under a queried point: state 3 (under the surface) or 4 (more than 1.3 under).
struct WATER_INFO {
    int state = 0;
    float level = 0;
    int liquidType = 0;
};

class TerrainTiled {
public:
    static constexpr int kSlots = 9;
    static constexpr int kPasses = 4;
    static constexpr int kPassBatches = 64;
    static constexpr int kSharedIndices = 65536;

    // One draw: a run of chunk index lists copied into the shared index buffer.
    struct IndicesGroup {
        STerrainTile* tile = nullptr;
        STerrainChunk* chunk = nullptr;
        uint32_t first = 0;
        uint32_t count = 0;
        // The tile's chunks drawn (bit i for chunk i), and the layer coordinates' repeats per
        // world unit where they follow x and z alone (0 where they do not).
        uint64_t chunks = 0;
        float repeatsPerUnit = 0;
    };
    static constexpr uint32_t kNoWindow = 0x7FFF7FFF;
    // Largest cell (world units) whose tile positions stay in range for every 16-bit tile.
    static constexpr int kMaxCellSize = 512;

    // True when the video driver is the OpenGL ES 1.1 one.
    static bool s_isGles1;
    // 256 x 256 sea-light pattern from "world/waves.msk".
    static uint8_t s_sealightData[65536];
    static bool s_enableLod;
    static bool s_enableFrustumCut;
    static bool s_enableCheckVisibleWithTile;
    static bool s_enableLight;
    static bool s_hideAllObjects;
    static bool s_disableLayer0;
    static bool s_disableLayer1;
    static bool s_disableLayer2;
    static bool s_disableShadowLayer;
    // Layer textures magnified at every pixel of the pass are sampled without their mipmaps.
    static bool s_levelZeroWhenMagnified;
    static bool s_hideWater;
    // The water surface: one chunk-sized quad and the water material (custom type 22), made by
    // Initialize and released with the terrain. The water pass that would draw them stays off.
    static boost::intrusive_ptr<eng::scene::CMeshBuffer> s_waterMesh;
    static boost::intrusive_ptr<eng::video::CMaterial> s_waterMaterial;
    static bool s_enableWireframe;
    // Calls that asked for a one-tile move in a row.
    static int TileLoadDelay;

    // Over the game scene manager's driver and engine scene (none without a game).
    TerrainTiled();
    // Over the given driver, with its nodes in the given engine scene (either may be null).
    TerrainTiled(eng::video::IVideoDriver* driver, eng::scene::CSceneManager* scene);
    ~TerrainTiled();
    TerrainTiled(const TerrainTiled&) = delete;
    TerrainTiled& operator=(const TerrainTiled&) = delete;

    // Takes the current world's layout; false (logged) when it is not the supported one.
    bool Initialize();
    // 1 when the window stands and every tile group has loaded its objects.
    int UpdateTiles(const PhyVec& viewer);
    // Puts tile (x, y) in the slot of its place in the window (x, y before wrapping).
    void GetTile(int x, int y, int slot);
    void GetTile(int x, int y) { GetTile(x, y, SlotOf(x, y)); }
    void GetTileObjects(int x, int y);
    void OnAddNewTile(STerrainTile* tile);

    bool IsTileLoaded(float x, float z) const;
    STerrainTile* GetTerrainTile(int x, int y) const;
    float GetHeight(float x, float z, PhyVec* normal, WATER_INFO* water) const;
    float GetHeight(float x, float z, float y, PhyVec* normal, const Entity* excluded, WATER_INFO* water,
                    _Intersect_Info* hit);
    bool IsIntersectSegment(_Intersect_Segment& segment, float& distance, const Entity* excluded,
                            _Intersect_Info* hit, bool testTerrain, bool testWater, bool lift, int allShapeTags);
    void GetCenter(PhyVec& out) const { out.set(0, 0, 0); }
    void SetVisible(bool visible);

    // Culls, refines and re-batches the window for the camera (from the terrain node).
    void UpdateLod(eng::scene::ICameraSceneNode* camera);
    void UpdateLod(const PhyVec& eye, const PhyVec& target, float fov, const eng::scene::SViewFrustum& frustum);
    void UpdateBatch();
    // The new batch; null when the pass is full.
    IndicesGroup* PushToPass(int pass, STerrainTile* tile, uint32_t first, uint32_t count, STerrainChunk* chunk);
    void ClearAllPass();
    int PassCount(int pass) const { return m_passCount[pass]; }
    // True when every chunk of the pass's batches lies flat and their layer textures are magnified
    // at every pixel under the driver's view, projection and viewport.
    bool LayersMagnified(eng::video::IVideoDriver* driver, int pass) const;
    const IndicesGroup& Batch(int pass, int i) const { return m_passes[pass][i]; }
    const uint16_t* SharedIndices() const { return m_sharedIndices.data(); }

    // Drawing of the batches: one pass on OpenGL ES 2.0, base (scene pass 4) and layers with
    // the shadow (scene pass 8) on 1.1. The water is prepared but never drawn.
    void Render(eng::video::IVideoDriver* driver);
    void RenderBase(eng::video::IVideoDriver* driver);
    void RenderSecond(eng::video::IVideoDriver* driver);
    void RenderWater(eng::video::IVideoDriver* driver);
    void UpdateWaterAnim(int elapsed);
    void GenerateWaterMesh();
    // Chunks whose water surface the last level-of-detail step saw.
    const std::vector<STerrainChunk*>& VisibleWaterChunks() const { return m_waterChunks; }

    void LoadEntityNameReplaceMap(const char* path);
    const char* GetEntityNameWithReplaceMap(const char* name) const;

    void ResetModelLight();
    // Debug switches: each flips one static byte (the light one also relights the game's terrain).
    static void SwitchLightEnable();
    static void SwitchHideLayer0() { s_disableLayer0 = !s_disableLayer0; }
    static void SwitchHideLayer1() { s_disableLayer1 = !s_disableLayer1; }
    static void SwitchHideLayer2() { s_disableLayer2 = !s_disableLayer2; }
    static void SwitchHideShadowLayer() { s_disableShadowLayer = !s_disableShadowLayer; }
    static void SwitchHideAllObjects() { s_hideAllObjects = !s_hideAllObjects; }
    static void SwitchWiredframe() { s_enableWireframe = !s_enableWireframe; }
    // Recompute the level of detail at the next update.
    void RequestLODUpdate() { m_forceUpdate = true; }
    bool IsLodUpdateRequested() const { return m_forceUpdate; }

    // Slot of window place (x, y): (y mod 3) * 3 + (x mod 3), remainders non-negative. A wrapped
    // tile keeps the slot of its unwrapped place, so a world narrower than a multiple of 3
    // never puts two window tiles in one slot.
    static int SlotOf(int x, int y);
    STerrainSlotBuffers& SlotBuffers(int slot) { return m_slotBuffers[slot]; }
    STerrainTile* SlotTile(int slot) const { return m_tiles[slot]; }
    bool IsSlotLoaded(int slot) const { return m_loaded[slot]; }
    bool IsWindowPending() const { return m_windowPending; }
    uint32_t GetWindowId() const { return m_windowId; }
    eng::video::IVideoDriver* GetDriver() const { return m_driver; }
    // Objects of tiles that left the window, kept for reuse.
    EntityPool* GetEntityPool() const { return m_entityPool.get(); }
    // Whether a new window wants its tiles' objects whole at once (a jump, not a step).
    bool IsLoadAll() const { return m_jump; }
    // Wraps v into [min, max) when the range is proper.
    static int WrapInto(int v, int min, int max);

    eng::scene::ISceneNode* m_groundNode = nullptr;
    eng::scene::ISceneNode* m_waterNode = nullptr;
    int m_a = 3;
    int m_b = 3;
    int m_cellSize = 1;

private:
    // A window place: the tile it names (wrapped) and the slot of its unwrapped place.
    struct Place {
        int x, y, slot;
        bool keep;
    };
    void KeepEachTileOnce(Place (&places)[kSlots]) const;
    void DropTile(int slot);
    void CullTile(STerrainTile* tile, const eng::scene::SViewFrustum& frustum, bool heroMoved);
    void ConvergeFactors(STerrainTile* tile);
    // Copies the chunks' index lists to the shared buffer and records the batch; false once
    // the buffer is full.
    bool AddBatch(int pass, STerrainTile* tile, STerrainChunk* const* chunks, int count);
    void BatchTile(STerrainTile* tile);
    void CreateSlotStreams();
    void CreateNodes(eng::scene::CSceneManager* scene, Display* display);
    void DrawPass(eng::video::IVideoDriver* driver, int pass, int layer);
    int FindSlot(int x, int y) const;
    int TileOf(float v) const;
    void SettleWindow();
    void LinkNeighbours(STerrainTile* tile);
    void LoadReplaceMapForWorld();

    STerrainTile* m_tiles[kSlots] = {};
    bool m_loaded[kSlots] = {};
    STerrainSlotBuffers m_slotBuffers[kSlots];
    std::unique_ptr<STerrainVertex[]> m_vertexPool;
    std::unique_ptr<CBinTreeNode[]> m_nodePool;
    std::unique_ptr<uint16_t[]> m_indexPool;
    void* m_chunkPool = nullptr;
    bool m_jump = true;
    bool m_windowPending = false;
    bool m_forceUpdate = false;
    uint32_t m_windowId = kNoWindow;
    int m_sceneKind = 0;
    uint32_t m_generation = 0;
    std::unique_ptr<EntityPool> m_entityPool;
    std::map<kqv::string_t<32>, kqv::string_t<32>> m_replaceMap;
    eng::video::IVideoDriver* m_driver = nullptr;

    // Camera and hero as the last level-of-detail step saw them.
    PhyVec m_eye{0, 0, 0};
    float m_pitch = 0;
    float m_yaw = 0;
    float m_fov = 0;
    PhyVec m_hero{0, 0, 0};
    std::vector<STerrainChunk*> m_waterChunks;
    std::vector<uint16_t> m_sharedIndices;
    uint32_t m_sharedUsed = 0;
    bool m_overflowLogged = false;
    IndicesGroup m_passes[kPasses][kPassBatches];
    boost::intrusive_ptr<eng::video::IBuffer> m_sharedIndexBuffer;
    int m_passCount[kPasses] = {};
};
