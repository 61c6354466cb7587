#pragma once
// One 8 x 8-cell piece of a terrain tile: its level-of-detail index list, box, layer
// textures and flags.
#include "eng/core/aabbox3d.h"
#include "eng/video/CMaterial.h"
#include "eng/video/ITexture.h"
#include "eng/core/SColor.h"

#include <boost/intrusive_ptr.hpp>
#include <cstdint>

class CBinTreeNode;
struct CBinTreeRootNode;
struct STerrainTile;
namespace eng::video {
class IVideoDriver;
}

struct STerrainChunk {
    STerrainChunk();
    ~STerrainChunk();
    STerrainChunk(const STerrainChunk&) = delete;
    STerrainChunk& operator=(const STerrainChunk&) = delete;

    // The layer materials (OpenGL ES 1.1) or the one blending material (2.0); nothing without a driver.
    void CreateMaterials(eng::video::IVideoDriver* driver);
    void SetTexture(int layer, const boost::intrusive_ptr<eng::video::ITexture>& texture);
    // Gives the mask texture to every material that takes it.
    void SetMask(int layer, const boost::intrusive_ptr<eng::video::ITexture>& texture);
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
    boost::intrusive_ptr<eng::video::CMaterial> m_gles1Materials[3];
    boost::intrusive_ptr<eng::video::CMaterial> m_material;
    // (2.0) The ground layer alone, for a tile whose mask is empty.
    boost::intrusive_ptr<eng::video::CMaterial> m_groundMaterial;
    // The material the layers' pass draws the chunk with.
    eng::video::CMaterial* LayersMaterial() const;
    // Bit 16 water, bit 17 hole, bit 0 visible this frame.
    uint32_t m_flags = 0;
    float m_waterLevel = 0;
    STerrainTile* m_tile = nullptr;
    eng::video::IVideoDriver* m_driver = nullptr;

    // Forgets the looked-up ids: a terrain over another driver looks them up again.
    static void ResetParameterIds();
    // Parameter ids shared by all chunks (0xFFFF until looked up).
    static uint16_t s_materialTexId[3];
    static uint16_t s_materialMaskId[2];
    static uint16_t m_seaLightColorID;
    static uint16_t s_groundTexId;
    static eng::video::SColorf m_seaLightColor;
};
