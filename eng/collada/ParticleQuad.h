#pragma once
// Geometry particle systems draw with: the one-quad template of billboards, and index
// buffers holding a template's indices once per particle copy.
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/IBuffer.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {
class IVideoDriver;
}
namespace collada {

// Four vertices (position, texture corners (0, 0), (0, 1), (1, 1), (1, 0), normal, white)
// and the indices 0, 1, 2, 0, 2, 3; null when the driver makes no buffers.
boost::intrusive_ptr<scene::CMeshBuffer> makeParticleQuad(video::IVideoDriver* driver);

// Fills out with copies of the template's 16-bit indices, copy i shifted by i times its
// vertex count, in a new block the buffer owns. False when the template has no usable
// indices or the copies would not fit 16 bits.
bool fillCopyIndices(video::IBuffer& out, const scene::CMeshBuffer& mesh, u32 copies);

// A new index buffer of the template's indices once per particle: as many copies as the cap
// asks and 16-bit indices reach. Null when there is nothing to copy or no buffer.
boost::intrusive_ptr<video::IBuffer> makeCopyIndices(video::IVideoDriver* driver, const scene::CMeshBuffer& mesh,
                                                     u32 cap);

} // namespace collada
} // namespace eng
