/*
 * Draws a string where the node's 3D position lands on the screen. onRegisterSceneNode queues the
 * node for the transparent pass, and render projects the position through the collision manager
 * and passes the point to the font. The font reference taken in the constructor is given back in
 * the destructor.
 */
#include "eng/scene/CTextSceneNode.h"

#include "eng/gui/IGUIFont.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ISceneCollisionManager.h"

namespace eng {
namespace scene {

CTextSceneNode::CTextSceneNode(s32 id, gui::IGUIFont* font, ISceneCollisionManager* collisionManager,
                               const core::vector3d<f32>& position, const wchar_t* text, video::SColor color)
    : ITextSceneNode(id, position), Text(text ? text : L""), Color(color), Font(font),
      CollisionManager(collisionManager), Box(-1, -1, -1, 1, 1, 1)
{
    setAutomaticCulling(CULLING_OFF);
    if (Font)
        Font->grab();
}

CTextSceneNode::~CTextSceneNode()
{
    if (Font)
        Font->drop();
}

bool CTextSceneNode::onRegisterSceneNode()
{
    if (SceneManager)
        SceneManager->registerNodeForRendering(this, boost::intrusive_ptr<video::CMaterial>(), nullptr,
                                               RENDER_PASS_TRANSPARENT, nullptr, NODE_RENDERING_LAYER);
    return true;
}

void CTextSceneNode::render(void*)
{
    // Both pointers may be null, in which case the node stays registered but draws nothing.
    if (!Font || !CollisionManager)
        return;
    const core::position2d<s32> p = CollisionManager->getScreenCoordinatesFrom3DPosition(
        getAbsolutePosition(), SceneManager ? SceneManager->getActiveCamera() : nullptr);
    // A one-pixel box, so the centred text sits on the projected point.
    const core::rect<s32> at(p.X, p.Y, p.X + 1, p.Y + 1);
    Font->draw(Text.c_str(), at, Color, true, true, nullptr);
}

} // namespace scene
} // namespace eng
