// The tiled terrain's per-frame step: culling, level-of-detail factors, bin-tree updates and
// the batching of the visible chunks into the shared index buffer.
#include "Common/profile/Profile.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Common/terrain/BinTree.h"
#include "Game/game/entities/EntityGroup.h"
#include "Game/engine/3d/TerrainFiles.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "base/thread/Logger.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/scene/SViewFrustum.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace terrain;

bool g_updateLOD = true;
// While this is off, UpdateBatch returns before clearing, so the last batches stay in place.
bool g_enable_batch = true;
// Set while a chunk's factor is still short of its target. The next update that gets past the
// still-camera test then goes on as if the hero had moved.
bool g_lodFactorDirty = false;

namespace {
// Squared so that it compares with getLengthSQ without a root.
const float kDetailRange2 = 22500.0f; // 150 units

float Degrees360(double radians)
{
    // The atan2 angles may be negative: -90 degrees comes out as 270.
    double d = radians * 57.29577951308232;
    while (d < 0)
        d += 360;
    while (d >= 360)
        d -= 360;
    return (float)d;
}

// How far apart two angles in degrees are, across the 0/360 seam.
float AngleGap(float a, float b)
{
    // The remainder is taken to the nearest multiple of 360: 359.8 and 0.3 differ by 359.5, which
    // becomes -0.5 and so a gap of 0.5.
    return std::fabs(std::remainder(a - b, 360.0f));
}

// The box passes when it meets the frustum's box and its corner furthest against each
// outward plane normal is not in front of that plane.
bool BoxInFrustum(const eng::core::aabbox3d<float>& box, const eng::scene::SViewFrustum& f)
{
    // Turns away large boxes that lie outside the view yet cross enough planes to pass the loop
    // below.
    if (!box.intersectsWithBox(f.getBoundingBox()))
        return false;
    for (const auto& plane : f.Planes) {
        const PhyVec& n = plane.Normal;
        const PhyVec corner(n.X > 0 ? box.MinEdge.X : box.MaxEdge.X, n.Y > 0 ? box.MinEdge.Y : box.MaxEdge.Y,
                            n.Z > 0 ? box.MinEdge.Z : box.MaxEdge.Z);
        // With normal (1, 0, 0) and D = -10, a box from X 12 to 20 gives 12 - 10 = 2 and fails,
        // while one from 8 to 20 gives -2 and passes.
        if (n.dotProduct(corner) + plane.D > 0)
            return false;
    }
    return true;
}

void SetVisibleBit(STerrainChunk& c, bool on)
{
    // The water and hole bits share this word and must be kept.
    c.m_flags = on ? (c.m_flags | 1u) : (c.m_flags & ~1u);
}

// Grows with the distance from the eye to the sphere around the box. With radius 6 and the centre
// 16 away, s = 36 + 256 - 192 = 100, the gap is 10 and the factor 10 * (9 * 0.02 + 1) = 11.8.
float DistanceFactor(const STerrainChunk& c, const PhyVec& eye)
{
    if (c.m_box.isPointInside(eye))
        return 1.0f;
    const double d2 = (eye - c.m_box.getCenter()).getLengthSQ();
    // Half the diagonal is the radius, so its square is a quarter of the diagonal's.
    const double r2 = (c.m_box.MaxEdge - c.m_box.MinEdge).getLengthSQ() / 4.0;
    if (d2 <= r2)
        return 1.0f;
    const double s = r2 + d2 - 2.0 * std::sqrt(r2 * d2);
    // The formula gives exactly 1 for a gap of 1, so the factor does not jump at this limit.
    if (s < 1)
        return 1.0f;
    const double root = std::sqrt(s);
    return (float)(root * ((root - 1) * 0.02 + 1));
}
} // namespace

void TerrainTiled::UpdateLod(eng::scene::ICameraSceneNode* camera)
{
    if (!camera || !camera->getViewFrustum())
        return;
    UpdateLod(camera->getAbsolutePosition(), camera->getTarget(), camera->getFOV(), *camera->getViewFrustum());
}

