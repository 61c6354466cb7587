/*
 * Turns a map tile's files into ground that can be drawn and hit: heights, normals and colours
 * become vertices and two node trees, masks and shadow become textures, and a shape file adds
 * physics shapes. Load either reads everything at once or queues jobs, whose results come back
 * through LoadingDone and Apply to the same parsing functions. The ground must be built first,
 * since masks and shadow are refused until IsTerrainLoaded holds. Outside OpenGL ES 1.1 the masks,
 * shadow and sea light collect in m_maskAllInOne, which is uploaded as one texture and then freed.
 * Segment tests share one shrinking distance, so shapes, water and ground compete for the nearest
 * hit.
 */
#include "Game/engine/3d/TerrainTile.h"

#include "Common/terrain/BinTree.h"
#include "Common/thread/CLoadingThread.h"
#include "Game/game/entities/Entity.h"
#include "Game/game/entities/EntityGroup.h"
#include "Game/game/Game.h"
#include "Game/game/GameWorld.h"
#include "Game/game/MapReplace.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/TerrainFiles.h"
#include "Game/engine/3d/TerrainTextures.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "Game/engine/physics/Physics.h"
#include "base/io/ReadResFile.h"
#include "base/io/ResFileStream.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

using namespace terrain;

// Side returned by the latest queued mask load, whichever tile it was for. Apply uses it to size a
// combined mask when the tile brought no mask of its own; 0 ends up as 64.
int STerrainTile::s_lastMaskSide = 0;
uint16_t STerrainTile::s_shadowTexId = 0xFFFF;

namespace {
const long kMaxWorldFile = 64L * 1024 * 1024;
// The empty range is inverted, top below bottom, so the first height given to WidenY sets both
// edges: a first y of 12 makes the range 12 to 12.
const float kEmptyTop = -9999999.0f;
const float kEmptyBottom = 9999999.0f;

// Sign and magnitude in 16 bits: 5 gives 0x0005 and -3 gives 0x8003. Bit 15 holds the sign, so
// only magnitudes up to 32767 survive. Negating in 64 bits keeps the lowest int from overflowing.
uint32_t Encode16(int v)
{
    return v >= 0 ? (uint32_t)v & 0xFFFF : (((uint32_t)(-(int64_t)v)) | 0x8000) & 0xFFFF;
}

void WidenY(eng::core::aabbox3d<float>& box, float y)
{
    box.MinEdge.Y = std::min(box.MinEdge.Y, y);
    box.MaxEdge.Y = std::max(box.MaxEdge.Y, y);
}

// Constructs the chunks in raw storage owned by the caller, either a slot's buffer or the tile's
// own block. DestroyChunks is the counterpart: it runs the destructors and leaves the storage
// alone.
STerrainChunk* NewChunks(void* storage, eng::video::IVideoDriver* driver)
{
    STerrainChunk* chunks = static_cast<STerrainChunk*>(storage);
    for (int i = 0; i < kChunks; ++i) {
        new (chunks + i) STerrainChunk();
        chunks[i].CreateMaterials(driver);
    }
    return chunks;
}

void DestroyChunks(STerrainChunk* chunks)
{
    for (int i = 0; chunks && i < kChunks; ++i)
        chunks[i].~STerrainChunk();
}
} // namespace

// Replaces out with the whole file. A missing file, a size above 64 MiB or a short read gives
// false and an empty vector. A file of zero bytes gives true, so callers also test for emptiness.
bool ReadWorldFile(const std::string& path, std::vector<uint8_t>& out)
{
    out.clear();
    ILoadingFile* file = Game::OpenWorldFile(path.c_str(), false);
    if (!file)
        return false;
    const long size = file->getSize();
    bool ok = size >= 0 && size <= kMaxWorldFile;
    if (ok) {
        out.resize((size_t)size);
        ok = size == 0 || file->read(out.data(), (int)size) == (int)size;
    } else {
        LOG_E("world file %s: unusable size %ld", path.c_str(), size);
    }
    file->release();
    if (!ok)
        out.clear();
    return ok;
}


// ---- identity ----

STerrainTile::STerrainTile(int x, int y, int cellSize) : m_x(x), m_y(y), m_cellSize(cellSize)
{
    // The box covers the tile in x and z at once, but its height range stays empty until vertices
    // widen it.
    const float x0 = (float)(x * TileSize()), z0 = (float)(y * TileSize());
    m_box = eng::core::aabbox3d<float>(x0, kEmptyBottom, z0, x0 + TileSize(), kEmptyTop, z0 + TileSize());
    m_terrainBox = m_box;
}

