#pragma once
#include "eng/gui/IGUIFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

namespace eng {
namespace io {
class IReadFile;
}
namespace video {
class IRenderTarget;
class IVideoDriver;
} // namespace video
namespace gui {

// The process's one FreeType library, made by the first face and destroyed with the last.
class CGUITTLibrary : public IReferenceCounted {
public:
    CGUITTLibrary();
    ~CGUITTLibrary() override;

    FT_Library library;
    bool initialized;
};

// One opened font file, shared by the fonts of every size made from it.
class CGUITTFace : public IReferenceCounted {
public:
    CGUITTFace();
    ~CGUITTFace() override;

    bool load(const char* fileName);
    // Reads the file's memory in place; the face holds a reference on the file while it lives.
    bool load(io::IReadFile* file);

    FT_Face face;
    static CGUITTLibrary* library;

private:
    io::IReadFile* File;
};

// One glyph of one size: FreeType metrics and the texture that draws it.
class CGUITTGlyph : public IReferenceCounted {
public:
    CGUITTGlyph() = default;
    CGUITTGlyph(const CGUITTGlyph& other) = default;
    CGUITTGlyph& operator=(const CGUITTGlyph& other) = default;

    // Renders the glyph into a texture of the driver's texture manager.
    void cache(u32 index, FT_Face face, video::IVideoDriver* driver, bool bold);
    // Forgets the texture and removes it from the texture manager.
    void Free(video::IVideoDriver* driver);

    bool cached = false;
    u32 size = 0;
    s32 top = 0;
    s32 left = 0;
    u32 width = 0;
    u32 rows = 0;
    u32 texw = 0;
    u32 texh = 0;
    boost::intrusive_ptr<video::ITexture> tex;
    u32 borderStrength = 0;
    video::SColor borderColor;
};

// One face at one pixel size, with glyphs rendered on first use.
class CGUITTFont : public IGUIFont {
public:
    explicit CGUITTFont(video::IVideoDriver* driver);
    ~CGUITTFont() override;

    void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool hcenter = false,
              bool vcenter = false, const core::rect<s32>* clip = nullptr) override;
    void draw(const char* text, const core::rect<s32>& position, video::SColor color, bool hcenter = false,
              bool vcenter = false, const core::rect<s32>* clip = nullptr) override;
    void drawInTexture(const wchar_t* text, const boost::intrusive_ptr<video::ITexture>& texture,
                       const core::rect<s32>& position, video::SColor color, bool hcenter = false,
                       bool vcenter = false) override;
    void drawInTexture(const char* text, const boost::intrusive_ptr<video::ITexture>& texture,
                       const core::rect<s32>& position, video::SColor color, bool hcenter = false,
                       bool vcenter = false) override;
    core::dimension2d<s32> getDimension(const wchar_t* text) const override;
    core::dimension2d<s32> getDimension(const char* text) const override;
    s32 getCharacterFromPos(const wchar_t* text, s32 x) const override;
    EGUI_FONT_TYPE getType() const override { return EGFT_TRUETYPE; }
    void setKerningWidth(s32) override {}
    void setKerningHeight(s32) override {}
    void setBorder(u32 border, video::SColor color) override;
    s32 getKerningWidth(const wchar_t* = nullptr, const wchar_t* = nullptr) const override { return 0; }
    s32 getKerningHeight() const override { return 0; }
    void setTracking(s32 tracking) override { Tracking = tracking < 0 ? 0 : tracking; }
    s32 getTracking() const override { return Tracking; }

    virtual s32 getHeight(const char* text) const;
    virtual s32 getHeight(const wchar_t* text) const;
    virtual void setTransparency(bool flag) { Transparency = flag; }
    virtual bool getTransparency() const { return Transparency; }
    virtual void setAntiAlias(bool flag) { AntiAlias = flag; }
    virtual bool getAntiAlias() const { return AntiAlias; }
    virtual void clearGlyphs();
    virtual void setSpaceWidth(s32 width) { SpaceWidth = width; }
    virtual s32 getSpaceWidth() const { return SpaceWidth; }
    virtual bool attach(CGUITTFace* face, u32 size, u32 borderStrength = 0, video::SColor borderColor = video::SColor());
    virtual s32 getCharacterFromPos(const char* text, s32 x) const;

    // The font's pixel size; 0 until attached.
    u32 getSize() const { return Glyphs.empty() ? 0 : Glyphs[0].size; }

private:
    template <class Text>
    core::dimension2d<s32> measure(Text text) const;
    template <class Text>
    s32 heightOf(Text text) const;
    template <class Text>
    s32 characterAt(Text text, s32 x) const;
    // A texture drawn into through a render target over it.
    struct STextureTarget {
        boost::intrusive_ptr<video::IRenderTarget> Target;
        boost::intrusive_ptr<video::ITexture> Texture;
    };

    template <class Text>
    void drawText(Text text, const core::rect<s32>& position, video::SColor color, bool hcenter, bool vcenter,
                  const core::rect<s32>* clip, const STextureTarget* target);
    template <class Text>
    void drawTextInTexture(Text text, const boost::intrusive_ptr<video::ITexture>& texture,
                           const core::rect<s32>& position, video::SColor color, bool hcenter, bool vcenter);
    // The glyph entry of a character, rendered as needed; null when the face has none.
    CGUITTGlyph* glyphOf(u32 code) const;
    // Wide: tracking and long lines may add up past the int range.
    s64 getWidthFromCharacter(u32 code) const;
    void drawGlyph(const CGUITTGlyph& glyph, const core::position2d<s32>& position, const core::rect<s32>* clip,
                   video::SColor color) const;
    void beginTextureTarget(const STextureTarget& target) const;
    void endTextureTarget() const;

    video::IVideoDriver* Driver;
    mutable std::vector<CGUITTGlyph> Glyphs;
    mutable std::vector<CGUITTGlyph> BorderGlyphs;
    CGUITTFace* Face;
    bool AntiAlias;
    bool Transparency;
    s32 Tracking;
    s32 SpaceWidth;
};

} // namespace gui
} // namespace eng
