#include "eng/io/TextureReference.h"

#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace io {

core::stringc toString(const boost::intrusive_ptr<video::ITexture>& texture, video::IVideoDriver* driver)
{
    if (!texture || !driver)
        return core::stringc();
    core::stringc out;
    const video::CTextureManager* manager = driver->getTextureManager();
    const char* registered = manager ? manager->getTextures().getName(texture->getTextureId()) : nullptr;
    out = (registered && *registered) ? registered : "<null>";
    out += ';';
    out += texture->getName();
    return out;
}

boost::intrusive_ptr<video::ITexture> fromString(const core::stringc& text, video::IVideoDriver* driver)
{
    if (!driver || text.empty())
        return boost::intrusive_ptr<video::ITexture>();
    video::CTextureManager* manager = driver->getTextureManager();
    if (!manager)
        return boost::intrusive_ptr<video::ITexture>();
    const core::stringc::size_type split = text.find(';');
    if (split == core::stringc::npos)
        return manager->getTexture(text.c_str(), text.c_str());
    const core::stringc fileName = text.substr(0, split);
    const core::stringc key = text.substr(split + 1);
    return manager->getTexture(fileName.c_str(), key.c_str());
}

} // namespace io
} // namespace eng
