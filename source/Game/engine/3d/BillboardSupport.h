#pragma once
// What the text and icon billboards share: their culling and registration, the camera-facing
// world transform, the atlas texture matrix, and their vertex and index streams.
#include "Game/engine/TTFMgr.h"
#include "eng/core/aabbox3d.h"
#include "eng/core/matrix4.h"
#include "eng/core/rect.h"
#include "eng/video/CVertexStreams.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace eng {
namespace scene {
class ISceneNode;
}
namespace video {
class CMaterial;
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace eng

namespace billboard {

// The type code both billboards report: the bytes "bill" read as a little-endian word.
constexpr eng::u32 kType = 'b' | 'i' << 8 | 'l' << 16 | 'l' << 24;

// The root node of the game's scene manager; null before the game has one.
eng::scene::ISceneNode* GameRoot();

// Hangs a new billboard under the game's root (when there is one) and hands it back.
eng::scene::ISceneNode* Attach(eng::scene::ISceneNode* billboard);
// Takes a billboard off its parent and lets it go.
void Detach(eng::scene::ISceneNode* billboard);

// Moves the local box to the node's absolute position; registers the node in render pass 8 unless
// the active camera's frustum leaves it out. False when nothing was registered.
bool Register(eng::scene::ISceneNode* node, const eng::core::aabbox3d<float>& local, eng::core::aabbox3d<float>& world,
              const boost::intrusive_ptr<eng::video::CMaterial>& material);

// The camera's rotation with the node's position as translation; rows scaled by `scale`.
eng::core::CMatrix4<float> FacingTransform(const eng::scene::ISceneNode* node, const eng::core::vector3d<float>& scale);
// Distance from the active camera to the node (0 without a camera).
float CameraDistance(const eng::scene::ISceneNode* node);

// Puts the icon's texture and a texture matrix onto its atlas rectangle into the material; false when
// its renderer lacks either parameter.
bool SetIconTexture(const boost::intrusive_ptr<eng::video::CMaterial>& material,
                    const boost::intrusive_ptr<eng::video::ITexture>& texture, const eng::core::rect<int>& source);

// A 16-bit indexed triangle list over `indices`, for `vertexCount` vertices.
eng::video::CPrimitiveStream MakeTriangles(eng::video::IVideoDriver* driver, std::vector<eng::u16>& indices,
                                           eng::u32 vertexCount);

} // namespace billboard
