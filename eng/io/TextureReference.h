#pragma once
// Texture references as text, for texture-valued attributes: the name the
// driver's texture manager holds for the texture's id, ';', the texture's own
// name ("<null>" for the first part when the manager has no name for the id).
#include "eng/core/engString.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {
class ITexture;
class IVideoDriver;
} // namespace video

namespace io {

// Empty when the texture or the driver is null.
core::stringc toString(const boost::intrusive_ptr<video::ITexture>& texture, video::IVideoDriver* driver);

// Null for a null driver, an empty text, or a texture the manager neither holds
// nor can load. The part before the first ';' is the file name, the rest the
// key; a text without ';' is both.
boost::intrusive_ptr<video::ITexture> fromString(const core::stringc& text, video::IVideoDriver* driver);

} // namespace io
} // namespace eng
