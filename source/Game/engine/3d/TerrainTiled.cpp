/*
 * Keeps a window of up to nine terrain tiles around the viewer and answers height and segment
 * queries against them. UpdateTiles runs again and again: it picks the window, GetTile starts the
 * loads into fixed slots, OnAddNewTile marks a finished tile and links it to its neighbours, and
 * SettleWindow closes the round. The tiles borrow vertices, nodes, indices and chunks from pools
 * owned here, one share per slot, so a slot must be dropped before it is reused. m_tiles says what
 * a slot holds and m_loaded whether it is ready; the queries skip tiles that are not ready.
 * Initialize must accept the world's layout before its tiles are placed.
 */
#include "Game/engine/3d/TerrainTiled.h"

#include "Common/terrain/BinTree.h"
#include "Common/thread/CMultiThread.h"
#include "Game/app/DeviceInfo.h"
#include "Game/game/entities/Entity.h"
#include "Game/game/entities/EntityGroup.h"
#include "Game/game/entities/EntityPool.h"
#include "Game/game/Game.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/GameWorld.h"
#include "Game/game/MapReplace.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/TerrainFiles.h"
#include "Game/engine/3d/impl/TerrainImpl.h"
#include "base/thread/Logger.h"
#include "eng/IDevice.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ISceneNode.h"
#include "eng/video/IVideoDriver.h"
#include "Game/engine/3d/Model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace terrain;

bool TerrainTiled::s_isGles1 = false;
uint8_t TerrainTiled::s_sealightData[65536];
bool TerrainTiled::s_enableLod = true;
bool TerrainTiled::s_enableFrustumCut = true;
bool TerrainTiled::s_enableCheckVisibleWithTile = true;
bool TerrainTiled::s_enableLight = true;
bool TerrainTiled::s_hideAllObjects = false;
bool TerrainTiled::s_disableLayer0 = false;
bool TerrainTiled::s_disableLayer1 = false;
bool TerrainTiled::s_disableLayer2 = false;
bool TerrainTiled::s_disableShadowLayer = false;
bool TerrainTiled::s_levelZeroWhenMagnified = true;
bool TerrainTiled::s_hideWater = true;
bool TerrainTiled::s_enableWireframe = false;
// Counts the UpdateTiles calls made while the viewer stands on a tile next to the window's centre;
// it goes back to 0 when the viewer returns or the window moves.
int TerrainTiled::TileLoadDelay = 0;

// A world coordinate's tile, as a signed 16-bit value. Taken through the cell, as the heights
// do, so that a world of larger cells finds the tile that holds the point.
int TerrainTiled::TileOf(float v) const
{
    // The floor and the arithmetic shift both round down, so negative coordinates work: with cells
    // of 2 units, -1 gives -0.5, cell -1 and tile -1, where truncation would give tile 0.
    return (int16_t)((int)std::floor(v / m_cellSize) >> (kChunkLog + kCellLog));
}

namespace {
eng::video::IVideoDriver* GameDriver()
{
    SceneMgr* sceneMgr = GameSceneMgr();
    eng::IDevice* device = sceneMgr && sceneMgr->m_display ? sceneMgr->m_display->GetEngDevice() : nullptr;
    return device ? device->getVideoDriver() : nullptr;
}
} // namespace

// Either argument may be null when the game is not fully up; the other constructor then skips the
// driver setup or the scene nodes.
TerrainTiled::TerrainTiled() : TerrainTiled(GameDriver(), GameSceneMgr() ? GameSceneMgr()->GetEngSceneMgr() : nullptr)
{
}

