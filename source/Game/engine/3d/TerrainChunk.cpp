/*
 * Creates a chunk's materials, hands them its textures and masks, and gathers its triangle
 * indices. TerrainTiled::s_isGles1 chooses between one material per layer and a single material
 * for all layers with a ground-only one beside it. CreateMaterials has to run before SetTexture
 * and SetMask, because a value for a missing material or an unknown parameter id is dropped. The
 * ids are static: the first chunk to find them serves the later ones.
 */
#include "Game/engine/3d/TerrainChunk.h"

#include "Common/terrain/BinTree.h"
#include "Game/engine/3d/TerrainMaterials.h"
#include "Game/engine/3d/TerrainTile.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"

using eng::video::CMaterial;
using eng::video::ITexture;
typedef boost::intrusive_ptr<ITexture> TexturePtr;

// 0xFFFF also stands for a parameter that was not found, so a failed texture lookup is tried again
// by the next chunk.
uint16_t STerrainChunk::s_materialTexId[3] = {0xFFFF, 0xFFFF, 0xFFFF};
uint16_t STerrainChunk::s_materialMaskId[2] = {0xFFFF, 0xFFFF};
uint16_t STerrainChunk::m_seaLightColorID = 0xFFFF;
uint16_t STerrainChunk::s_groundTexId = 0xFFFF;
eng::video::SColorf STerrainChunk::m_seaLightColor(0.3f, 0.4f, 0.4f, 1.0f);

namespace {
// Callers pass 0 to find the first texture parameter and Next(id) to find the one following id. A
// null material gives 0xFFFF.
uint16_t TextureParam(const CMaterial* m, uint16_t after)
{
    return m ? m->getMaterialRenderer()->getParameterID(eng::video::ESPT_TEXTURE, after) : 0xFFFF;
}

uint16_t Next(uint16_t id)
{
    // Adding one to 0xFFFF would wrap to 0 and start the search again at the first parameter.
    return id == 0xFFFF ? 0xFFFF : (uint16_t)(id + 1);
}

void SetWhite(CMaterial* m)
{
    const uint16_t colour = m ? m->getMaterialRenderer()->getParameterID(eng::video::ESPT_COLOR) : 0xFFFF;
    if (colour != 0xFFFF)
        m->setParameter(colour, 0, eng::video::SColor(0xFFFFFFFF));
}

void SetTextureParam(CMaterial* m, uint16_t id, const TexturePtr& texture)
{
    // The guard for both material setups: callers pass null materials and unknown ids without
    // checking.
    if (m && id != 0xFFFF)
        m->setParameter(id, 0, texture);
}
} // namespace

// Call it before CreateMaterials runs on the new driver, since an id already known is not looked
// up again.
void STerrainChunk::ResetParameterIds()
{
    for (uint16_t& id : s_materialTexId)
        id = 0xFFFF;
    s_materialMaskId[0] = s_materialMaskId[1] = 0xFFFF;
    m_seaLightColorID = 0xFFFF;
    s_groundTexId = 0xFFFF;
}

STerrainChunk::STerrainChunk() = default;

STerrainChunk::~STerrainChunk()
{
    // The materials let go of their textures, and the chunk of its materials, before
    // releaseTexture runs; otherwise their references would still count there.
    if (m_material) {
        for (uint16_t id : {s_materialTexId[0], s_materialTexId[1], s_materialTexId[2], s_materialMaskId[0]})
            SetTextureParam(m_material.get(), id, nullptr);
    }
    SetTextureParam(m_groundMaterial.get(), s_groundTexId, nullptr);
    m_groundMaterial = nullptr;
    for (auto& m : m_gles1Materials)
        m = nullptr;
    m_material = nullptr;
    // A texture held only by this chunk and the texture manager goes with its last chunk.
    for (TexturePtr& t : m_textures)
        eng::video::releaseTexture(m_driver, t);
}