STerrainTile::~STerrainTile()
{
    // Pending jobs are cancelled before the data their completions would write to is torn down.
    for (int id : m_pendingJobs.Snapshot())
        CLoadingThread::CancelJob(id);
    // The chunks were built with placement new, so their destructors are run by hand and the raw
    // block is freed separately. With a slot's buffers m_ownChunks is null and the storage stays
    // with the slot.
    DestroyChunks(m_chunks);
    m_chunks = nullptr;
    ::operator delete(m_ownChunks);
    m_streams = nullptr;
    // Other roots may point back at this one. Every root reached through links 1 to 3 has its
    // links to this one cleared while both of the tile's roots still exist, so those links do not
    // dangle after the deletes.
    for (CBinTreeRootNode* w : m_roots) {
        if (!w)
            continue;
        for (int t = 1; t < 4; ++t) {
            CBinTreeRootNode* other = w->link[t];
            for (int u = 0; other && u < 4; ++u)
                if (other->link[u] == w)
                    other->link[u] = nullptr;
        }
    }
    delete m_roots[0];
    delete m_roots[1];
    for (CPhysicsGeom*& g : m_geoms) {
        // An actor's registered shape goes with the tile: its owner must stop using it.
        if (g && g->m_owner)
            g->m_owner->OnPhysicsGeomDropped(g);
        CPhysics::DeleteGeom(g);
    }
    TerrainTextures::DropTileTextures(*this);
}

// x goes in the high half and y in the low half: tile (-3, 5) becomes 0x80030005.
uint32_t STerrainTile::GetUniqueIDByGrid(int x, int y)
{
    return Encode16(x) << 16 | Encode16(y);
}

// Undoes GetUniqueIDByGrid: in 0x80030005 the high half has magnitude 3 and bit 31 set, so x is
// -3, and the low half gives y = 5.
void STerrainTile::GetGridByID(uint32_t id, int& x, int& y)
{
    x = (int)((id >> 16) & 0x7FFF);
    if (id & 0x80000000u)
        x = -x;
    y = (int)(id & 0x7FFF);
    if (id & 0x8000u)
        y = -y;
}

int STerrainTile::GetVertexIndex(int column, int row)
{
    return terrain::VertexIndex(column, row);
}

bool STerrainTile::IsTileOutofMap(int x, int y)
{
    return CGameWorld::Loaded().IsTileOutside(x, y);
}

// Tile (3, 12) with "terrain" and ".trn" gives world/, the map's name, then
// /terrain/0003_0012.trn. The width of four includes a minus sign, so -3 is written -003.
std::string STerrainTile::FilePath(const char* dir, const char* suffix) const
{
    char name[64];
    std::snprintf(name, sizeof(name), "%04d_%04d", m_x, m_y);
    return std::string("world/") + CGameWorld::Loaded().m_name + "/" + dir + "/" + name + suffix;
}

EntityGroup* STerrainTile::GetEntityGroup() const
{
    SceneMgr* sceneMgr = Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
    return sceneMgr ? sceneMgr->GetEntityGroup(m_x, m_y) : nullptr;
}

const char* STerrainTile::GetTextureName(int i) const
{
    return i >= 0 && (size_t)i < m_textureNames.size() ? m_textureNames[i].c_str() : nullptr;
}

// ---- loading ----

void STerrainTile::TakeBuffers()
{
    // With a terrain the tile borrows its slot's buffers and does not clear them. Without one it
    // allocates zeroed buffers of its own and creates its chunks without a driver.
    if (m_terrain) {
        STerrainSlotBuffers& b = m_terrain->SlotBuffers(m_slot);
        m_vertices = b.vertices;
        m_nodes = b.nodes;
        m_indices = b.indices;
        m_ownChunks = nullptr;
        m_streams = b.streams;
        m_lent = true;
        // Chunks that already exist are kept: constructing over live ones would skip their
        // destructors and leak the texture references they hold.
        if (!m_chunks)
            m_chunks = NewChunks(b.chunks, m_terrain->GetDriver());
        TerrainTextures::CreateShadowMaterial(*this);
        return;
    }
    m_ownVertices.assign(kVertices, STerrainVertex{});
    m_ownNodes.assign(CBinTreeNode::kBlockNodes, CBinTreeNode());
    m_ownIndices.assign((size_t)kChunkIndices * kChunks, 0);
    m_vertices = m_ownVertices.data();
    m_nodes = m_ownNodes.data();
    m_indices = m_ownIndices.data();
    if (!m_ownChunks)
        m_ownChunks = ::operator new(sizeof(STerrainChunk) * kChunks);
    if (!m_chunks)
        m_chunks = NewChunks(m_ownChunks, nullptr);
}