void TerrainTiled::UpdateLod(const PhyVec& eye, const PhyVec& target, float fov,
                             const eng::scene::SViewFrustum& frustum)
{
    if (!g_updateLOD)
        return;
    const PhyVec look = target - eye;
    const float yaw = Degrees360(std::atan2(look.X, look.Z));
    // The angle from straight up less 90 degrees: a level look gives 0, 45 degrees down gives 45,
    // and 45 degrees up gives 315.
    const float pitch = Degrees360(std::atan2(std::sqrt(look.X * look.X + look.Z * look.Z), look.Y) - 1.5707963267948966);
    // Compared with the last update that ran, not the last frame, so slow drift adds up: at 0.2
    // units a frame the third frame passes 0.5.
    const bool still = AngleGap(pitch, m_pitch) < 0.5f && AngleGap(yaw, m_yaw) < 0.5f &&
                       std::fabs(eye.X - m_eye.X) < 0.5f && std::fabs(eye.Y - m_eye.Y) < 0.5f &&
                       std::fabs(eye.Z - m_eye.Z) < 0.5f && std::fabs(fov - m_fov) < 1.0f;
    if (!m_forceUpdate && still)
        return;
    bool heroMoved = g_lodFactorDirty;
    if (SubstanceObject* hero = ObjectMgr::FindHero()) {
        const PhyVec at = hero->GetPosition();
        if (at != m_hero) {
            m_hero = at;
            heroMoved = true;
        }
    } else {
        // Without a hero there is no position to compare, so each update that gets this far
        // recalculates the factors.
        heroMoved = true;
    }
    // Cleared before ConvergeFactors, which may set it again for the next update.
    g_lodFactorDirty = false;
    m_eye = eye;
    m_waterChunks.clear();
    // The steps depend on each other: culling sets the visible bits and target factors, converging
    // updates the trees from them, CopyIndices reads the trees, and UpdateBatch copies the
    // finished lists.
    for (int s = 0; s < kSlots; ++s)
        if (m_tiles[s] && m_loaded[s])
            CullTile(m_tiles[s], frustum, heroMoved);
    if (heroMoved || m_forceUpdate) {
        for (int s = 0; s < kSlots; ++s)
            if (m_tiles[s] && m_loaded[s] && m_tiles[s]->m_visible)
                ConvergeFactors(m_tiles[s]);
    }
    for (int s = 0; s < kSlots; ++s) {
        STerrainTile* tile = m_tiles[s];
        if (!tile || !m_loaded[s] || !tile->m_visible)
            continue;
        for (int i = 0; i < kChunks; ++i)
            if (tile->m_chunks[i].IsVisible())
                tile->m_chunks[i].CopyIndices();
    }
    // Cleared only here, because CullTile and ConvergeFactors both read it.
    m_forceUpdate = false;
    m_pitch = pitch;
    m_yaw = yaw;
    m_fov = fov;
    CProfile* profile = CProfile::s_instance.get();
    if (profile)
        profile->profileBegin("Terrain", "4.4.batch_total");
    UpdateBatch();
    if (profile)
        profile->profileEnd("4.4.batch_total");
}