TerrainTiled::TerrainTiled(eng::video::IVideoDriver* driver, eng::scene::CSceneManager* scene)
    : m_vertexPool(new STerrainVertex[(size_t)kSlots * kVertices]),
      m_nodePool(new CBinTreeNode[(size_t)kSlots * CBinTreeNode::kBlockNodes]),
      m_indexPool(new uint16_t[(size_t)kSlots * kChunkIndices * kChunks]),
      m_chunkPool(::operator new(sizeof(STerrainChunk) * kChunks * kSlots)), m_entityPool(new EntityPool()),
      m_driver(driver)
{
    // Slot s owns the s-th equal share of every pool. The shares do not overlap, so a tile can be
    // filled while the other slots stay in use.
    for (int s = 0; s < kSlots; ++s) {
        STerrainSlotBuffers& b = m_slotBuffers[s];
        b.vertices = m_vertexPool.get() + (size_t)s * kVertices;
        b.nodes = m_nodePool.get() + (size_t)s * CBinTreeNode::kBlockNodes;
        b.indices = m_indexPool.get() + (size_t)s * kChunkIndices * kChunks;
        b.chunks = static_cast<STerrainChunk*>(m_chunkPool) + (size_t)s * kChunks;
    }
    std::vector<uint8_t> waves;
    // Cleared first because the file may be missing or shorter than the table: the rest then stays
    // 0. A longer file is cut at 65536 bytes.
    std::memset(s_sealightData, 0, sizeof(s_sealightData));
    if (ReadWorldFile("world/waves.msk", waves))
        std::memcpy(s_sealightData, waves.data(), std::min(waves.size(), sizeof(s_sealightData)));
    if (m_driver) {
        s_isGles1 = (m_driver->getDriverType() & 0x8) == 0;
        // Parameter ids looked up earlier may belong to another driver's materials, so they are
        // forgotten here and looked up again.
        STerrainChunk::ResetParameterIds();
        STerrainTile::s_shadowTexId = 0xFFFF;
    }
    m_sceneKind = Game::m_curMapId;
    m_sharedIndices.assign(kSharedIndices, 0);
    CreateSlotStreams();
    SceneMgr* sceneMgr = GameSceneMgr();
    CreateNodes(scene, sceneMgr ? sceneMgr->m_display : nullptr);
}

void TerrainTiled::CreateNodes(eng::scene::CSceneManager* scene, Display* display)
{
    if (!scene)
        return;
    eng::scene::ISceneNode* root = scene->getRootSceneNode();
    m_groundNode = new TerrainImpl(root, scene, display, this, -1);
    m_waterNode = new TerrainWaterImpl(root, scene, display, this, -1);
}

// The pool goes first, so DropTile finds none and destroys the groups without moving their
// children out. The tiles must go before the chunk pool is freed, since their chunks lie in it.
TerrainTiled::~TerrainTiled()
{
    m_entityPool.reset();
    for (int s = 0; s < kSlots; ++s)
        DropTile(s);
    m_windowId = kNoWindow;
    m_windowPending = false;
    for (eng::scene::ISceneNode* node : {m_groundNode, m_waterNode}) {
        if (!node)
            continue;
        // Detaching removes the node from the scene; the drop afterwards gives up the reference
        // held since CreateNodes made it.
        if (eng::scene::ISceneNode* parent = node->getParent())
            parent->removeChild(node);
        node->drop();
    }
    m_groundNode = m_waterNode = nullptr;
    s_waterMesh = nullptr;
    s_waterMaterial = nullptr;
    ClearAllPass();
    ::operator delete(m_chunkPool);
}

// Returns false, with the current layout and tiles unchanged, when the world's chunk layout or
// cell size is not supported.
bool TerrainTiled::Initialize()
{
    const CGameWorld& world = CGameWorld::Loaded();
    // The tile's bin trees and chunk tables are built for 8 x 8 chunks of 8 x 8 cells; the cell
    // may have any size.
    if (world.m_patchShift != kChunkLog || world.m_cellShift != kCellLog) {
        // The shifts come from the world's data, so they are clamped before use in the message:
        // shifting an int by a negative or too large count is undefined.
        LOG_E("world %s: %d x %d chunks of %d x %d cells are not supported", world.m_name,
              1 << std::clamp(world.m_patchShift, 0, 15), 1 << std::clamp(world.m_patchShift, 0, 15),
              1 << std::clamp(world.m_cellShift, 0, 15), 1 << std::clamp(world.m_cellShift, 0, 15));
        return false;
    }
    if (world.m_cellSize < 1 || world.m_cellSize > kMaxCellSize) {
        LOG_E("world %s: cell size %d is not supported", world.m_name, world.m_cellSize);
        return false;
    }
    // Tiles built for another cell size would keep their old places: they load again.
    if (world.m_cellSize != m_cellSize) {
        // With the window forgotten as well, the next UpdateTiles treats the move as a jump and
        // loads the tiles at once.
        for (int s = 0; s < kSlots; ++s)
            DropTile(s);
        m_windowId = kNoWindow;
        m_windowPending = false;
    }
    m_a = world.m_patchShift;
    m_b = world.m_cellShift;
    m_cellSize = world.m_cellSize;
    for (eng::scene::ISceneNode* node : {m_groundNode, m_waterNode})
        if (auto* ours = dynamic_cast<TerrainNodeBase*>(node))
            ours->Initialize("");
    GenerateWaterMesh();
    LoadReplaceMapForWorld();
    return true;
}

