#pragma once
// The game's textures for database images: by the image's path alone, loaded
// without the driver's texture-loading option; drive-letter paths get none.
#include "eng/collada/CResFactory.h"

namespace eng {
namespace collada {

class CCustomResFactory : public CResFactory {
public:
    boost::intrusive_ptr<video::ITexture> getTexture(CResFile* file, const std::string& folder, io::IReadFile* source,
                                                     video::CTextureManager* textures, SImage* image) override;
};

extern CCustomResFactory s_customResFactory;

} // namespace collada
} // namespace eng
