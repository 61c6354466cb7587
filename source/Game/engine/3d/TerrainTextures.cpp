/*
 * Makes, assigns and releases the textures of one terrain tile through the video driver that its
 * m_terrain supplies. Raw mask bytes go through MakeTexture, and the result is kept in the tile
 * and handed on to its chunks or its shadow material. A tile without a driver ends up with null
 * textures, and the calls carry on with those. Mask and shadow textures belong to one tile and go
 * back to the texture manager through DropTileTextures, while layer textures are fetched by name.
 */
#include "Game/engine/3d/TerrainTextures.h"

#include "Game/engine/3d/TerrainFiles.h"
#include "Game/engine/3d/TerrainMaterials.h"
#include "Game/engine/3d/TerrainTile.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "eng/video/CImage.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace terrain;

namespace {
using eng::video::ITexture;
typedef boost::intrusive_ptr<ITexture> TexturePtr;

// Cleared while mask textures are made.
const eng::u32 kMaskOption = 1u << 16;

// Null for a tile without a terrain or a driver. MakeTexture tests this first, which is why it can
// then use m_terrain unchecked.
eng::video::CTextureManager* TexturesOf(const STerrainTile& tile)
{
    eng::video::IVideoDriver* driver = tile.m_terrain ? tile.m_terrain->GetDriver() : nullptr;
    return driver ? driver->getTextureManager() : nullptr;
}

// A clamped texture of raw texels, made with the driver's mask option off.
TexturePtr MakeTexture(STerrainTile& tile, const char* name, eng::video::E_PIXEL_FORMAT format, int side,
                       const uint8_t* texels)
{
    eng::video::CTextureManager* textures = TexturesOf(tile);
    if (!textures)
        return nullptr;
    eng::video::IVideoDriver* driver = tile.m_terrain->GetDriver();
    // The old setting is read first and put back whether or not the texture could be made, so
    // textures made elsewhere keep the option they expect.
    const bool option = driver->getOption(kMaskOption);
    driver->setOption(kMaskOption, false);
    // The image copies the texels.
    boost::intrusive_ptr<eng::video::CImage> image = textures->createImageFromData(
        format, eng::core::dimension2d<int>(side, side), const_cast<uint8_t*>(texels), false, false);
    TexturePtr texture = image ? textures->addTexture(name, image, false) : nullptr;
    driver->setOption(kMaskOption, option);
    if (texture) {
        texture->setWrapU(eng::video::ETWM_CLAMP_TO_EDGE);
        texture->setWrapV(eng::video::ETWM_CLAMP_TO_EDGE);
    }
    return texture;
}

// Hands the texture back to the manager and clears the tile's reference; without a manager only
// the reference goes. Null is accepted, so this can run before the first upload.
void Remove(STerrainTile& tile, TexturePtr& texture)
{
    if (!texture)
        return;
    if (eng::video::CTextureManager* textures = TexturesOf(tile))
        textures->releaseTexture(texture);
    texture = nullptr;
}
} // namespace

