/*
 * Shows an animated mesh inside a one-pixel bevelled frame. draw() paints the frame, then
 * drawMesh() narrows the render target's viewport to the clipped interior, draws the buffers of
 * the current animation frame and puts the viewport back before the child elements are drawn. The
 * animation frame follows from the engine time alone, so no playback position is stored.
 */
#include "eng/gui/CGUIMeshViewer.h"

#include "eng/core/matrix4.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/os/Timer.h"
#include "eng/scene/IMesh.h"
#include "eng/video/CMaterial.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>

namespace eng {
namespace gui {

CGUIMeshViewer::CGUIMeshViewer(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                               const core::rect<s32>& rectangle)
    : IGUIMeshViewer(environment, parent, id, rectangle)
{
}

CGUIMeshViewer::~CGUIMeshViewer()
{
    Mesh.reset();
    Material.reset();
}

void CGUIMeshViewer::setMesh(const boost::intrusive_ptr<scene::IAnimatedMesh>& mesh) { Mesh = mesh; }
boost::intrusive_ptr<scene::IAnimatedMesh> CGUIMeshViewer::getMesh() const { return Mesh; }
void CGUIMeshViewer::setMaterial(const boost::intrusive_ptr<video::CMaterial>& material) { Material = material; }
boost::intrusive_ptr<video::CMaterial> CGUIMeshViewer::getMaterial() const { return Material; }

// Integer division gives each frame its 20 ms: with 30 frames, time 1990 gives 99, and 99 % 30
// shows frame 9. Zero frames must be caught first, as the modulo would divide by zero.
u32 CGUIMeshViewer::frameAt(u32 now, u32 frameCount) { return frameCount ? (now / 20) % frameCount : 0; }

core::rect<s32> CGUIMeshViewer::viewport() const
{
    // The inset of one pixel keeps the mesh off the border that draw() paints.
    core::rect<s32> v(AbsoluteRect.UpperLeftCorner.X + 1, AbsoluteRect.UpperLeftCorner.Y + 1,
                      AbsoluteRect.LowerRightCorner.X - 1, AbsoluteRect.LowerRightCorner.Y - 1);
    const core::rect<s32>& c = AbsoluteClippingRect;
    v.UpperLeftCorner.X = std::clamp(v.UpperLeftCorner.X, c.UpperLeftCorner.X, c.LowerRightCorner.X);
    v.LowerRightCorner.X = std::clamp(v.LowerRightCorner.X, c.UpperLeftCorner.X, c.LowerRightCorner.X);
    v.UpperLeftCorner.Y = std::clamp(v.UpperLeftCorner.Y, c.UpperLeftCorner.Y, c.LowerRightCorner.Y);
    v.LowerRightCorner.Y = std::clamp(v.LowerRightCorner.Y, c.UpperLeftCorner.Y, c.LowerRightCorner.Y);
    // An element under two pixels wide or high is turned inside out by the inset: X from 10 to 11
    // becomes 11 to 10. Pulling the upper left corner back makes it empty instead of negative.
    v.UpperLeftCorner.Y = std::min(v.UpperLeftCorner.Y, v.LowerRightCorner.Y);
    v.UpperLeftCorner.X = std::min(v.UpperLeftCorner.X, v.LowerRightCorner.X);
    return v;
}

void CGUIMeshViewer::drawMesh(video::IVideoDriver* driver)
{
    video::IRenderTarget* target = driver->getCurrentRenderTarget();
    if (!target)
        return;
    // A copy, so the old viewport survives the change on the next line.
    const core::rect<s32> saved = target->getViewport();
    target->setViewport(viewport());
    driver->setTransform(video::ETS_WORLD, core::CMatrix4<f32>());
    const u8 technique = Material ? Material->getTechnique() : 255;
    driver->setMaterial(Material, technique, nullptr);
    // A mesh without frames draws nothing.
    const u32 frames = Mesh->getFrameCount();
    const boost::intrusive_ptr<scene::IMesh> mesh =
        frames ? Mesh->getMesh((s32)frameAt(os::Timer::getTime(), frames), 255, -1, -1) : nullptr;
    if (mesh)
        for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
            driver->drawMeshBuffer(mesh->getMeshBuffer(i));
    target->setViewport(saved);
}

void CGUIMeshViewer::draw()
{
    if (!IsVisible)
        return;
    IGUISkin* skin = Environment->getSkin();
    video::IVideoDriver* driver = Environment->getVideoDriver();
    if (skin) {
        const core::rect<s32>& a = AbsoluteRect;
        const s32 l = a.UpperLeftCorner.X, t = a.UpperLeftCorner.Y, r = a.LowerRightCorner.X, b = a.LowerRightCorner.Y;
        const video::SColor shadow = skin->getColor(EGDC_3D_SHADOW);
        const video::SColor light = skin->getColor(EGDC_3D_HIGH_LIGHT);
        // The light edges come after the shadow ones and so own the two shared corners, top right
        // and bottom left.
        skin->draw2DRectangle(this, shadow, core::rect<s32>(l, t, r, t + 1), &AbsoluteClippingRect);
        skin->draw2DRectangle(this, shadow, core::rect<s32>(l, t, l + 1, b), &AbsoluteClippingRect);
        skin->draw2DRectangle(this, light, core::rect<s32>(r - 1, t, r, b), &AbsoluteClippingRect);
        skin->draw2DRectangle(this, light, core::rect<s32>(l, b - 1, r, b), &AbsoluteClippingRect);
    }
    // drawMesh() uses both pointers unchecked, so this test is its precondition.
    if (Mesh && driver)
        drawMesh(driver);
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