void TerrainTiled::CullTile(STerrainTile* tile, const eng::scene::SViewFrustum& frustum, bool heroMoved)
{
    tile->m_visible = BoxInFrustum(tile->m_box, frustum) || !s_enableFrustumCut;
    EntityGroup* group = tile->GetEntityGroup();
    // A forced update goes on for tiles out of view, so that their chunks get target factors too.
    // A tile outside the map stops here in either case.
    if ((!tile->m_visible && !m_forceUpdate) || STerrainTile::IsTileOutofMap(tile->m_x, tile->m_y)) {
        if (s_enableCheckVisibleWithTile && group) {
            group->SetVisible(false);
            group->SetVisibleAllFollowTile(false);
        }
        return;
    }
    for (int i = 0; i < kChunks; ++i) {
        STerrainChunk& c = tile->m_chunks[i];
        // Only water that rises above the chunk's lowest point counts. The surface is tested as a
        // flat box of its own, before the hole test, so a hole can still show water and a chunk's
        // ground and water are culled separately.
        if (c.HasWater() && c.m_box.MinEdge.Y < c.m_waterLevel && tile->m_liquidType != 2) {
            const eng::core::aabbox3d<float> surface(c.m_box.MinEdge.X, c.m_waterLevel, c.m_box.MinEdge.Z,
                                                     c.m_box.MaxEdge.X, c.m_waterLevel, c.m_box.MaxEdge.Z);
            if (BoxInFrustum(surface, frustum))
                m_waterChunks.push_back(&c);
        }
        if (c.IsHole())
            SetVisibleBit(c, false);
        else
            SetVisibleBit(c, BoxInFrustum(c.m_box, frustum) || !s_enableFrustumCut);
        // Hidden chunks keep their old target unless the update is forced, and catch up in a later
        // recalculation once they are visible.
        if ((heroMoved && s_enableLod && c.IsVisible()) || m_forceUpdate)
            c.m_targetFactor = DistanceFactor(c, m_eye);
    }
    if (s_enableCheckVisibleWithTile && group) {
        group->SetVisible(true);
        group->SetVisibleAllFollowTile(!s_hideAllObjects);
        if (!s_hideAllObjects)
            group->UpdateModelLOD();
    }
}

// Moves each current factor a step towards its target and updates the trees on the way. From 1
// towards 20 the step is the larger of 1.9 and 0.05, giving 2.9; that is still far off, so
// g_lodFactorDirty asks for another round.
void TerrainTiled::ConvergeFactors(STerrainTile* tile)
{
    for (int i = 0; i < kChunks; ++i) {
        STerrainChunk& c = tile->m_chunks[i];
        if (!c.IsVisible() && !m_forceUpdate)
            continue;
        float& t = c.m_curFactor;
        const float u = c.m_targetFactor;
        // Within 5 percent of the target the trees are left as they are.
        if (std::fabs(u - t) <= 0.05f * t)
            continue;
        // The trees receive the target u, not the eased t; t decides for how many updates these
        // calls are repeated.
        for (int s = 0; s < 2; ++s)
            if (c.m_trunk[s])
                c.m_trunk[s]->UpdateSubTree(c.m_root[s], u);
        const float step = std::max(std::fabs(0.1f * (u - t)), 0.05f * t);
        // Clamped to the target, so a large step cannot overshoot and swing back.
        t = u > t ? std::min(u, t + step) : std::max(u, t - step);
        if (std::fabs(u - t) < 0.05f * t)
            t = u;
        else
            g_lodFactorDirty = true;
    }
}

// ---- batches ----

void TerrainTiled::ClearAllPass()
{
    for (int p = 0; p < kPasses; ++p) {
        // Resets the used entries, so no tile or chunk pointer from the last frame stays behind.
        for (int i = 0; i < m_passCount[p]; ++i)
            m_passes[p][i] = IndicesGroup();
        m_passCount[p] = 0;
    }
}

TerrainTiled::IndicesGroup* TerrainTiled::PushToPass(int pass, STerrainTile* tile, uint32_t first, uint32_t count,
                                                     STerrainChunk* chunk)
{
    // A full pass or a pass number out of range gives null, which the caller has to test.
    if (pass < 0 || pass >= kPasses || m_passCount[pass] >= kPassBatches)
        return nullptr;
    IndicesGroup& g = m_passes[pass][m_passCount[pass]++];
    g = IndicesGroup();
    g.tile = tile;
    g.chunk = chunk;
    g.first = first;
    g.count = count;
    return &g;
}

