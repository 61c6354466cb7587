#pragma once
// One 8 x 8-cell piece of a terrain tile: its level-of-detail index list, box, layer
// textures and flags.
#include "eng/core/aabbox3d.h"
#include "eng/video/ITexture.h"

#include <boost/intrusive_ptr.hpp>
#include <cstdint>

class CBinTreeNode;
struct CBinTreeRootNode;
struct STerrainTile;

struct STerrainChunk {
    STerrainChunk();
    ~STerrainChunk();
    STerrainChunk(const STerrainChunk&) = delete;
    STerrainChunk& operator=(const STerrainChunk&) = delete;

    void SetTexture(int layer, const boost::intrusive_ptr<eng::video::ITexture>& texture);
    // Rewrites the index list from the bin-tree cut.
    void CopyIndices();
    bool IsHole() const { return (m_flags & (1u << 17)) != 0; }
    bool HasWater() const { return (m_flags & (1u << 16)) != 0; }
    bool IsVisible() const { return (m_flags & 1u) != 0; }

    uint16_t* m_indices = nullptr;
    int m_indexCount = 0;
    CBinTreeNode* m_trunk[2] = {nullptr, nullptr};
    CBinTreeRootNode* m_root[2] = {nullptr, nullptr};
    float m_curFactor = 1.0f;
    float m_targetFactor = 20.0f;
    eng::core::aabbox3d<float> m_box;
    boost::intrusive_ptr<eng::video::ITexture> m_textures[3];
    // Bit 16 water, bit 17 hole, bit 0 visible this frame.
    uint32_t m_flags = 0;
    float m_waterLevel = 0;
    STerrainTile* m_tile = nullptr;
};
