/*
 * Turns a texture into reference text and back, with the driver's texture manager as the link.
 * Saving looks up the manager's name by texture id and joins it to the texture's own name; loading
 * splits the text and asks the manager for the texture.
 */
#include "eng/io/TextureReference.h"

#include "eng/io/MeshBufferFile.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace io {

core::stringc toString(const boost::intrusive_ptr<video::ITexture>& texture, video::IVideoDriver* driver)
{
    if (!texture || !driver)
        return core::stringc();
    const video::CTextureManager* manager = driver->getTextureManager();
    // An id past the collection or of a freed entry has no name.
    const char* registered = manager ? manager->getTextures().getName(texture->getTextureId()) : nullptr;
    // A driver without a manager still gives a reference, since the null name is written as
    // "<null>".
    return makeTextureReference(registered, texture->getName());
}

boost::intrusive_ptr<video::ITexture> fromString(const core::stringc& text, video::IVideoDriver* driver)
{
    if (!driver || text.empty())
        return boost::intrusive_ptr<video::ITexture>();
    video::CTextureManager* manager = driver->getTextureManager();
    core::stringc fileName, key;
    if (!manager || !splitTextureReference(text.c_str(), fileName, key))
        return boost::intrusive_ptr<video::ITexture>();
    return manager->getTexture(fileName.c_str(), key.c_str());
}

} // namespace io
} // namespace eng
