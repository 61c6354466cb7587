#include "Game/engine/AtlasTexture.h"

#include "Game/engine/TTFMgr.h"
#include "base/thread/Logger.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/CVertexStreams.h"
#include "eng/video/IBuffer.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include <cstdlib>
#include <memory>

namespace {

// Clears the atlas' level to zeros: on the device when it can draw into the texture, else from a block
// of zeros in the driver's copy when the driver takes it, else in a client copy.
void ClearAtlas(eng::video::IVideoDriver& driver, const boost::intrusive_ptr<eng::video::ITexture>& texture, int side,
                eng::video::E_PIXEL_FORMAT format)
{
    // The device's clear allocates the level from no data and fills it in place: no mebibytes are
    // converted and copied on the way to the first frame.
    if (driver.clearTexture(texture))
        return;
    // The driver's copy is made from calloc's untouched zero pages and the client keeps none: the
    // atlas is written by rectangles (ITexture::writeRect), so nothing here writes or holds its
    // mebibytes.
    const size_t bytes = size_t(side) * size_t(side) * (format == eng::video::EPF_A8 ? 1 : 4);
    std::unique_ptr<void, decltype(&std::free)> zeros(std::calloc(bytes, 1), &std::free);
    if (zeros) {
        texture->setData(zeros.get(), false, false);
        texture->bind(true);
    }
    if (!zeros || texture->getClientData()) {
        // No driver copy was made (no device, or it refused): a cleared client copy instead.
        texture->setData(nullptr, true, false);
        if (texture->lock())
            texture->unlock();
    }
}

} // namespace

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
    ClearAtlas(*driver, texture, side, format);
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

namespace {

void ConfigureStream(eng::video::CVertexStreams& streams, eng::video::E_VERTEX_ATTRIBUTE attribute,
                     const boost::intrusive_ptr<eng::video::IBuffer>& buffer, eng::u32 offset,
                     eng::video::E_VERTEX_ATTRIBUTE_VALUE_TYPE type, eng::u16 count)
{
    eng::video::SVertexStream* s = streams.getStream(attribute);
    if (!s)
        return;
    s->Buffer = buffer;
    s->Offset = offset;
    s->Type = eng::u16(type);
    s->Count = count;
    s->Stride = sizeof(TTFVertex);
}

} // namespace

boost::intrusive_ptr<eng::video::CVertexStreams> MakeTextStreams(eng::video::IVideoDriver* driver,
                                                                 std::vector<TTFVertex>& vertices)
{
    if (!driver)
        return nullptr;
    boost::intrusive_ptr<eng::video::IBuffer> buffer =
        driver->createBuffer(eng::video::EBT_VERTEX, eng::video::EBU_MEMORY,
                             eng::u32(vertices.size() * sizeof(TTFVertex)), vertices.data(), false);
    boost::intrusive_ptr<eng::video::CVertexStreams> streams =
        eng::video::CVertexStreams::allocate(1, 1u << eng::video::EVA_COLOR0);
    if (!buffer || !streams)
        return nullptr;
    ConfigureStream(*streams, eng::video::EVA_POSITION, buffer, 0, eng::video::EVAVT_FLOAT, 3);
    ConfigureStream(*streams, eng::video::EVA_TEXCOORD0, buffer, 12, eng::video::EVAVT_FLOAT, 2);
    ConfigureStream(*streams, eng::video::EVA_COLOR0, buffer, 20, eng::video::EVAVT_UBYTE, 4);
    streams->updateHomogeneityInternal(false);
    streams->setVertexCount(eng::u32(vertices.size()));
    return streams;
}