// Three neighbouring coordinates always get three different remainders, so a 3 x 3 window fills
// each slot once and a step to the side replaces only one row or column. The added 3 keeps
// negatives in range: (-1, 4) gives column 2, row 1, slot 5.
int TerrainTiled::SlotOf(int x, int y)
{
    const int mx = ((x % 3) + 3) % 3, my = ((y % 3) + 3) % 3;
    return my * 3 + mx;
}

// Wraps v into min up to but not including max: with 0 and 4, -1 becomes 3 and 4 becomes 0. An
// empty range means no wrapping, and v comes back as it is.
int TerrainTiled::WrapInto(int v, int min, int max)
{
    if (min >= max)
        return v;
    const int width = max - min;
    return min + (((v - min) % width) + width) % width;
}

// ---- the window ----

int TerrainTiled::UpdateTiles(const PhyVec& viewer)
{
    // The result is 1 only when the window is centred on the viewer's tile and every entity group
    // reports itself loaded; any call that waits, or starts a new window, returns 0.
    const int tx = TileOf(viewer.X), ty = TileOf(viewer.Z);
    const uint32_t id = STerrainTile::GetUniqueIDByGrid(tx, ty);
    m_jump = false;
    int loaded = 1;
    // Stops at the first group that is not finished, so the groups after it wait for a later call.
    for (STerrainTile* tile : m_tiles) {
        EntityGroup* group = tile ? tile->GetEntityGroup() : nullptr;
        if (group && group->UpdateLoad() != 1) {
            loaded = 0;
            break;
        }
    }
    // A window that is still loading is finished before another is chosen, even if the viewer has
    // moved on. Both the tiles and the thread's job queue must be done before it settles.
    if (m_windowPending) {
        for (int s = 0; s < kSlots; ++s)
            if (m_tiles[s] && !m_loaded[s])
                return 0;
        if (CMultiThread* mt = CMultiThread::s_instance.get(); mt && mt->PendingJobs() > 0)
            return 0;
        SettleWindow();
    }
    const bool sameKind = m_sceneKind == Game::m_curMapId;
    if (id == m_windowId && sameKind) {
        TileLoadDelay = 0;
        return loaded;
    }
    int cx = 0, cy = 0;
    if (m_windowId != kNoWindow)
        STerrainTile::GetGridByID(m_windowId, cx, cy);
    // With no window, a move of more than one tile or a change of map, waiting would leave the
    // viewer without ground, so m_jump makes the loads synchronous. A step to a neighbouring tile
    // must last 15 calls first, so that walking along a border does not reload tiles back and
    // forth.
    if (m_windowId == kNoWindow || std::abs(tx - cx) > 1 || std::abs(ty - cy) > 1 || !sameKind) {
        m_jump = true;
    } else if (++TileLoadDelay < 15) {
        return 0;
    } else {
        TileLoadDelay = 0;
    }
    // The pool is cleaned and aged before tiles are dropped below, so children moved into it in
    // this round are not aged at once.
    m_entityPool->CleanAll(1);
    m_entityPool->IncreaseAllLife();
    m_windowPending = true;
    const CGameWorld& w = CGameWorld::Loaded();
    Place places[kSlots];
    int n = 0;
    // The tile is wrapped but its slot comes from the unwrapped position. With tiles 0 to 3 and
    // the viewer on 3, the columns are 2, 3 and 0 in slot columns 2, 0 and 1; slots taken from the
    // wrapped values would put 3 and 0 in the same one.
    for (int row = -1; row <= 1; ++row)
        for (int col = -1; col <= 1; ++col)
            places[n++] = {WrapInto(tx + col, w.m_tileMinX, w.m_tileMaxX),
                           WrapInto(ty + row, w.m_tileMinZ, w.m_tileMaxZ), SlotOf(tx + col, ty + row), true};
    KeepEachTileOnce(places);
    for (const Place& p : places) {
        if (p.keep)
            GetTile(p.x, p.y, p.slot);
        else
            DropTile(p.slot);
    }
    // A second pass, because GetTileObjects finds a tile by its coordinates: only now have old
    // copies in other slots been replaced.
    for (const Place& p : places)
        if (p.keep)
            GetTileObjects(p.x, p.y);
    // The id is that of the unwrapped tile, to match the one computed from the viewer. The map id
    // is stored only now because GetTile compares the old one to decide whether a tile with the
    // same coordinates may stay.
    m_windowId = id;
    m_sceneKind = Game::m_curMapId;
    return 0;
}

