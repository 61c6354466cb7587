#pragma once
// Vertex streams and small textures for the pixel tests of the GL drivers.
#include "eng/video/CVertexStreams.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace testkit {

// One attribute of an interleaved vertex.
struct SInterleavedField {
    eng::video::E_VERTEX_ATTRIBUTE Attribute;
    eng::u32 Offset;
    eng::video::E_VERTEX_ATTRIBUTE_VALUE_TYPE Type;
    eng::u16 Count;
};

// The vertices copied into one vertex buffer of the given usage, described field by field. With
// decode, the positions are quantised: (decode[0], decode[1]) are their scale and offset.
boost::intrusive_ptr<eng::video::CVertexStreams>
makeInterleavedStreams(eng::video::IVideoDriver* driver, const void* vertices, eng::u32 vertexCount, eng::u32 stride,
                       const std::vector<SInterleavedField>& fields, eng::u8 textureSets,
                       eng::video::E_BUFFER_USAGE usage = eng::video::EBU_STATIC,
                       const eng::core::vector3d<eng::f32>* decode = nullptr);

// An RGBA8 texture of width x height texels, nearest filtering; null when the driver refuses it.
boost::intrusive_ptr<eng::video::ITexture> makeRGBATexture(eng::video::IVideoDriver* driver, const char* name,
                                                           eng::u32 width, eng::u32 height, const eng::u8* texels);

} // namespace testkit