namespace TerrainTextures {

void CreateShadowMaterial(STerrainTile& tile)
{
    if (!TerrainTiled::s_isGles1 || tile.m_shadowMaterial || !tile.m_terrain)
        return;
    tile.m_shadowMaterial = TerrainMaterials::Create(tile.m_terrain->GetDriver(), TerrainMaterials::SHADOW);
    // The id is looked up once and shared by all tiles. The shadow uses the material's second
    // texture parameter, so the search resumes one past the first. 0xFFFF means not found, and the
    // next tile then tries again.
    if (tile.m_shadowMaterial && STerrainTile::s_shadowTexId == 0xFFFF) {
        const auto& r = tile.m_shadowMaterial->getMaterialRenderer();
        const eng::u16 first = r->getParameterID(eng::video::ESPT_TEXTURE);
        if (first != 0xFFFF)
            STerrainTile::s_shadowTexId = r->getParameterID(eng::video::ESPT_TEXTURE, (eng::u16)(first + 1));
    }
}

void PrepareStreams(STerrainTile& tile)
{
    // A lent slot's buffer is uploaded again for its new tile.
    if (!tile.m_streams)
        return;
    for (eng::video::SVertexStream& s : *tile.m_streams)
        if (s.Buffer)
            s.Buffer->setFlags(s.Buffer->getFlags() | eng::video::IBuffer::EF_DIRTY);
}

void AssignChunkTextures(STerrainTile& tile, int i, const STrnFile* file)
{
    STerrainChunk& c = tile.m_chunks[i];
    eng::video::CTextureManager* textures = TexturesOf(tile);
    for (int layer = 0; layer < 3; ++layer) {
        TexturePtr texture;
        if (!file) {
            if (layer == 0 && textures)
                texture = textures->getTexture("texture/tiles/default.tga");
        } else {
            // A negative index leaves the layer with a null texture. The reuse below reads chunk i
            // - 1, so chunks have to be assigned in ascending order, as BuildFrom does.
            const int index = file->chunks[i].texture[layer];
            // Runs of one texture reuse the previous chunk's.
            if (i > 0 && index >= 0 && index == file->chunks[i - 1].texture[layer])
                texture = tile.m_chunks[i - 1].m_textures[layer];
            else if (index >= 0 && textures)
                texture = textures->getTexture(tile.GetTextureName(index));
        }
        c.SetTexture(layer, texture);
    }
}

void ApplyGles1Mask(STerrainTile& tile, int layer, const uint8_t* bytes, int side, const char* name)
{
    // All chunks of the tile share this one texture. If making the new one fails they are given
    // null, so none keeps the mask released here.
    Remove(tile, tile.m_gles1Masks[layer]);
    tile.m_gles1Masks[layer] = MakeTexture(tile, name, eng::video::EPF_A8, side, bytes);
    for (int i = 0; i < kChunks; ++i)
        tile.m_chunks[i].SetMask(layer, tile.m_gles1Masks[layer]);
}

void ApplyGles1Shadow(STerrainTile& tile, const uint8_t* bytes, int side)
{
    char name[32];
    std::snprintf(name, sizeof(name), "shadow_%04d_%04d", tile.m_x, tile.m_y);
    Remove(tile, tile.m_maskTexture);
    tile.m_maskEmpty = false;
    tile.m_maskTexture = MakeTexture(tile, name, eng::video::EPF_A8, side, bytes);
    // The shadow reaches the material only if CreateShadowMaterial ran earlier; the tile keeps the
    // texture either way.
    if (tile.m_shadowMaterial && STerrainTile::s_shadowTexId != 0xFFFF)
        tile.m_shadowMaterial->setParameter(STerrainTile::s_shadowTexId, 0, tile.m_maskTexture);
}

void UploadCombinedMask(STerrainTile& tile, const char* name)
{
    // An empty buffer leaves the current mask texture in place.
    if (tile.m_maskAllInOne.empty())
        return;
    Remove(tile, tile.m_maskTexture);
    tile.m_maskTexture =
        MakeTexture(tile, name, eng::video::EPF_R8G8B8A8, tile.m_maskSide, tile.m_maskAllInOne.data());
    // No layer blends in, nothing is shaded and the sea light is off: the layers' pass would give
    // exactly the ground layer times the vertex colour (its alpha aside, which the client's 16-bit
    // colour buffers do not keep).
    const std::vector<uint8_t>& mask = tile.m_maskAllInOne;
    // A single nonzero byte, the sea light in alpha included, makes the mask count as not empty,
    // and so does a failed upload.
    tile.m_maskEmpty = tile.m_maskTexture && std::all_of(mask.begin(), mask.end(), [](uint8_t b) { return b == 0; });
    for (int i = 0; tile.m_chunks && i < kChunks; ++i)
        tile.m_chunks[i].SetMask(0, tile.m_maskTexture);
}

bool HasTexture(const STerrainTile& tile, const char* name)
{
    eng::video::CTextureManager* textures = TexturesOf(tile);
    return textures && textures->findTexture(name);
}

void DropTileTextures(STerrainTile& tile)
{
    Remove(tile, tile.m_maskTexture);
    tile.m_maskEmpty = false;
    Remove(tile, tile.m_gles1Masks[0]);
    Remove(tile, tile.m_gles1Masks[1]);
}

} // namespace TerrainTextures
