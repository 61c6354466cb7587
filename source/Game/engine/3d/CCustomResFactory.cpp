/*
 * Resolves a database image to a texture through the texture manager, using the image's file name
 * and ignoring the resource file, folder and source stream it is offered. One driver option is
 * switched off around the request.
 */
#include "Game/engine/3d/CCustomResFactory.h"

#include "eng/IDevice.h"
#include "eng/collada/CResFileManager.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace collada {

CCustomResFactory s_customResFactory;

namespace {
// The driver option the texture manager reads when it makes a texture.
const u32 kOptionTextureLoading = 16;
} // namespace

boost::intrusive_ptr<video::ITexture> CCustomResFactory::getTexture(CResFile*, const std::string&, io::IReadFile*,
                                                                    video::CTextureManager* textures, SImage* image)
{
    // The length is tested first, so a name of one character is not indexed past its end. A name
    // such as "C:/art/rock.tga" has its colon at index 1 and is refused.
    if (!textures || !image || (image->FileName.size() > 1 && image->FileName[1] == ':'))
        return nullptr;
    IDevice* device = CResFileManager::Inst ? CResFileManager::Inst->getDevice() : nullptr;
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    // The old value is remembered and put back after the request, so other texture loads keep the
    // setting they had. With no driver the texture is still requested, and the option is left
    // alone.
    const bool loading = driver && driver->getOption(kOptionTextureLoading);
    if (driver)
        driver->setOption(kOptionTextureLoading, false);
    boost::intrusive_ptr<video::ITexture> texture = textures->getTexture(image->FileName.c_str(), nullptr);
    if (driver)
        driver->setOption(kOptionTextureLoading, loading);
    return texture;
}

} // namespace collada
} // namespace eng
