#pragma once
// The shared textures that text and icons are packed into: made once, cleared, locked per write.
#include "eng/video/PixelFormat.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

struct TTFVertex;

namespace eng {
namespace video {
class CMaterial;
class CVertexStreams;
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace eng

// A side x side texture of that format, all zeros, made with driver option 16 off and the texture
// manager's creation flag bit 0 on (both put back); null (logged) without a driver. Written with
// ITexture::writeRect, it keeps no client copy where the driver holds its texels.
boost::intrusive_ptr<eng::video::ITexture> CreateAtlasTexture(eng::video::IVideoDriver* driver, const char* name,
                                                              int side, eng::video::E_PIXEL_FORMAT format);

// Sets the first texture parameter of the material, when its renderer has one.
bool SetMaterialTexture(const boost::intrusive_ptr<eng::video::CMaterial>& material,
                        const boost::intrusive_ptr<eng::video::ITexture>& texture);

// Streams of position, texture coordinate and colour over the text vertices, in a memory buffer
// that reads the vector in place (it must not grow afterwards); null without a driver.
boost::intrusive_ptr<eng::video::CVertexStreams> MakeTextStreams(eng::video::IVideoDriver* driver,
                                                                 std::vector<TTFVertex>& vertices);