void TerrainTiled::KeepEachTileOnce(Place (&places)[kSlots]) const
{
    // A world narrower than the window names a tile at two places, where both copies would lie on
    // each other: it is kept once, at the place whose slot already holds it when one does.
    auto holds = [this](const Place& p) {
        const STerrainTile* tile = m_tiles[p.slot];
        return tile && tile->m_x == p.x && tile->m_y == p.y;
    };
    // After each i, at most one of the places up to i is kept for a tile, so one match settles it.
    // With tiles 0 and 1 and the viewer on 0, the columns name 1, 0, 1: the first 1 stays unless
    // only the last one's slot already holds it.
    for (int i = 0; i < kSlots; ++i)
        for (int j = 0; j < i; ++j) {
            Place& a = places[j];
            Place& b = places[i];
            if (!a.keep || a.x != b.x || a.y != b.y)
                continue;
            if (holds(b) && !holds(a))
                a.keep = false;
            else
                b.keep = false;
            break;
        }
}

// Runs once the window's tiles are loaded, because the nodes' bounding box is joined from the
// tiles' boxes.
void TerrainTiled::SettleWindow()
{
    m_forceUpdate = true;
    eng::core::aabbox3d<float> box;
    for (STerrainTile* tile : m_tiles)
        if (tile)
            box.addInternalBox(tile->m_box);
    for (eng::scene::ISceneNode* node : {m_groundNode, m_waterNode})
        if (auto* ours = dynamic_cast<TerrainNodeBase*>(node))
            ours->SetBoundingBox(box);
    m_windowPending = false;
}

// Empties a slot; an empty one is left alone. The group is dealt with while the tile still exists:
// its children move to the entity pool, if there is one, and its pointer to the tile is cleared
// before the tile is deleted.
void TerrainTiled::DropTile(int slot)
{
    STerrainTile* tile = m_tiles[slot];
    if (!tile)
        return;
    if (EntityGroup* group = tile->GetEntityGroup()) {
        if (m_entityPool)
            group->MoveOutChildren(*m_entityPool);
        group->m_tile = nullptr;
        group->Destroy();
    }
    m_tiles[slot] = nullptr;
    m_loaded[slot] = false;
    delete tile;
    // No batch may keep drawing the tile's streams and chunks.
    ClearAllPass();
    m_forceUpdate = true;
}

void TerrainTiled::GetTile(int x, int y, int slot)
{
    STerrainTile* held = m_tiles[slot];
    // The same coordinates on another map are a different tile, so the map id has to match too.
    if (held && held->m_x == x && held->m_y == y && m_sceneKind == Game::m_curMapId)
        return;
    DropTile(slot);
    auto* tile = new STerrainTile(x, y, m_cellSize);
    // The generation and the slot are set, and the tile is stored, before Load: a synchronous load
    // can finish at once, and OnAddNewTile accepts only the tile its slot holds.
    tile->m_generation = ++m_generation;
    tile->m_slot = slot;
    m_tiles[slot] = tile;
    tile->Load(this, m_jump);
}

void TerrainTiled::GetTileObjects(int x, int y)
{
    STerrainTile* tile = GetTerrainTile(x, y);
    if (!tile)
        return;
    SceneMgr* sceneMgr = GameSceneMgr();
    // A group that already exists for these coordinates is kept. m_objectsLoaded covers the case
    // with no scene manager, where only the collision shapes are loaded.
    if (sceneMgr && sceneMgr->GetEntityGroup(x, y))
        return;
    if (tile->m_objectsLoaded)
        return;
    tile->m_objectsLoaded = true;
    if (sceneMgr) {
        EntityGroup* group = sceneMgr->AddEntityGroup(x, y);
        group->m_tile = tile;
        group->Load(tile->FilePath("items", ".itm").c_str(), m_jump);
    }
    tile->LoadTilePhy();
}

