/*
 * Routes the toolkit's 2D drawing to one painter for the whole process. Callers ask
 * IGUIPainter::get for it and draw through the interface; by default the calls end in the static
 * functions of C2DDriver, unless set has put another painter in place.
 */
#include "eng/gui/GUIDraw.h"

#include "eng/video/C2DDriver.h"
#include "eng/video/ITexture.h"

namespace eng {
namespace gui {

namespace {

// The device's 2D driver, which takes its corner colours column by column: upper-left,
// lower-left, upper-right, lower-right.
class C2DDriverPainter : public IGUIPainter {
public:
    void fill(video::IVideoDriver* driver, video::SColor color, const core::rect<s32>& r,
              const core::rect<s32>* clip) override
    {
        video::C2DDriver::draw2DRectangle(driver, color, r, clip);
    }
    void fillGradient(video::IVideoDriver* driver, const core::rect<s32>& r, video::SColor upperLeft,
                      video::SColor upperRight, video::SColor lowerLeft, video::SColor lowerRight,
                      const core::rect<s32>* clip) override
    {
        // The two middle corners change places because the parameters come row by row. Passed on
        // unswapped, a gradient from top to bottom would run from left to right.
        video::C2DDriver::draw2DRectangle(driver, r, upperLeft, lowerLeft, upperRight, lowerRight, clip);
    }
    void image(video::IVideoDriver* driver, const boost::intrusive_ptr<video::ITexture>& texture,
               const core::position2d<s32>& position, const core::rect<s32>& source, const core::rect<s32>* clip,
               video::SColor color, bool useAlpha) override
    {
        video::C2DDriver::draw2DImage(driver, texture, position, source, clip, color, useAlpha);
    }
    void scaledImage(video::IVideoDriver* driver, const boost::intrusive_ptr<video::ITexture>& texture,
                     const core::rect<s32>& destination, const core::rect<s32>& source, const core::rect<s32>* clip,
                     video::SColor color, bool useAlpha) override
    {
        // The driver call takes a colour for each corner; four equal ones give an even tint.
        const video::SColor colors[4] = {color, color, color, color};
        video::C2DDriver::draw2DImage(driver, texture, destination, source, clip, colors, useAlpha);
    }
};

C2DDriverPainter DriverPainter;
// Not owned: a painter set here has to stay alive until another one, or null, replaces it.
IGUIPainter* Replacement = nullptr;

} // namespace

// The choice is made at each call, so a reference kept from earlier still leads to the former
// painter after set.
IGUIPainter& IGUIPainter::get() { return Replacement ? *Replacement : DriverPainter; }

void IGUIPainter::set(IGUIPainter* painter) { Replacement = painter; }

} // namespace gui
} // namespace eng