void STerrainChunk::CreateMaterials(eng::video::IVideoDriver* driver)
{
    m_driver = driver;
    if (!driver)
        return;
    if (TerrainTiled::s_isGles1) {
        m_gles1Materials[0] = TerrainMaterials::Create(driver, TerrainMaterials::BASE);
        m_gles1Materials[1] = TerrainMaterials::Create(driver, TerrainMaterials::LAYER);
        m_gles1Materials[2] = TerrainMaterials::Create(driver, TerrainMaterials::LAYER);
        for (auto& m : m_gles1Materials)
            SetWhite(m.get());
        if (s_materialTexId[0] == 0xFFFF)
            s_materialTexId[0] = TextureParam(m_gles1Materials[0].get(), 0);
        for (int i = 1; i < 3; ++i) {
            // Layers 1 and 2 read their own texture and then a mask. With the layer's texture at
            // id 4, the mask search starts at 5.
            if (s_materialTexId[i] == 0xFFFF) {
                s_materialTexId[i] = TextureParam(m_gles1Materials[i].get(), 0);
                s_materialMaskId[i - 1] = TextureParam(m_gles1Materials[i].get(), Next(s_materialTexId[i]));
            }
        }
        return;
    }
    m_material = TerrainMaterials::Create(driver, TerrainMaterials::ALL_LAYERS);
    if (!m_material)
        return;
    // Walks the texture parameters in order: the first three become the layers and the fourth the
    // mask. With ids 3, 4, 5 and 6 the layers get 3 to 5 and the mask 6.
    if (s_materialTexId[0] == 0xFFFF) {
        uint16_t id = TextureParam(m_material.get(), 0);
        for (int i = 0; i < 3; ++i) {
            s_materialTexId[i] = id;
            id = TextureParam(m_material.get(), Next(id));
        }
        s_materialMaskId[0] = id;
        m_seaLightColorID = m_material->getMaterialRenderer()->getParameterID(eng::video::ESPT_CONSTANT);
    }
    // Copied at creation, so a changed m_seaLightColor reaches the materials created after the
    // change.
    if (m_seaLightColorID != 0xFFFF)
        m_material->setParameter(m_seaLightColorID, 0, eng::core::vector4d<float>(m_seaLightColor.r, m_seaLightColor.g,
                                                                               m_seaLightColor.b, m_seaLightColor.a));
    // One texture instead of four per pixel where the mask makes the other three terms nothing.
    m_groundMaterial = TerrainMaterials::Create(driver, TerrainMaterials::BASE);
    if (m_groundMaterial && s_groundTexId == 0xFFFF)
        s_groundTexId = TextureParam(m_groundMaterial.get(), 0);
}

CMaterial* STerrainChunk::LayersMaterial() const
{
    // Falls back to the full material when the ground one or its id is missing. The returned
    // pointer is borrowed, and null if m_material was not created.
    const bool ground = m_groundMaterial && s_groundTexId != 0xFFFF && m_tile && m_tile->m_maskEmpty;
    return ground ? m_groundMaterial.get() : m_material.get();
}

void STerrainChunk::SetTexture(int layer, const TexturePtr& texture)
{
    if (layer < 0 || layer > 2)
        return;
    // Kept even without a material, because the batching groups chunks by m_textures.
    m_textures[layer] = texture;
    CMaterial* m = TerrainTiled::s_isGles1 ? m_gles1Materials[layer].get() : m_material.get();
    SetTextureParam(m, s_materialTexId[layer], texture);
    // The ground-only material shows the same layer 0, so both must change together.
    if (layer == 0)
        SetTextureParam(m_groundMaterial.get(), s_groundTexId, texture);
}

void STerrainChunk::SetMask(int layer, const TexturePtr& texture)
{
    // Mask 0 belongs to layer 1's material and mask 1 to layer 2's. The single material takes one
    // mask texture, so a call for layer 1 does nothing there.
    if (TerrainTiled::s_isGles1) {
        if (layer == 0 || layer == 1)
            SetTextureParam(m_gles1Materials[layer + 1].get(), s_materialMaskId[layer], texture);
    } else if (layer == 0) {
        SetTextureParam(m_material.get(), s_materialMaskId[0], texture);
    }
}

void STerrainChunk::CopyIndices()
{
    // Cleared first, so a chunk without a buffer or trees draws nothing instead of its old
    // triangles.
    m_indexCount = 0;
    if (!m_indices || !m_trunk[0] || !m_trunk[1])
        return;
    m_indexCount = m_trunk[0]->CopySubTreeTriangleIndex(m_root[0], m_indices);
    // The second tree's indices follow the first's: after 192 from the first, writing goes on at
    // 192. The buffer needs room for both; at full detail 8 x 8 cells of two triangles take 384.
    m_indexCount += m_trunk[1]->CopySubTreeTriangleIndex(m_root[1], m_indices + m_indexCount);
}