// Called when a tile's data is ready. A tile that no longer holds its slot is ignored.
void TerrainTiled::OnAddNewTile(STerrainTile* tile)
{
    const int slot = tile->m_slot;
    if (slot < 0 || slot >= kSlots || m_tiles[slot] != tile)
        return;
    m_loaded[slot] = true;
    // The links come before the chunks' checks and index copies, so that these work on trees
    // already joined to the loaded neighbours.
    LinkNeighbours(tile);
    for (int i = 0; i < kChunks; ++i) {
        STerrainChunk* c = tile->Chunk(i);
        for (int s = 0; s < 2; ++s)
            if (c->m_trunk[s])
                c->m_trunk[s]->InitCheck(c->m_root[s]);
        c->CopyIndices();
    }
    m_forceUpdate = true;
}

namespace {
// Links a to b on a's side tag. A side holds one partner: the one it had before forgets a, so
// that every link stays mutual and a tile's destructor finds every wrapper that names it.
void Attach(CBinTreeRootNode* a, int tag, CBinTreeRootNode* b)
{
    // Tags 2 and 3 are the two ends of a link, so 5 - tag is the other end. The old partner is
    // cleared only if it still points back to a; it may have been linked elsewhere since.
    CBinTreeRootNode* before = a->link[tag];
    if (before && before != b && before->link[5 - tag] == a)
        before->link[5 - tag] = nullptr;
    a->link[tag] = b;
}
} // namespace

void TerrainTiled::LinkNeighbours(STerrainTile* tile)
{
    const int x = tile->m_x, y = tile->m_y;
    // Direct neighbours always differ in parity, so one table serves both ends. Even (0, 0) links
    // its root 1 to root 1 of (1, 0) through tag 2; seen from odd (1, 0), the second row gives the
    // same pair with tag 3.
    const bool even = ((x + y) & 1) == 0;
    CBinTreeRootNode* const* me = tile->m_roots;
    // (dx, dy), then for an even and an odd tile: which of my roots links with which of the
    // neighbour's, through which tag on my side (the neighbour uses the other one).
    struct Link {
        int dx, dy;
        int mine[2], theirs[2], tag[2];
    };
    static const Link kLinks[4] = {
        {1, 0, {1, 0}, {1, 0}, {2, 3}},
        {-1, 0, {0, 1}, {0, 1}, {2, 3}},
        {0, 1, {1, 1}, {0, 0}, {3, 2}},
        {0, -1, {0, 0}, {1, 1}, {3, 2}},
    };
    for (const Link& l : kLinks) {
        STerrainTile* n = GetTerrainTile(x + l.dx, y + l.dy);
        // A neighbour that is not loaded yet makes the link itself when it arrives, so the loading
        // order does not matter. The lookup does not wrap, so tiles that meet across the world's
        // seam stay unlinked.
        if (!n || !m_loaded[n->m_slot] || !n->m_roots[0] || !me[0])
            continue;
        const int p = even ? 0 : 1;
        CBinTreeRootNode* a = me[l.mine[p]];
        CBinTreeRootNode* b = n->m_roots[l.theirs[p]];
        Attach(a, l.tag[p], b);
        Attach(b, 5 - l.tag[p], a);
    }
}

// Searches rather than calling SlotOf, because a wrapped tile lies in the slot of its unwrapped
// position.
int TerrainTiled::FindSlot(int x, int y) const
{
    for (int s = 0; s < kSlots; ++s)
        if (m_tiles[s] && m_tiles[s]->m_x == x && m_tiles[s]->m_y == y)
            return s;
    return -1;
}

STerrainTile* TerrainTiled::GetTerrainTile(int x, int y) const
{
    const int slot = FindSlot(x, y);
    return slot < 0 ? nullptr : m_tiles[slot];
}

bool TerrainTiled::IsTileLoaded(float x, float z) const
{
    const int slot = FindSlot(TileOf(x), TileOf(z));
    return slot >= 0 && m_loaded[slot];
}

void TerrainTiled::SetVisible(bool visible)
{
    if (m_groundNode)
        m_groundNode->setVisible(visible);
    if (m_waterNode)
        m_waterNode->setVisible(visible);
}

// ---- queries ----

