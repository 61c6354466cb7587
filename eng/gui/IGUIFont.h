/*
 * Defines how widgets measure and paint text, whatever kind of font lies behind it. Callers
 * usually ask getDimension for the size, work out a rectangle and pass it to draw, with an
 * optional clip. Spacing, tracking and border are settings of the font object itself, so a change
 * affects every user who shares it.
 */
#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/core/SColor.h"
#include "eng/core/dimension2d.h"
#include "eng/core/rect.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {
class ITexture;
}
namespace gui {

// The values are fixed by hand and not consecutive, so do not use them as array indexes.
enum EGUI_FONT_TYPE {
    EGFT_BITMAP = 0,
    EGFT_TRUETYPE = 3
};

// Measures and draws text. Wide text holds 32-bit characters; narrow text is UTF-8 where a
// font takes it at all.
class IGUIFont : public IReferenceCounted {
public:
    virtual void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool hcenter = false,
                      bool vcenter = false, const core::rect<s32>* clip = nullptr) = 0;
    virtual void draw(const char* text, const core::rect<s32>& position, video::SColor color, bool hcenter = false,
                      bool vcenter = false, const core::rect<s32>* clip = nullptr) = 0;
    // Paints into the given texture and, unlike draw, takes no clip rectangle.
    virtual void drawInTexture(const wchar_t* text, const boost::intrusive_ptr<video::ITexture>& texture,
                               const core::rect<s32>& position, video::SColor color, bool hcenter = false,
                               bool vcenter = false) = 0;
    virtual void drawInTexture(const char* text, const boost::intrusive_ptr<video::ITexture>& texture,
                               const core::rect<s32>& position, video::SColor color, bool hcenter = false,
                               bool vcenter = false) = 0;
    virtual core::dimension2d<s32> getDimension(const wchar_t* text) const = 0;
    virtual core::dimension2d<s32> getDimension(const char* text) const = 0;
    // The index of the character under pixel x; -1 when the text ends first.
    virtual s32 getCharacterFromPos(const wchar_t* text, s32 x) const = 0;
    // Not pure: a font class that does not override this reports itself as a bitmap font, so a
    // TrueType one must override it.
    virtual EGUI_FONT_TYPE getType() const { return EGFT_BITMAP; }
    virtual void setKerningWidth(s32 kerning) = 0;
    virtual void setKerningHeight(s32 kerning) = 0;
    virtual void setBorder(u32 border, video::SColor color) = 0;
    // Both letters are optional pointers to a character, so the kerning can be asked for with no
    // particular pair in mind.
    virtual s32 getKerningWidth(const wchar_t* thisLetter = nullptr, const wchar_t* previousLetter = nullptr) const = 0;
    virtual s32 getKerningHeight() const = 0;
    virtual void setTracking(s32 tracking) = 0;
    virtual s32 getTracking() const = 0;
};

} // namespace gui
} // namespace eng
