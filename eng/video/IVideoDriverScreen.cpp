// The render-target stack and the mapping of the logical screen onto the device framebuffer.
#include "eng/os/Printer.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>

namespace eng {
namespace video {

namespace {

// Needs lo no greater than hi, which is why callers wrap upper limits in std::max with 0.
int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace

// The target joins the stack before it is bound, so code run by bind already finds it on top. The
// flag is raised for just that time, which lets such code tell a push from other binds.
void IVideoDriver::pushRenderTarget(const boost::intrusive_ptr<IRenderTarget>& target)
{
    if (!target) {
        os::Printer::log("pushRenderTarget: null target ignored", ELL_ERROR);
        return;
    }
    InternalFlags |= EIF_PUSHING_RENDER_TARGET;
    RenderTargets.push_back(target);
    target->bind();
    InternalFlags &= ~EIF_PUSHING_RENDER_TARGET;
}

// Unbinds the top target, binds the one below and returns the removed one. The last target is
// never removed: it is returned still bound and still on the stack. An empty stack gives null.
boost::intrusive_ptr<IRenderTarget> IVideoDriver::popRenderTarget()
{
    if (RenderTargets.empty())
        return nullptr;
    if (RenderTargets.size() == 1)
        return RenderTargets.front();
    // Holds a reference, so the target outlives pop_back and can be handed to the caller.
    boost::intrusive_ptr<IRenderTarget> top = RenderTargets.back();
    top->unbind();
    RenderTargets.pop_back();
    RenderTargets.back()->bind();
    return top;
}

// Makes r the part of the framebuffer used as the screen and returns the size it had before.
// Without a screen target it returns 0 by 0.
core::dimension2d<int> IVideoDriver::setFramebufferScreenInternal(const core::rect<int>& r)
{
    IRenderTarget* screen = getScreenRenderTarget();
    if (!screen)
        return core::dimension2d<int>(0, 0);
    const core::dimension2d<int> previous = screen->Size;
    const core::dimension2d<int> extent = screen->getExtent();
    // A rectangle past an edge is cut there; nothing ends up with a negative size.
    const int x1 = clampInt(r.LowerRightCorner.X, 0, std::max(extent.Width, 0));
    // The right edge is clamped first and then limits the left one. With an extent of 100, a
    // rectangle from 120 to 150 gives 100 and 100, so the width is 0.
    const int x0 = clampInt(r.UpperLeftCorner.X, 0, x1);
    const int y1 = clampInt(r.LowerRightCorner.Y, 0, std::max(extent.Height, 0));
    const int y0 = clampInt(r.UpperLeftCorner.Y, 0, y1);
    screen->Origin = core::position2d<int>(x0, y0);
    const core::dimension2d<int> size(x1 - x0, y1 - y0);
    // The margin is the unused total of both sides: an extent of 800 with a screen from 100 to 700
    // has origin 100 and margin 200.
    screen->Margin = core::dimension2d<int>(extent.Width - size.Width, extent.Height - size.Height);
    screen->setSize(size);
    return previous;
}

// Turns the logical screen while keeping the same area of the device. The viewport and the screen
// rectangle are taken to device coordinates under the old orientation and brought back under the
// new one.
void IVideoDriver::setOrientation(E_ORIENTATION orientation)
{
    // The unsigned cast makes a negative value large, so it is refused too.
    if ((u32)orientation > EOO_270) {
        os::Printer::logf(ELL_ERROR, "setOrientation: unknown orientation %u", (unsigned)orientation);
        return;
    }
    if (orientation == Orientation)
        return;
    IRenderTarget* screen = getScreenRenderTarget();
    if (!screen) {
        Orientation = orientation;
        return;
    }
    core::rect<int> viewport = screen->Viewport;
    screen2Device(viewport);
    core::rect<int> s(screen->Origin.X, screen->Origin.Y, screen->Origin.X + screen->Size.Width,
                      screen->Origin.Y + screen->Size.Height);
    const core::dimension2d<int> extent = screen->getExtent();
    // The screen is widened to the full extent first, because s already includes the origin and is
    // measured on the whole framebuffer.
    setFramebufferScreenInternal(core::rect<int>(0, 0, extent.Width, extent.Height));
    screen2Device(s);
    // Quarter turns differ in the lowest bit. Going from 0 to 1 swaps width and height; going from
    // 1 to 3 is a half turn and doesn't.
    if (((u32)orientation ^ (u32)Orientation) & 1u)
        screen->setSize(core::dimension2d<int>(screen->Size.Height, screen->Size.Width));
    // Has to change between the two conversions: those above need the old value, those below the
    // new one.
    Orientation = orientation;
    device2Screen(s);
    setFramebufferScreenInternal(s);
    // The viewport is converted after the screen rectangle is back in place, as it was when the
    // viewport was first converted.
    device2Screen(viewport);
    screen->setViewport(viewport);
}

// Turns the x and y outputs of a projection to suit the orientation. It leaves the matrix alone
// while a pushed target is on top of the first one.
void IVideoDriver::fixUpProjectionMatrixOrientation(core::CMatrix4<float>& matrix) const
{
    if (RenderTargets.size() > 1 || Orientation == EOO_0)
        return;
    const u32 o = Orientation;
    // The swap comes before the sign changes. Orientation 1 ends as (-y, x), 2 as (-x, -y) and 3
    // as (y, -x).
    if (o == 1 || o == 3)
        for (u32 c = 0; c < 4; ++c)
            std::swap(matrix[4 * c], matrix[4 * c + 1]);
    if (o == 2 || o == 3)
        for (u32 c = 0; c < 4; ++c)
            matrix[4 * c + 1] = -matrix[4 * c + 1];
    if (o == 1 || o == 2)
        for (u32 c = 0; c < 4; ++c)
            matrix[4 * c] = -matrix[4 * c];
    // The elements were changed in place, so an identity mark left from before would no longer
    // hold.
    matrix.setDefinitelyIdentityMatrix(false);
}

void IVideoDriver::onResize(const core::dimension2d<int>& deviceSize)
{
    IRenderTarget* screen = getScreenRenderTarget();
    if (!screen)
        return;
    int X = std::max(deviceSize.Width, 0);
    int Y = std::max(deviceSize.Height, 0);
    // Device sizes come unrotated, so a quarter turn swaps them into screen terms.
    if ((u32)Orientation & 1u)
        std::swap(X, Y);
    const core::dimension2d<int> oldSize = screen->Size;
    core::dimension2d<int> size(X, Y);
    if (screen->Margin.Width != 0 || screen->Margin.Height != 0) {
        // With origin 100 and old width 800, a new width of 600 gives x1 = 600, margin 100 and
        // width 500. A new width of 1000 gives x1 = 900, margin 200 and an unchanged width of 800.
        const int x1 = std::min(X, screen->Origin.X + oldSize.Width);
        screen->Origin.X = clampInt(screen->Origin.X, 0, std::max(x1, 0));
        screen->Margin.Width = (X - x1) + screen->Origin.X;
        const int y1 = std::min(Y, screen->Origin.Y + oldSize.Height);
        screen->Origin.Y = clampInt(screen->Origin.Y, 0, std::max(y1, 0));
        screen->Margin.Height = (Y - y1) + screen->Origin.Y;
        size = core::dimension2d<int>(X - screen->Margin.Width, Y - screen->Margin.Height);
    }
    screen->setSize(size);
    core::rect<int> viewport = screen->Viewport;
    // A viewport that covered the old screen covers the new one too.
    if (viewport.getWidth() != oldSize.Width || viewport.getHeight() != oldSize.Height || size != oldSize)
        viewport = core::rect<int>(0, 0, size.Width, size.Height);
    screen->setViewport(viewport);
}

// Centres an area of the given size on the current target, moved by the optional offset, and sets
// viewport and scissor to it.
void IVideoDriver::mapScreenToSubViewport(const core::dimension2d<int>& size, const core::position2d<int>* offset,
                                          bool clearFirst, bool flag)
{
    IRenderTarget* target = getCurrentRenderTarget();
    if (!target)
        return;
    target->SubViewportFlag = flag ? 1 : 0;
    // The clear runs before the target takes its new size.
    if (clearFirst)
        clearBuffers(3);
    const core::dimension2d<int> extent = target->getExtent();
    target->setSize(size);
    const core::position2d<int> shift = offset ? *offset : core::position2d<int>(0, 0);
    // An extent of 800 and a size of 600 give origin 100 and margin 200; the shift moves the
    // origin but not the margin.
    target->Origin = core::position2d<int>((extent.Width - size.Width) / 2 + shift.X,
                                           (extent.Height - size.Height) / 2 + shift.Y);
    target->Margin = core::dimension2d<int>(extent.Width - size.Width, extent.Height - size.Height);
    const core::rect<int> viewport(0, 0, size.Width, size.Height);
    target->setViewport(viewport);
    setScissor(viewport);
    // Cleared last, after the calls above that change the size and viewport.
    target->SizeChanged = 0;
}

} // namespace video
} // namespace eng