float TerrainTiled::GetHeight(float x, float z, PhyVec* normal, WATER_INFO* water) const
{
    // Gives 0 where no tile is loaded and -400 over a hole; both leave normal and water untouched.
    const float u = x / m_cellSize, w = z / m_cellSize;
    const int cx = (int)std::floor(u), cz = (int)std::floor(w);
    const int tx = cx >> (kChunkLog + kCellLog), ty = cz >> (kChunkLog + kCellLog);
    const int slot = FindSlot(tx, ty);
    if (slot < 0 || !m_loaded[slot])
        return 0;
    const STerrainTile* tile = m_tiles[slot];
    // Cell within the tile, 0 to 63, also for negative coordinates: with cells of 1 unit, x =
    // -1.25 is cell -2 of tile -1, so lx is 62, the chunk column 7 and fu 0.75.
    const int lx = cx - tx * kCells, lz = cz - ty * kCells;
    const STerrainChunk& chunk = tile->m_chunks[(lz >> kCellLog) * kChunksPerSide + (lx >> kCellLog)];
    if (chunk.IsHole())
        return -400;
    const float fu = u - cx, fw = w - cz;
    const float h00 = tile->Vertex(lx, lz).pos[1], h10 = tile->Vertex(lx + 1, lz).pos[1];
    const float h01 = tile->Vertex(lx, lz + 1).pos[1], h11 = tile->Vertex(lx + 1, lz + 1).pos[1];
    float dx, dz, height;
    // The diagonal alternates like a chessboard. Odd cells are cut from h10 to h01, and the far
    // triangle is measured back from h11: with h00 0, h10 1, h01 2, h11 5, fu 0.75 and fw 0.5, the
    // height is 5 - 0.25 * 3 - 0.5 * 4 = 2.25.
    if ((lx + lz) & 1) {
        if (fu + fw <= 1) {
            dx = h10 - h00;
            dz = h01 - h00;
            height = h00 + fu * dx + fw * dz;
        } else {
            dx = h11 - h01;
            dz = h11 - h10;
            height = h11 - (1 - fu) * dx - (1 - fw) * dz;
        }
    } else if (fu > fw) {
        // Even cells are cut from h00 to h11, so both triangles start at h00. The same corners and
        // point give 0.75 * 1 + 0.5 * 4 = 2.75 here.
        dx = h10 - h00;
        dz = h11 - h10;
        height = h00 + fu * dx + fw * dz;
    } else {
        dx = h11 - h01;
        dz = h01 - h00;
        height = h00 + fw * dz + fu * dx;
    }
    // dx and dz are rises per cell; dividing by the cell size turns them into slopes in world
    // units.
    if (normal)
        *normal = PhyVec(-dx / m_cellSize, 1, -dz / m_cellSize).normalize();
    if (water) {
        // State 0 is dry, 3 is ground under water by up to 1.3 units and 4 is deeper: with the
        // level at 10, ground at 9 gives 3 and ground at 8 gives 4. The level and liquid type are
        // written only for a chunk with water.
        water->state = 0;
        if (chunk.HasWater()) {
            water->level = chunk.m_waterLevel;
            water->liquidType = tile->m_liquidType;
            if (height < chunk.m_waterLevel)
                water->state = height + 1.3f < chunk.m_waterLevel ? 4 : 3;
        }
    }
    return height;
}

float TerrainTiled::GetHeight(float x, float z, float y, PhyVec* normal, const Entity* excluded, WATER_INFO* water,
                              _Intersect_Info* hit)
{
    // The ground comes first, then a vertical segment from y down to it looks for a shape in
    // between, such as a floor above the terrain. When y is already below the ground, the segment
    // goes down to -400 instead.
    float d = GetHeight(x, z, normal, water);
    _Intersect_Segment s;
    s.start.set(x, y, z);
    s.end.set(x, y >= d ? d : -400.0f, z);
    // Fills in the length, direction and bounds that IsIntersectSegment reads, so it must follow
    // the setting of both ends.
    CPhysicsGeom::ComputeIntersectLine(s);
    _Intersect_Info local;
    _Intersect_Info* info = hit ? hit : &local;
    float t = 0;
    if (IsIntersectSegment(s, t, excluded, info, false, false, false, 0)) {
        if (normal)
            *normal = info->normal;
        d = y - t;
        // Under water, the state is judged again from the shape's surface: over ground in state 4
        // with the level at 10, a shape at 9 gives 3 and one at 11 gives 0.
        if (water && water->state > 1)
            water->state = d < water->level ? (d + 1.3f < water->level ? 4 : 3) : 0;
    }
    return d;
}

