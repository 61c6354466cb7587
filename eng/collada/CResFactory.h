#pragma once
// Supplies the textures of a database's images; the game installs its own.
#include "eng/collada/SCollada.h"
#include "eng/video/ITexture.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace eng {
namespace io {
class IReadFile;
}
namespace video {
class CTextureManager;
}
namespace collada {

class CResFile;

class CResFactory {
public:
    virtual ~CResFactory() = default;
    // The texture of an image: the folder's file, the bare file name, then the source file's
    // external buffer of that name; null when none loads.
    virtual boost::intrusive_ptr<video::ITexture> getTexture(CResFile* file, const std::string& folder,
                                                             io::IReadFile* source,
                                                             video::CTextureManager* textures, SImage* image);
};

} // namespace collada
} // namespace eng
