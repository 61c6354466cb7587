/*
 * Gives text a size that a test can work out by hand, since a width is a sum of two fixed
 * advances. The narrow-string overloads widen their text and forward to the wide ones, so both
 * kinds measure and record alike. Plain draws are appended to Draws, while draws into a texture
 * leave no trace.
 */
#pragma once
// A GUI font for layout tests: every character has one width ('.' its own), every line one
// height; it draws nothing but records what it was asked to draw.
#include "eng/gui/IGUIFont.h"

#include <string>
#include <vector>

namespace testkit {

class GuiFixedFont : public eng::gui::IGUIFont {
public:
    struct Drawn {
        std::wstring text;
        eng::core::rect<eng::s32> position;
        eng::u32 color;
    };

    GuiFixedFont(eng::s32 charWidth, eng::s32 dotWidth, eng::s32 height)
        : CharWidth(charWidth), DotWidth(dotWidth), Height(height)
    {
    }

    void draw(const wchar_t* text, const eng::core::rect<eng::s32>& position, eng::video::SColor color, bool, bool,
              const eng::core::rect<eng::s32>*) override
    {
        // Null text is recorded as an empty string; the two flags and the clip rectangle are not
        // kept.
        Draws.push_back({text ? text : L"", position, color.color});
    }
    void draw(const char* text, const eng::core::rect<eng::s32>& position, eng::video::SColor color, bool h, bool v,
              const eng::core::rect<eng::s32>* clip) override
    {
        const std::string narrow = text ? text : "";
        // Each byte becomes one wide character, with no UTF-8 decoding. The temporary string lives
        // until the call returns.
        draw(std::wstring(narrow.begin(), narrow.end()).c_str(), position, color, h, v, clip);
    }
    void drawInTexture(const wchar_t*, const boost::intrusive_ptr<eng::video::ITexture>&,
                       const eng::core::rect<eng::s32>&, eng::video::SColor, bool, bool) override
    {
    }
    void drawInTexture(const char*, const boost::intrusive_ptr<eng::video::ITexture>&,
                       const eng::core::rect<eng::s32>&, eng::video::SColor, bool, bool) override
    {
    }
    eng::core::dimension2d<eng::s32> getDimension(const wchar_t* text) const override
    {
        eng::s32 w = 0;
        // With widths 10 and 4, "a.b" measures 10 + 4 + 10 = 24. Null or empty text is 0 wide but
        // still Height high.
        for (const wchar_t* c = text; c && *c; ++c)
            w += *c == L'.' ? DotWidth : CharWidth;
        return eng::core::dimension2d<eng::s32>(w, Height);
    }
    eng::core::dimension2d<eng::s32> getDimension(const char* text) const override
    {
        const std::string narrow = text ? text : "";
        return getDimension(std::wstring(narrow.begin(), narrow.end()).c_str());
    }
    // The text is not looked at, so the index can lie past its end: x = 25 at width 10 gives 2.
    // CharWidth must not be zero.
    eng::s32 getCharacterFromPos(const wchar_t*, eng::s32 x) const override { return x / CharWidth; }
    void setKerningWidth(eng::s32) override {}
    void setKerningHeight(eng::s32) override {}
    void setBorder(eng::u32, eng::video::SColor) override {}
    eng::s32 getKerningWidth(const wchar_t*, const wchar_t*) const override { return 0; }
    eng::s32 getKerningHeight() const override { return 0; }
    void setTracking(eng::s32) override {}
    eng::s32 getTracking() const override { return 0; }

    eng::s32 CharWidth;
    eng::s32 DotWidth;
    eng::s32 Height;
    std::vector<Drawn> Draws;
};

} // namespace testkit