// Finds the nearest hit over the loaded tiles. The caller's segment is shortened in place to that
// hit; with no hit, distance is the segment's full length and the result is false.
bool TerrainTiled::IsIntersectSegment(_Intersect_Segment& segment, float& distance, const Entity* excluded,
                                      _Intersect_Info* hit, bool testTerrain, bool testWater, bool lift,
                                      int allShapeTags)
{
    float best = segment.length;
    _Intersect_Ray ray;
    CPhysicsGeom::CalRayFromSegment(segment, ray);
    bool any = false;
    for (int s = 0; s < kSlots; ++s) {
        STerrainTile* tile = m_tiles[s];
        if (!tile || !m_loaded[s])
            continue;
        const eng::core::aabbox3d<float>& b = tile->m_box;
        if (segment.boxMin.X > b.MaxEdge.X || segment.boxMax.X < b.MinEdge.X || segment.boxMin.Y > b.MaxEdge.Y ||
            segment.boxMax.Y < b.MinEdge.Y || segment.boxMin.Z > b.MaxEdge.Z || segment.boxMax.Z < b.MinEdge.Z)
            continue;
        if (!tile->IsIntersectSegment(segment, ray, best, excluded, hit, testTerrain, testWater, lift, allShapeTags))
            continue;
        any = true;
        if (best <= 0)
            break;
        // Ending the segment at the hit lets the box test reject tiles that lie beyond it. The
        // start does not move, so distances from different tiles stay comparable, and the bounds
        // must be computed again for the new end.
        segment.end = segment.start + segment.dir * best;
        CPhysicsGeom::ComputeIntersectLine(segment);
    }
    distance = best;
    return any;
}

// ---- replace map and switches ----

void TerrainTiled::LoadReplaceMapForWorld()
{
    if (_mapReplace.empty())
        return;
    std::string key = Game::m_loadedWorldName;
    // Only the last extension is cut from the world's name, so a name with several dots keeps the
    // earlier ones.
    const size_t dot = key.rfind('.');
    if (dot != std::string::npos)
        key.resize(dot);
    auto it = _mapReplace.find(kqv::string_t<32>(key));
    if (it == _mapReplace.end()) {
        m_replaceMap.clear();
        return;
    }
    std::string path = std::string("world/entity_replace/") + it->second.c_str();
    // A table entry without a dot gets the default extension: "cave" becomes
    // "world/entity_replace/cave.txt".
    if (std::strchr(it->second.c_str(), '.') == nullptr)
        path += ".txt";
    LoadEntityNameReplaceMap(path.c_str());
}

void TerrainTiled::LoadEntityNameReplaceMap(const char* path)
{
    // Cleared before reading, so a missing file means no replacements rather than those of the
    // previous world.
    m_replaceMap.clear();
    std::vector<uint8_t> text;
    if (!path || !ReadWorldFile(path, text))
        return;
    // The last word is the one being built. A separator opens a new word only if that one has
    // text, so runs of spaces and line ends yield no empty words.
    std::vector<std::string> words(1);
    for (uint8_t c : text) {
        if (c == '\n' || c == '\r' || c == ' ') {
            if (!words.back().empty())
                words.emplace_back();
            continue;
        }
        words.back().push_back(c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : (char)c);
    }
    if (words.back().empty())
        words.pop_back();
    // Words pair up across line ends, the old name and then the new one. A last word without a
    // partner is ignored, and a repeated old name takes its latest replacement.
    for (size_t i = 0; i + 1 < words.size(); i += 2)
        m_replaceMap[kqv::string_t<32>(words[i])] = kqv::string_t<32>(words[i + 1]);
}

// The result is either the pointer passed in or text inside m_replaceMap, which is valid only
// until the map is loaded again.
const char* TerrainTiled::GetEntityNameWithReplaceMap(const char* name) const
{
    if (!name)
        return name;
    auto it = m_replaceMap.find(kqv::string_t<32>(name));
    return it == m_replaceMap.end() ? name : it->second.c_str();
}

void TerrainTiled::ResetModelLight()
{
    if (!g_isDevice2Gor3G)
        return;
    for (STerrainTile* tile : m_tiles)
        if (EntityGroup* group = tile ? tile->GetEntityGroup() : nullptr)
            group->EnableModelLight(s_enableLight);
}

// The flag flips even when there is no terrain; with one, ResetModelLight passes the new value to
// the groups of the tiles held now.
void TerrainTiled::SwitchLightEnable()
{
    s_enableLight = !s_enableLight;
    SceneMgr* sceneMgr = GameSceneMgr();
    if (TerrainTiled* terrain = sceneMgr ? sceneMgr->GetTerrainTiled() : nullptr)
        terrain->ResetModelLight();
}