void STerrainTile::Load(TerrainTiled* terrain, bool synchronous)
{
    m_terrain = terrain;
    TakeBuffers();
    m_loadState = 1;
    // The direct path depends on this order: ground first, then the masks, then the shadow, whose
    // step uploads what the masks left in the buffer. The side returned by LoadMSK is the fallback
    // size when there is no shadow file.
    if (synchronous || !terrain) {
        LoadTRN();
        if (terrain)
            terrain->OnAddNewTile(this);
        LoadSHW(LoadMSK());
        return;
    }
    QueueJob(JOB_TRN, FilePath("terrain", ".trn"), 1);
    QueueJob(JOB_MASK0, FilePath("layers", "_0.msk"), 2);
    QueueJob(JOB_MASK1, FilePath("layers", "_1.msk"), 2);
    // Completing this job uploads the combined mask and empties its buffer, so it belongs after
    // both masks.
    QueueJob(JOB_SHADOW, FilePath("layers", ".shw"), 2);
}

// The slot takes bits 0 to 3, the kind bits 4 to 7 and the low 24 bits of the generation the rest:
// slot 2, kind 1, generation 5 gives 0x512. Slot and kind therefore have to stay below 16.
void STerrainTile::QueueJob(int kind, const std::string& path, int mode)
{
    // The completion finds the tile again through its slot and generation, never by address.
    const uintptr_t packed = (uintptr_t)m_slot | (uintptr_t)kind << 4 |
                             (uintptr_t)(m_generation & 0xFFFFFF) << 8;
    const int id = CLoadingThread::AddLoadingJob(path.c_str(), &STerrainTile::LoadingDone, m_terrain,
                                                 reinterpret_cast<void*>(packed), mode, nullptr, 0, false);
    // A negative id means nothing was queued, so there is nothing for the destructor to cancel.
    if (id >= 0)
        m_pendingJobs.Add(id);
}

void STerrainTile::LoadingDone(ThreadLoadingDesc* job)
{
    auto* terrain = static_cast<TerrainTiled*>(job->userData1);
    const uintptr_t packed = reinterpret_cast<uintptr_t>(job->userData2);
    const int slot = (int)(packed & 0xF);
    const int kind = (int)((packed >> 4) & 0xF);
    const uint32_t generation = (uint32_t)(packed >> 8);
    STerrainTile* tile = terrain && slot < TerrainTiled::kSlots ? terrain->SlotTile(slot) : nullptr;
    // The slot may have passed to another tile since the job was queued. The generation then
    // differs and the bytes are ignored, but the buffer is still released below.
    const bool current = tile && (tile->m_generation & 0xFFFFFF) == generation;
    if (current) {
        // A failed or empty read becomes size 0, which Apply answers with its fallback for that
        // kind.
        const size_t size = job->buffer && job->result > 0 ? (size_t)job->result : 0;
        tile->Apply(kind, reinterpret_cast<const uint8_t*>(job->buffer), size, job->path);
    }
    if (job->buffer) {
        CLoadingThread::DeleteBuffer(job->buffer, job->size);
        job->buffer = nullptr;
    }
    if (current)
        tile->m_pendingJobs.Erase(job->jobId);
}

// Missing ground is replaced by a flat tile, so the terrain is told of the tile in either case. A
// missing mask is just skipped.
void STerrainTile::Apply(int kind, const uint8_t* bytes, size_t size, const std::string& path)
{
    switch (kind) {
    case JOB_TRN:
        if (size)
            LoadTRN(bytes, size);
        else
            GenerateDefault();
        if (m_terrain)
            m_terrain->OnAddNewTile(this);
        break;
    case JOB_MASK0:
    case JOB_MASK1:
        if (size)
            s_lastMaskSide = LoadMSK(kind == JOB_MASK0 ? 0 : 1, bytes, size, path.c_str(), MaskSideOf(size));
        break;
    case JOB_SHADOW:
        if (size)
            LoadSHW(bytes, size, MaskSideOf(size));
        // Good shadow bytes have already led to an upload inside LoadSHW. This covers the other
        // case, so masks that did arrive still become a texture.
        if (!TerrainTiled::s_isGles1 && !m_maskTexture)
            GenerateGles20Mask(s_lastMaskSide);
        break;
    default:
        break;
    }
}

// Returns 1 when the file had bytes, even if they failed to parse and a flat tile was built from
// that, and 0 when there was nothing to read.
int STerrainTile::LoadTRN()
{
    std::vector<uint8_t> bytes;
    if (ReadWorldFile(FilePath("terrain", ".trn"), bytes) && !bytes.empty()) {
        LoadTRN(bytes.data(), bytes.size());
        return 1;
    }
    GenerateDefault();
    return 0;
}

