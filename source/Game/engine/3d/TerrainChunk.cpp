#include "Game/engine/3d/TerrainChunk.h"

#include "Common/terrain/BinTree.h"
#include "eng/video/ITexture.h"

STerrainChunk::STerrainChunk() = default;

STerrainChunk::~STerrainChunk() = default;

void STerrainChunk::SetTexture(int layer, const boost::intrusive_ptr<eng::video::ITexture>& texture)
{
    if (layer >= 0 && layer < 3)
        m_textures[layer] = texture;
}

void STerrainChunk::CopyIndices()
{
    m_indexCount = 0;
    if (!m_indices || !m_trunk[0] || !m_trunk[1])
        return;
    m_indexCount = m_trunk[0]->CopySubTreeTriangleIndex(m_root[0], m_indices);
    m_indexCount += m_trunk[1]->CopySubTreeTriangleIndex(m_root[1], m_indices + m_indexCount);
}
