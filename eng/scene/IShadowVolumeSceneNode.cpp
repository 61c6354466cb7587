#include "eng/scene/IShadowVolumeSceneNode.h"

#include "eng/video/CMaterial.h"

namespace eng {
namespace scene {

boost::intrusive_ptr<video::CMaterial> IShadowVolumeSceneNode::Material;
u8 IShadowVolumeSceneNode::TechniqueDraw = 0;

} // namespace scene
} // namespace eng