void STerrainTile::LoadTRN(const uint8_t* bytes, size_t size)
{
    STrnFile file;
    if (!ParseTrnFile(bytes, size, file)) {
        LOG_E("terrain tile %d,%d: bad tile file, using a flat tile", m_x, m_y);
        GenerateDefault();
        return;
    }
    // The tile stays where its slot put it: coordinates that disagree would move it under
    // another tile's slot.
    if (file.tileX != m_x || file.tileY != m_y)
        LOG_W("terrain tile %d,%d: file names tile %d,%d", m_x, m_y, file.tileX, file.tileY);
    m_waterTexIndex = file.waterTexture;
    m_liquidType = file.liquidType;
    m_layerFlags = file.layerFlags;
    m_textureNames = file.textureNames;
    BuildFrom(&file, 0);
}

void STerrainTile::GenerateDefault()
{
    const int kind = Game::m_curMapId;
    // FillVertices puts the ground ten units below this level: map 1 has water at -1 and ground at
    // -11, map 4 has 3 and -7, other maps 0 and -10. BuildChunk picks its water level by the same
    // rule, so the two must change together.
    const float level = kind == 1 ? -1.0f : kind == 4 ? 3.0f : 0.0f;
    m_layerFlags = 0;
    m_waterTexIndex = -1;
    m_liquidType = 0;
    m_textureNames.clear();
    BuildFrom(nullptr, level);
    if (!TerrainTiled::s_isGles1)
        GenerateDefaultMask();
}

void STerrainTile::BuildFrom(const STrnFile* file, float defaultWater)
{
    if (!m_vertices)
        TakeBuffers();
    const float x0 = (float)(m_x * TileSize()), z0 = (float)(m_y * TileSize());
    m_box = eng::core::aabbox3d<float>(x0, kEmptyBottom, z0, x0 + TileSize(), kEmptyTop, z0 + TileSize());
    // Chunks come before vertices, because BuildChunk resets each chunk's box to empty and
    // FillVertices then widens it.
    for (int i = 0; i < kChunks; ++i)
        BuildChunk(i, file);
    FillVertices(file, defaultWater);
    // With no water in any chunk this stays far below the ground, and the box keeps its top.
    float water = -99999.9f;
    for (int i = 0; i < kChunks; ++i)
        if (m_chunks[i].HasWater())
            water = std::max(water, m_chunks[i].m_waterLevel);
    m_box.MaxEdge.Y = std::max(m_box.MaxEdge.Y, water);
    // Copied after the water but before the shapes: HitGround takes the tile's origin from this
    // box's lowest corner, which a shape reaching past the tile's edge would shift.
    m_terrainBox = m_box;
    // Shapes that came before the ground file keep their part of the tile box.
    for (const CPhysicsGeom* g : m_geoms)
        if (g)
            m_box.addInternalBox(g->m_chainBox);
    TerrainTextures::PrepareStreams(*this);
    BuildBinTrees();
    m_stateFlags |= STATE_TERRAIN;
}

void STerrainTile::BuildChunk(int i, const STrnFile* file)
{
    STerrainChunk& c = m_chunks[i];
    c.m_tile = this;
    c.m_indices = m_indices + (size_t)kChunkIndices * i;
    c.m_indexCount = 0;
    const int cx = i % kChunksPerSide, cz = i / kChunksPerSide;
    const float x = (float)(m_x * TileSize() + cx * ChunkSize());
    const float z = (float)(m_y * TileSize() + cz * ChunkSize());
    // One cell wider than the chunk.
    const float side = (float)(ChunkSize() + m_cellSize);
    c.m_box = eng::core::aabbox3d<float>(x, kEmptyBottom, z, x + side, kEmptyTop, z + side);
    if (file) {
        // Bit 0 of the file's flags is dropped. Water levels are stored in hundredths of a unit,
        // so 250 means 2.5.
        c.m_flags = file->chunks[i].flags & ~1u;
        c.m_waterLevel = file->chunks[i].waterLevel * 0.01f;
    } else {
        c.m_flags = kChunkWater;
        c.m_waterLevel = Game::m_curMapId == 1 ? -1.0f : Game::m_curMapId == 4 ? 3.0f : 0.0f;
    }
    TerrainTextures::AssignChunkTextures(*this, i, file);
}

