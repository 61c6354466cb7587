#pragma once
#include "eng/core/engString.h"
#include "eng/gui/IGUIFont.h"
#include "eng/io/IXMLReader.h"

#include <map>
#include <vector>

namespace eng {
namespace io {
class IReadFile;
}
namespace video {
class CImage;
class IVideoDriver;
} // namespace video
namespace gui {

class IGUIEnvironment;
class IGUISpriteBank;

// A bitmap font: every glyph is a rectangle of a texture, drawn as a one-frame sprite of the
// font's sprite bank. Loaded from an XML description or from an image with corner markers.
class CGUIFont : public IGUIFont {
public:
    CGUIFont(IGUIEnvironment* environment, const char* fileName);
    ~CGUIFont() override;

    // The XML description after its "font" element; textures are named relative to directory.
    bool load(io::IXMLReader* xml, const core::stringc& directory = core::stringc());
    bool load(io::IReadFile* file);
    bool load(const char* fileName);
    // The marker-pixel image loader.
    bool loadTexture(const boost::intrusive_ptr<video::CImage>& image, const char* name);

    void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool hcenter = false,
              bool vcenter = false, const core::rect<s32>* clip = nullptr) override;
    void draw(const char*, const core::rect<s32>&, video::SColor, bool, bool, const core::rect<s32>*) override {}
    void drawInTexture(const wchar_t*, const boost::intrusive_ptr<video::ITexture>&, const core::rect<s32>&,
                       video::SColor, bool, bool) override
    {
    }
    void drawInTexture(const char*, const boost::intrusive_ptr<video::ITexture>&, const core::rect<s32>&,
                       video::SColor, bool, bool) override
    {
    }
    core::dimension2d<s32> getDimension(const wchar_t* text) const override;
    core::dimension2d<s32> getDimension(const char*) const override { return core::dimension2d<s32>(0, 0); }
    s32 getCharacterFromPos(const wchar_t* text, s32 x) const override;
    EGUI_FONT_TYPE getType() const override { return EGFT_BITMAP; }
    void setKerningWidth(s32 kerning) override { GlobalKerningWidth = kerning; }
    void setKerningHeight(s32 kerning) override { GlobalKerningHeight = kerning; }
    void setBorder(u32, video::SColor) override {}
    s32 getKerningWidth(const wchar_t* thisLetter = nullptr, const wchar_t* previousLetter = nullptr) const override;
    s32 getKerningHeight() const override { return GlobalKerningHeight; }
    void setTracking(s32) override {}
    s32 getTracking() const override { return 0; }

    virtual IGUISpriteBank* getSpriteBank() const { return SpriteBank; }
    virtual u32 getSpriteNoFromChar(const wchar_t* c) const;

    // Most textures an XML description may place.
    static constexpr s32 MaxTextureIndex = 255;

private:
    struct SFontArea {
        s32 underhang = 0;
        s32 overhang = 0;
        s32 width = 0;
        u32 spriteno = 0;
    };

    bool readTexture(io::IXMLReader* xml, const core::stringc& directory);
    void readGlyph(io::IXMLReader* xml);
    template <class Pixel>
    void scanMarkers(video::CImage& image, s32& glyphCount);
    // The area that draws a character; null when the font has none.
    const SFontArea* areaOf(wchar_t c) const;
    void setWrongCharacter();
    void setMaxHeight();
    void setNearestFilter(video::ITexture* texture) const;

    std::vector<SFontArea> Areas;
    std::map<wchar_t, s32> CharacterMap;
    video::IVideoDriver* Driver;
    IGUISpriteBank* SpriteBank;
    IGUIEnvironment* Environment;
    u32 WrongCharacter;
    s32 MaxHeight;
    s32 GlobalKerningWidth;
    s32 GlobalKerningHeight;
};

} // namespace gui
} // namespace eng
