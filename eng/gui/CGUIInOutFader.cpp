/*
 * Fills the element's rectangle with a colour that moves from FullColor to TransColor as time
 * passes. fadeIn() and fadeOut() go through startFade(), which sets the time span and lets
 * setColor() pick the direction; draw() then asks colorAt() for the current blend. Progress is
 * worked out from the clock at each draw, so no step counter is kept.
 */
#include "eng/gui/CGUIInOutFader.h"

#include "eng/gui/GUIDraw.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/io/IAttributes.h"
#include "eng/os/Timer.h"

#include <algorithm>

namespace eng {
namespace gui {

CGUIInOutFader::CGUIInOutFader(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                               const core::rect<s32>& rectangle)
    : IGUIInOutFader(environment, parent, id, rectangle), StartTime(0), EndTime(0), Action(EFA_NOTHING),
      Color{video::SColor(0xFF000000u), video::SColor(0x00000000u)}
{
}

CGUIInOutFader::~CGUIInOutFader() = default;

void CGUIInOutFader::setColor(video::SColor color)
{
    // The single colour's own alpha is dropped: 0x80112233 gives the opaque source 0xFF112233 and
    // the fully transparent dest 0x00112233.
    setColor(video::SColor(color.color | 0xFF000000u), video::SColor(color.color & 0x00FFFFFFu));
}

void CGUIInOutFader::setColor(video::SColor source, video::SColor dest)
{
    Color[0] = source;
    Color[1] = dest;
    // The pair is always stored, but the blend ends are set only while a fade has a direction. A
    // fade in runs from source to dest, a fade out from dest to source.
    if (Action == EFA_FADE_IN) {
        FullColor = source;
        TransColor = dest;
    } else if (Action == EFA_FADE_OUT) {
        FullColor = dest;
        TransColor = source;
    }
}

void CGUIInOutFader::startFade(EFaderAction action, u32 time)
{
    StartTime = os::Timer::getTime();
    EndTime = StartTime + time;
    // Action must be set before setColor(), which chooses the blend ends by it.
    Action = action;
    setColor(Color[0], Color[1]);
}

bool CGUIInOutFader::isReady() const { return os::Timer::getTime() > EndTime; }

video::SColor CGUIInOutFader::colorAt(u32 now) const
{
    f32 d = 0.f;
    // Past the end the unsigned difference would wrap to a huge number, so d stays 0 and the
    // result is TransColor.
    if (now <= EndTime)
        d = (f32)(EndTime - now) / (f32)(EndTime - StartTime);
    if (d < 0.f) // a NaN (0/0) passes unchanged and counts as not below 1
        d = 0.f;
    // d is the share of time left and inv the share gone. With a 1000 tick fade, 250 ticks in, d
    // is 0.75 and inv 0.25, so an alpha going from 255 to 0 is 191.25, cut to 191.
    const f32 inv = d < 1.f ? 1.f - d : 0.f;
    u32 packed = 0;
    for (u32 shift = 0; shift < 32; shift += 8) {
        const f32 full = (f32)((FullColor.color >> shift) & 0xFF);
        const f32 trans = (f32)((TransColor.color >> shift) & 0xFF);
        const u32 v = std::min(255u, (u32)std::max(0.f, full + inv * (trans - full)));
        packed |= v << shift;
    }
    return video::SColor(packed);
}

void CGUIInOutFader::draw()
{
    if (!IsVisible || Action == EFA_NOTHING)
        return;
    const u32 now = os::Timer::getTime();
    // A finished fade in switches itself off and draws nothing more. A finished fade out keeps
    // filling with TransColor, so the cover stays until another fade starts.
    if (now > EndTime && Action == EFA_FADE_IN) {
        Action = EFA_NOTHING;
        return;
    }
    if (video::IVideoDriver* driver = Environment->getVideoDriver())
        IGUIPainter::get().fill(driver, colorAt(now), AbsoluteRect, &AbsoluteClippingRect);
    IGUIElement::draw();
}

void CGUIInOutFader::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addColor("FullColor", FullColor);
    out->addColor("TransColor", TransColor);
}

void CGUIInOutFader::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    FullColor = in->getColor("FullColor");
    TransColor = in->getColor("TransColor");
}

} // namespace gui
} // namespace eng