namespace {
// Which chunks the batch draws, and how fast the tile's layer coordinates run along x and z where
// each follows one of them alone.
void DescribeGround(TerrainTiled::IndicesGroup& g, const STerrainTile& tile, STerrainChunk* const* chunks, int count)
{
    // The pointer difference is the chunk's index, 0 to 63, so the chunks must belong to this
    // tile: chunk 9 sets bit 9.
    for (int i = 0; i < count; ++i)
        g.chunks |= uint64_t(1) << (chunks[i] - tile.m_chunks);
    if (!tile.m_vertices)
        return;
    const STerrainVertex& o = tile.Vertex(0, 0);
    const STerrainVertex& u = tile.Vertex(1, 0);
    const STerrainVertex& v = tile.Vertex(0, 1);
    const float dx = u.pos[0] - o.pos[0], dz = v.pos[2] - o.pos[2];
    // The rate is filled in only when u runs along x alone and v along z alone. Otherwise the
    // group keeps its default rate.
    if (!(dx > 0) || !(dz > 0) || u.uv0[1] != o.uv0[1] || v.uv0[0] != o.uv0[0])
        return;
    // Takes the faster axis: a step of 0.125 in u over one unit, against 0.1 in v, gives 0.125
    // repeats per unit.
    g.repeatsPerUnit = std::max(std::fabs(u.uv0[0] - o.uv0[0]) / dx, std::fabs(v.uv0[1] - o.uv0[1]) / dz);
}
} // namespace

// Copies the chunks' index lists one after another into the shared array and records them as a
// single draw. False means they did not fit, and BatchTile then gives up the rest of its tile.
bool TerrainTiled::AddBatch(int pass, STerrainTile* tile, STerrainChunk* const* chunks, int count)
{
    uint32_t total = 0;
    for (int i = 0; i < count; ++i)
        total += (uint32_t)chunks[i]->m_indexCount;
    // Tested before anything is copied, so a batch goes in whole or not at all.
    if (m_sharedUsed + total > (uint32_t)kSharedIndices) {
        // The shared buffer is never written past: the rest of the frame is not drawn.
        if (!m_overflowLogged)
            LOG_W("terrain: a frame's %u indices do not fit the shared buffer; batches dropped", m_sharedUsed + total);
        m_overflowLogged = true;
        return false;
    }
    const uint32_t first = m_sharedUsed;
    for (int i = 0; i < count; ++i) {
        // The lists can be joined unchanged because their indices count from the tile's first
        // vertex, not the chunk's.
        std::memcpy(&m_sharedIndices[m_sharedUsed], chunks[i]->m_indices, sizeof(uint16_t) * chunks[i]->m_indexCount);
        m_sharedUsed += (uint32_t)chunks[i]->m_indexCount;
    }
    if (IndicesGroup* g = PushToPass(pass, tile, first, total, chunks[0]))
        DescribeGround(*g, *tile, chunks, count);
    // Rounds up to an even count, so each batch starts on a multiple of four bytes: 9 indices take
    // up 10 places.
    m_sharedUsed = first + ((total + 1) & ~1u);
    return true;
}

namespace {
typedef eng::video::ITexture* TextureKey;

TextureKey LayerOf(const STerrainChunk* c, int layer)
{
    return c->m_textures[layer].get();
}

// Chunks in runs of equal keys: fn(first, count) for each run; false from fn stops.
template <class Key, class Fn>
bool ForEachRun(std::vector<STerrainChunk*>& chunks, Key key, Fn fn)
{
    // Sorting brings equal keys together and reorders the caller's vector; equal chunks keep their
    // order.
    std::stable_sort(chunks.begin(), chunks.end(), [&](STerrainChunk* a, STerrainChunk* b) { return key(a) < key(b); });
    size_t begin = 0;
    // Runs one step past the end to close the last run: keys A, A, B give calls for two chunks and
    // then one. An empty vector makes no call and returns true.
    for (size_t i = 1; i <= chunks.size(); ++i) {
        if (i < chunks.size() && key(chunks[i]) == key(chunks[begin]))
            continue;
        if (!fn(&chunks[begin], (int)(i - begin)))
            return false;
        begin = i;
    }
    return true;
}
} // namespace