void STerrainTile::FillVertices(const STrnFile* file, float defaultWater)
{
    // The first texture coordinates advance by 1 every 16 cells on a tile from a file and every 8
    // on a flat one; the second run from 0 to 1 across the whole tile.
    const float layerStep = file ? 0.0625f : 0.125f;
    for (int j = 0; j < kSide; ++j) {
        for (int k = 0; k < kSide; ++k) {
            const int v = VertexIndex(k, j);
            STerrainVertex& out = m_vertices[v];
            out.pos[0] = (float)(m_x * TileSize() + k * m_cellSize);
            out.pos[2] = (float)(m_y * TileSize() + j * m_cellSize);
            out.uv0[0] = k * layerStep;
            out.uv0[1] = j * layerStep;
            out.uv1[0] = (float)k / kCells;
            out.uv1[1] = (float)j / kCells;
            if (file) {
                // Heights are hundredths too, so 1234 becomes 12.34. Normals are scaled by about
                // 1/127, so 127 becomes 1.
                out.pos[1] = file->heights[v] * 0.01f;
                for (int n = 0; n < 3; ++n)
                    out.normal[n] = file->normals[3 * v + n] * 0.007874f;
                Colour565(file->colours[v], out.colour);
            } else {
                out.pos[1] = defaultWater - 10.0f;
                out.normal[0] = out.normal[2] = 0;
                out.normal[1] = 1;
                std::memset(out.colour, 255, 4);
            }
            const float y = out.pos[1];
            // The last row and column of vertices would fall one chunk past the end, so they are
            // clamped into the last chunk.
            const int cc = std::min(k / kChunkCells, kChunksPerSide - 1);
            const int cr = std::min(j / kChunkCells, kChunksPerSide - 1);
            WidenY(m_chunks[cr * kChunksPerSide + cc].m_box, y);
            WidenY(m_box, y);
            // A flat tile has one height throughout, so the border vertices would add nothing to
            // the neighbouring boxes.
            if (!file)
                continue;
            // Border vertices also belong to the chunks to their left and below.
            const bool left = k % kChunkCells == 0 && k > 0;
            // At k = kChunkCells, cc is 1 and lc is 0, so the height widens both chunks, and a
            // corner shared by four chunks widens all four. Without this a chunk's box could miss
            // a peak on its far edge.
            const bool below = j % kChunkCells == 0 && j > 0;
            const int lc = k / kChunkCells - 1, br = j / kChunkCells - 1;
            if (left)
                WidenY(m_chunks[cr * kChunksPerSide + lc].m_box, y);
            if (below)
                WidenY(m_chunks[br * kChunksPerSide + cc].m_box, y);
            if (left && below)
                WidenY(m_chunks[br * kChunksPerSide + lc].m_box, y);
        }
    }
}

void STerrainTile::BuildBinTrees()
{
    CBinTreeNode* r0 = nullptr;
    CBinTreeNode* r1 = nullptr;
    // Tiles alternate like a chessboard: (2, 4) is even and (2, 3) is odd. The same parity shapes
    // the trees and selects the trunk entries below, so both uses must agree.
    const bool even = ((m_x + m_y) & 1) == 0;
    CBinTreeMgr::GenerateTileBinTrees(TerrainTiled::s_enableLod ? 6 : 12, even, &STerrainTile::GetVertexIndex,
                                      m_vertices, r0, r1, m_nodes);
    // The root objects are made once and reused when the tile is rebuilt, so pointers to them from
    // other roots stay valid.
    if (!m_roots[0]) {
        m_roots[0] = new CBinTreeRootNode();
        m_roots[1] = new CBinTreeRootNode();
    }
    m_roots[0]->nodes = r0;
    m_roots[1]->nodes = r1;
    // Link 0 is the root itself and link 1 the tile's other tree; links 2 and 3 are left as they
    // are.
    m_roots[0]->link[0] = m_roots[0];
    m_roots[0]->link[1] = m_roots[1];
    m_roots[1]->link[0] = m_roots[1];
    m_roots[1]->link[1] = m_roots[0];
    const int parity = even ? 0 : 1;
    for (int i = 0; i < kChunks; ++i) {
        STerrainChunk& c = m_chunks[i];
        for (int s = 0; s < 2; ++s) {
            // The table has four entries for each chunk, two per parity: chunk 3 of an odd tile
            // uses entries 14 and 15. Node numbers from kSecondTree upward lie in the second tree.
            const int n = CBinTreeNode::s_trunkBinRoots[4 * i + 2 * parity + s];
            c.m_trunk[s] = m_nodes + n;
            c.m_root[s] = n >= CBinTreeNode::kSecondTree ? m_roots[1] : m_roots[0];
        }
        c.CopyIndices();
    }
}

// ---- masks and shadow ----

