#include "Game/engine/AtlasTexture.h"

#include "base/thread/Logger.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>

boost::intrusive_ptr<eng::video::ITexture> CreateAtlasTexture(eng::video::IVideoDriver* driver, const char* name,
                                                              int side, eng::video::E_PIXEL_FORMAT format)
{
    eng::video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
    if (!textures) {
        LOG_E("atlas %s: no video driver", name);
        return nullptr;
    }
    const bool option = driver->getOption(16);
    const eng::u32 flags = textures->getFlags();
    driver->setOption(16, false);
    textures->setFlags(flags | 1u);
    boost::intrusive_ptr<eng::video::ITexture> texture =
        textures->addTexture(eng::core::dimension2d<int>(side, side), name, format, false);
    textures->setFlags(flags);
    driver->setOption(16, option);
    if (!texture) {
        LOG_E("atlas %s: the texture could not be made", name);
        return nullptr;
    }
    if (void* pixels = texture->lock()) {
        const size_t bytes = format == eng::video::EPF_A8 ? 1 : 4;
        std::memset(pixels, 0, size_t(side) * size_t(side) * bytes);
        texture->unlock();
    }
    return texture;
}

bool SetMaterialTexture(const boost::intrusive_ptr<eng::video::CMaterial>& material,
                        const boost::intrusive_ptr<eng::video::ITexture>& texture)
{
    if (!material || !material->getMaterialRenderer())
        return false;
    const eng::u16 id = material->getMaterialRenderer()->getParameterID(eng::video::ESPT_TEXTURE, 0);
    if (id == 0xFFFF)
        return false;
    material->setParameter(id, 0, texture);
    return true;
}