// Sorts a tile's visible chunks into draws. The single-material setup uses pass 1 alone; the
// fixed-function one uses pass 0 for the base, 1 and 2 for the masked layers and 3 for the shadow.
void TerrainTiled::BatchTile(STerrainTile* tile)
{
    std::vector<STerrainChunk*> visible, near;
    for (int i = 0; i < kChunks; ++i) {
        STerrainChunk* c = &tile->m_chunks[i];
        if (!c->IsVisible())
            continue;
        visible.push_back(c);
        // Shadow and masked layers are limited to these chunks to save passes over distant ground.
        if ((m_eye - c->m_box.getCenter()).getLengthSQ() < kDetailRange2)
            near.push_back(c);
    }
    if (visible.empty())
        return;
    auto batch = [&](int pass) { return [this, pass, tile](STerrainChunk** c, int n) { return AddBatch(pass, tile, c, n); }; };
    if (!s_isGles1) {
        // All three textures make up the key, because the whole run is drawn with its first
        // chunk's material.
        ForEachRun(visible, [](const STerrainChunk* c) { return std::make_tuple(LayerOf(c, 0), LayerOf(c, 1), LayerOf(c, 2)); },
                   batch(1));
        return;
    }
    // The shadow material belongs to the tile, so its chunks need no grouping by texture and go in
    // as one batch.
    if ((tile->m_stateFlags & STerrainTile::STATE_SHADOW) && tile->m_maskTexture && !near.empty()) {
        if (!AddBatch(3, tile, near.data(), (int)near.size()))
            return;
        m_passes[3][m_passCount[3] - 1].chunk = &tile->m_chunks[0];
    }
    if (!ForEachRun(visible, [](const STerrainChunk* c) { return LayerOf(c, 0); }, batch(0)))
        return;
    for (int layer = 1; layer <= 2; ++layer) {
        // Layer 1 needs bit 0 of m_layerFlags and STATE_MASK0, layer 2 needs bit 1 and
        // STATE_MASK1.
        const uint32_t flag = layer == 1 ? STerrainTile::STATE_MASK0 : STerrainTile::STATE_MASK1;
        if (!(tile->m_layerFlags & (1u << (layer - 1))) || !(tile->m_stateFlags & flag))
            continue;
        std::vector<STerrainChunk*> layered;
        for (STerrainChunk* c : near)
            if (LayerOf(c, layer))
                layered.push_back(c);
        if (!ForEachRun(layered, [layer](const STerrainChunk* c) { return LayerOf(c, layer); }, batch(layer)))
            return;
    }
}

void TerrainTiled::UpdateBatch()
{
    if (!g_enable_batch)
        return;
    ClearAllPass();
    // Filled once and not resized here afterwards, since the index buffer is created over this
    // array's address.
    if (m_sharedIndices.empty())
        m_sharedIndices.assign(kSharedIndices, 0);
    m_sharedUsed = 0;
    for (int s = 0; s < kSlots; ++s) {
        STerrainTile* tile = m_tiles[s];
        if (tile && m_loaded[s] && tile->m_visible)
            BatchTile(tile);
    }
    // The warning is armed again only below half use, so a frame size hovering at the limit does
    // not log over and over.
    if (m_sharedUsed < (uint32_t)kSharedIndices / 2)
        m_overflowLogged = false;
    // Every batch's primitive stream views the one index buffer object over the shared array.
    if (m_driver && !m_sharedIndexBuffer)
        m_sharedIndexBuffer = m_driver->createBuffer(eng::video::EBT_INDEX, eng::video::EBU_MEMORY,
                                                     kSharedIndices * sizeof(uint16_t), m_sharedIndices.data(), false);
    // The array is rewritten in place, so the buffer has to be marked as changed after each
    // batching.
    if (m_sharedIndexBuffer)
        m_sharedIndexBuffer->setFlags(m_sharedIndexBuffer->getFlags() | eng::video::IBuffer::EF_DIRTY);
}