int STerrainTile::LoadMSK()
{
    // Ends as the side of the last mask file read, or 0 if that one was refused or neither file
    // had bytes.
    int side = 0;
    for (int layer = 0; layer < 2; ++layer) {
        const std::string path = FilePath("layers", layer ? "_1.msk" : "_0.msk");
        std::vector<uint8_t> bytes;
        if (ReadWorldFile(path, bytes) && !bytes.empty())
            side = LoadMSK(layer, bytes.data(), bytes.size(), path.c_str(), MaskSideOf(bytes.size()));
    }
    return side;
}

int STerrainTile::LoadMSK(int layer, const uint8_t* bytes, size_t size, const char* name, int side)
{
    if (!bytes || !m_chunks || !IsTerrainLoaded() || layer < 0 || layer > 1)
        return 0;
    // The copying further on reads side x side bytes, so a shorter buffer is refused here.
    if (size < (size_t)side * side) {
        LOG_E("terrain mask %s: %zu bytes, short of %d x %d", name ? name : "", size, side, side);
        return 0;
    }
    if (TerrainTiled::s_isGles1)
        TerrainTextures::ApplyGles1Mask(*this, layer, bytes, side, name);
    else
        ApplyMaskByte(layer, bytes, side);
    m_stateFlags |= layer ? STATE_MASK1 : STATE_MASK0;
    return side;
}

void STerrainTile::LoadSHW(int defaultSide)
{
    std::vector<uint8_t> bytes;
    int side = 0;
    if (ReadWorldFile(FilePath("layers", ".shw"), bytes) && !bytes.empty()) {
        side = MaskSideOf(bytes.size());
        LoadSHW(bytes.data(), bytes.size(), side);
    }
    // Without a usable shadow the masks still have to be uploaded. The side passed here matters
    // only when no mask has filled the buffer.
    if (!TerrainTiled::s_isGles1 && !m_maskTexture)
        GenerateGles20Mask(side ? side : defaultSide);
}

void STerrainTile::LoadSHW(const uint8_t* bytes, size_t size, int side)
{
    if (!bytes || !IsTerrainLoaded())
        return;
    if (size < (size_t)side * side) {
        LOG_E("terrain shadow %d,%d: %zu bytes, short of %d x %d", m_x, m_y, size, side, side);
        return;
    }
    if (TerrainTiled::s_isGles1) {
        TerrainTextures::ApplyGles1Shadow(*this, bytes, side);
    } else {
        ApplyMaskByte(2, bytes, side);
        // The buffer keeps the size its first writer gave it. Uploading also empties it, so a mask
        // applied later would start a new one.
        GenerateGles20Mask(m_maskSide ? m_maskSide : side);
    }
    m_stateFlags |= STATE_SHADOW;
}

// Writes one byte of each RGBA texel: channels 0 and 1 take the layer masks and 2 the shadow,
// while 3 keeps the sea light set by NewMaskAllInOne.
void STerrainTile::ApplyMaskByte(int channel, const uint8_t* bytes, int side)
{
    if (m_maskAllInOne.empty())
        NewMaskAllInOne(side);
    // A side other than the buffer's is resampled to it rather than written past it.
    const int dst = m_maskSide;
    for (int z = 0; z < dst; ++z) {
        // Takes the nearest source row, multiplying in 64 bits against overflow: with a side of
        // 128 and a buffer of 256, row 255 reads row 127.
        const int sz = (int)((int64_t)z * side / dst);
        for (int x = 0; x < dst; ++x) {
            const int sx = (int)((int64_t)x * side / dst);
            m_maskAllInOne[((size_t)z * dst + x) * 4 + channel] = bytes[(size_t)sz * side + sx];
        }
    }
}

void STerrainTile::NewMaskAllInOne(int side)
{
    if (side <= 0)
        side = 64;
    m_maskSide = side;
    m_maskAllInOne.assign((size_t)side * side * 4, 0);
    // The sea light is read as 256 x 256 values. A mask of 128 takes every second one, so texel x
    // = 3, z = 5 reads column 6 of row 10, and a mask of 512 uses each value four times. Any other
    // side leaves alpha at 0.
    const uint8_t* light = TerrainTiled::s_sealightData;
    for (int z = 0; z < side; ++z) {
        for (int x = 0; x < side; ++x) {
            uint8_t v = 0;
            if (side == 256)
                v = light[z * 256 + x];
            else if (side == 128)
                v = light[(2 * z) * 256 + 2 * x];
            else if (side == 512)
                v = light[(z / 2) * 256 + x / 2];
            m_maskAllInOne[((size_t)z * side + x) * 4 + 3] = v;
        }
    }
}

void STerrainTile::GenerateGles20Mask(int side)
{
    if (side <= 0)
        side = 64;
    // If a mask or shadow has already filled the buffer, side is ignored and the buffer's own size
    // stands.
    if (m_maskAllInOne.empty())
        NewMaskAllInOne(side);
    char name[32];
    std::snprintf(name, sizeof(name), "%04d_%04d_mask", m_x, m_y);
    TerrainTextures::UploadCombinedMask(*this, name);
    // The texture has its own copy by now. Clearing marks the buffer as unused for the next mask,
    // and shrinking asks for its memory back, which clear alone would keep.
    m_maskAllInOne.clear();
    m_maskAllInOne.shrink_to_fit();
}

void STerrainTile::GenerateDefaultMask()
{
    char name[32];
    std::snprintf(name, sizeof(name), "%04d_%04d_mask", m_x, m_y);
    if (TerrainTextures::HasTexture(*this, name))
        return;
    NewMaskAllInOne(512);
    TerrainTextures::UploadCombinedMask(*this, name);
    m_maskAllInOne.clear();
    m_maskAllInOne.shrink_to_fit();
}

// ---- shapes and segment tests ----

void STerrainTile::LoadTilePhy()
{
    std::vector<uint8_t> bytes;
    if (!ReadWorldFile(FilePath("phy", ".phy"), bytes) || bytes.empty())
        return;
    // The memory file takes over this block, so it gets a heap copy of its own; the vector frees
    // its storage itself.
    char* copy = new char[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    IReadResFile* file = createMemoryReadFile(copy, (long)bytes.size(), "tile.phy", true);
    CResFileStream stream(file);
    file->drop();
    CPhysicsGeom* first = CPhysics::LoadPhysics(&stream);
    if (!first)
        return;
    m_lastGeom = first;
    PhyMatrix place;
    // The file's shapes are placed relative to the tile's corner, so they are moved in x and z and
    // keep their heights.
    place.setTranslation(PhyVec((float)(m_x * TileSize()), 0, (float)(m_y * TileSize())));
    first->SetSerilParentTransform(place, nullptr);
    m_geoms.push_back(first);
    // Only m_box grows; m_terrainBox stays as the ground left it.
    m_box.addInternalBox(first->m_chainBox);
}

bool STerrainTile::HitShapes(_Intersect_Segment& segment, float& best, const Entity* excluded,
                             _Intersect_Info* hit, int allShapeTags)
{
    bool any = false;
    // The owner is read from the first shape alone, so excluding an entity skips its whole chain.
    for (CPhysicsGeom* chain : m_geoms) {
        if (!chain || (excluded && chain->m_owner == excluded) || !chain->ChainBoxOverlaps(segment))
            continue;
        for (CPhysicsGeom* g = chain; g; g = g->m_next) {
            // Unless all tags are asked for, shapes whose low tag byte is 4 or more are passed
            // over.
            if ((!allShapeTags && (g->m_tag & 0xFF) >= 4) || !g->WorldBoxOverlaps(segment))
                continue;
            float d = best;
            if (!g->IsIntersectSegment(segment, d, hit) || d > best)
                continue;
            best = d;
            any = true;
            const PhyVec point = segment.start + segment.dir * d;
            if (hit)
                hit->point = point;
            if (d <= 0)
                return true;
            // Cutting the segment at the hit lets the box tests reject shapes lying wholly beyond
            // it. Its derived values must be recomputed once the end has moved, and the caller's
            // segment stays cut.
            segment.end = point;
            CPhysicsGeom::ComputeIntersectLine(segment);
        }
    }
    return any;
}

namespace {
// Tests one ground triangle; keeps the nearer hit with its upward normal.
bool HitTriangle(const _Intersect_Ray& ray, const PhyVec& a, const PhyVec& b, const PhyVec& k, float& best,
                 _Intersect_Info* hit)
{
    const float tri[9] = {a.X, a.Y, a.Z, b.X, b.Y, b.Z, k.X, k.Y, k.Z};
    float d = best;
    PhyVec point;
    if (!CPhysicsGeom::IsRayIntersectTriangle(ray, tri, d, &point))
        return false;
    best = d;
    if (hit) {
        // The corner orders used by HitGround already point up: for a flat cell of side 1, (1, 0,
        // 1) x (1, 0, 0) is (0, 1, 0). The flip keeps that true for corners given the other way
        // round.
        PhyVec n = (b - a).crossProduct(k - a).normalize();
        hit->normal = n.Y < 0 ? -n : n;
        hit->point = point;
        hit->geom = nullptr;
    }
    return true;
}
} // namespace

bool STerrainTile::HitGround(const _Intersect_Segment& segment, const _Intersect_Ray& ray, float& best,
                             _Intersect_Info* hit, bool testWater, bool lift)
{
    const float ox = m_terrainBox.MinEdge.X, oz = m_terrainBox.MinEdge.Z;
    const float cell = (float)m_cellSize, chunk = (float)ChunkSize();
    // Gives a half-open range of chunks clamped to the tile. With chunks of 32 units, 10 to 40
    // gives first 0 and last 2, so chunks 0 and 1; a segment that ends at -5 gives last 0 and an
    // empty loop.
    auto range = [chunk](float lo, float hi, int& first, int& last) {
        first = std::max(0, (int)std::floor(lo / chunk));
        last = std::min(kChunksPerSide, (int)std::floor(hi / chunk) + 1);
    };
    int cx0, cx1, cz0, cz1;
    range(segment.boxMin.X - ox, segment.boxMax.X - ox, cx0, cx1);
    range(segment.boxMin.Z - oz, segment.boxMax.Z - oz, cz0, cz1);
    // Cell numbers stop at kCells - 1 because each cell also reads the vertices at x + 1 and z +
    // 1.
    const int lx0 = std::max(0, (int)std::floor((segment.boxMin.X - ox) / cell));
    const int lx1 = std::min(kCells - 1, (int)std::floor((segment.boxMax.X - ox) / cell));
    const int lz0 = std::max(0, (int)std::floor((segment.boxMin.Z - oz) / cell));
    const int lz1 = std::min(kCells - 1, (int)std::floor((segment.boxMax.Z - oz) / cell));
    // The lift raises the ground's vertices only; water is tested at its own level.
    const float raise = lift ? 0.5f : 0.0f;
    auto at = [&](int x, int z) {
        const STerrainVertex& v = Vertex(x, z);
        return PhyVec(v.pos[0], v.pos[1] + raise, v.pos[2]);
    };
    bool any = false;
    for (int cz = cz0; cz < cz1; ++cz) {
        for (int cx = cx0; cx < cx1; ++cx) {
            const STerrainChunk& c = m_chunks[cz * kChunksPerSide + cx];
            if (c.IsHole())
                continue;
            if (testWater && c.HasWater() && ray.dir.Y != 0) {
                // Distance along the ray to the water plane: from height 10 with dir.Y of -0.5 and
                // water at 0, t is 20. Level rays were excluded above, as they would divide by
                // zero, and the hit counts only within this chunk's square.
                const float t = (c.m_waterLevel - ray.origin.Y) / ray.dir.Y;
                const PhyVec p = ray.origin + ray.dir * t;
                const float x = ox + cx * chunk, z = oz + cz * chunk;
                if (t >= 0 && t <= best && p.X >= x && p.X <= x + chunk && p.Z >= z && p.Z <= z + chunk) {
                    best = t;
                    any = true;
                    if (hit) {
                        hit->normal.set(0, 1, 0);
                        hit->point = p;
                        hit->geom = nullptr;
                    }
                }
            }
            const int zEnd = std::min(lz1, cz * kChunkCells + kChunkCells - 1);
            const int xEnd = std::min(lx1, cx * kChunkCells + kChunkCells - 1);
            for (int z = std::max(lz0, cz * kChunkCells); z <= zEnd; ++z) {
                for (int x = std::max(lx0, cx * kChunkCells); x <= xEnd; ++x) {
                    // Each cell is split along the diagonal from (x, z) to (x + 1, z + 1). The |=
                    // does not short-circuit, so both halves are tested, the second starting from
                    // the best distance the first left.
                    any |= HitTriangle(ray, at(x, z), at(x + 1, z + 1), at(x + 1, z), best, hit);
                    any |= HitTriangle(ray, at(x, z), at(x, z + 1), at(x + 1, z + 1), best, hit);
                }
            }
        }
    }
    return any;
}

// best brings in the search limit and takes out the nearest distance, so segment and ray must
// describe the same line in the same units. Shapes go first, and the ground is then tested with
// the segment already cut at their hit. A ground or water hit leaves hit->geom null.
bool STerrainTile::IsIntersectSegment(_Intersect_Segment& segment, const _Intersect_Ray& ray, float& best,
                                      const Entity* excluded, _Intersect_Info* hit, bool testTerrain,
                                      bool testWater, bool lift, int allShapeTags)
{
    bool any = HitShapes(segment, best, excluded, hit, allShapeTags);
    // Nothing can be nearer than distance zero, so the ground need not be tested.
    if (any && best <= 0)
        return true;
    if (testTerrain && m_chunks && IsTerrainLoaded())
        any |= HitGround(segment, ray, best, hit, testWater, lift);
    return any;
}
