/*
 * Loads bitmap fonts and measures and draws text with them. Both loading routes fill the same
 * structures: CharacterMap leads from a character to an index in Areas, the area names a sprite in
 * SpriteBank, and the sprite's frame names a texture and a rectangle. Measuring, drawing and hit
 * testing then go through areaOf, which substitutes a fallback glyph for unmapped characters. The
 * indices are taken from the current sizes of these lists, so entries must be appended in step.
 * WrongCharacter and MaxHeight are derived values, recomputed once the glyphs are in.
 */
#include "eng/gui/CGUIFont.h"

#include "eng/gui/CNoMipMaps.h"

#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUISpriteBank.h"
#include "eng/io/IReadFile.h"
#include "eng/os/Printer.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/ITexture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <initializer_list>

namespace eng {
namespace gui {

namespace {

// One unsigned decimal number of a rectangle text; no digit reads as 0 and consumes nothing.
s32 readNumber(const char*& p)
{
    while (*p == ' ' || *p == ',')
        ++p;
    s64 value = 0;
    while (*p >= '0' && *p <= '9') {
        // Digits past the limit are still consumed, so the next number starts in the right place,
        // but they no longer add to the value. The largest value multiplied here is 2147483646,
        // which leaves ample room in 64 bits. "99999999999" stops growing at 9999999999 and is
        // returned as 0x7FFFFFFF.
        if (value < 0x7FFFFFFF)
            value = value * 10 + (*p - '0');
        ++p;
    }
    return value > 0x7FFFFFFF ? 0x7FFFFFFF : (s32)value;
}

// Takes left, top, right and bottom in that order: "10, 0, 18, 12" spans X 10 to 18 and Y 0 to 12.
// Numbers missing at the end become 0.
core::rect<s32> readRectangle(const core::stringc& text)
{
    const char* p = text.c_str();
    core::rect<s32> r;
    r.UpperLeftCorner.X = readNumber(p);
    r.UpperLeftCorner.Y = readNumber(p);
    r.LowerRightCorner.X = readNumber(p);
    r.LowerRightCorner.Y = readNumber(p);
    return r;
}

bool withinGlyphRange(std::initializer_list<s32> values)
{
    constexpr s32 limit = 0x8000;
    for (s32 v : values)
        if (v < -limit || v > limit)
            return false;
    return true;
}

// Sets length on either result. A carriage return followed by a line feed counts as one break of
// length 2, and either one alone has length 1. Looking at p[1] stays within the text, because *p
// is not the terminator at that point.
bool isLineBreak(const wchar_t* p, size_t& length)
{
    if (*p == L'\r') {
        length = p[1] == L'\n' ? 2 : 1;
        return true;
    }
    length = 1;
    return *p == L'\n';
}

} // namespace

CGUIFont::CGUIFont(IGUIEnvironment* environment, const char* fileName)
    : Driver(nullptr), SpriteBank(nullptr), Environment(environment), WrongCharacter(0), MaxHeight(0),
      GlobalKerningWidth(0), GlobalKerningHeight(0)
{
    // Without an environment both Driver and SpriteBank stay null. The loaders and draw test for
    // this and do nothing.
    if (!Environment)
        return;
    Driver = Environment->getVideoDriver();
    if (Driver)
        Driver->grab();
    SpriteBank = Environment->addEmptySpriteBank(fileName);
    if (SpriteBank)
        SpriteBank->grab();
}

CGUIFont::~CGUIFont()
{
    if (Driver)
        Driver->drop();
    if (SpriteBank)
        SpriteBank->drop();
}

// A texture that fails to load aborts the whole font, whereas an unusable glyph is skipped and the
// rest go on loading.
bool CGUIFont::load(io::IXMLReader* xml, const core::stringc& directory)
{
    if (!SpriteBank || !xml)
        return false;
    while (xml->read()) {
        if (xml->getNodeType() != io::EXN_ELEMENT)
            continue;
        const wchar_t* name = xml->getNodeName();
        if (std::wcscmp(name, L"Texture") == 0) {
            if (!readTexture(xml, directory))
                return false;
        } else if (std::wcscmp(name, L"c") == 0) {
            readGlyph(xml);
        }
    }
    // Both steps need the complete set of glyphs, so they come after the loop.
    setWrongCharacter();
    setMaxHeight();
    return true;
}

bool CGUIFont::readTexture(io::IXMLReader* xml, const core::stringc& directory)
{
    const core::stringc fileName = core::stringw2stringc(xml->getAttributeValue(L"filename"));
    const s32 index = xml->getAttributeValueAsInt(L"index");
    const wchar_t* hasAlpha = xml->getAttributeValue(L"hasAlpha");
    // Checked before the index is cast to unsigned and used to grow the bank, which caps the
    // number of slots a file can request at 256.
    if (index < 0 || index > MaxTextureIndex) {
        os::Printer::log("Font texture index out of range", fileName.c_str(), ELL_ERROR);
        return false;
    }
    if (!Driver) {
        os::Printer::log("Unable to load all textures in the font, aborting", ELL_ERROR);
        return false;
    }

    // Empty slots are added up to the index, so the description may list its textures in any
    // order. If index 2 comes first, slots 0 and 1 stay empty until their own entries arrive.
    while (SpriteBank->getTextureCount() < (u32)index + 1)
        SpriteBank->addTexture(boost::intrusive_ptr<video::ITexture>());

    // Textures are named relative to the font file, never through the process's directory.
    const core::stringc path = (directory.empty() || fileName.empty() || fileName[0] == '/')
                                   ? fileName
                                   : directory + "/" + fileName;
    boost::intrusive_ptr<video::ITexture> texture;
    {
        CNoMipMaps noMipMaps(Driver);
        texture = Driver->getTextureManager()->getTexture(path.c_str());
        if (texture)
            setNearestFilter(texture.get());
        SpriteBank->setTexture((u32)index, texture);
    }
    if (!SpriteBank->getTexture((u32)index)) {
        os::Printer::log("Unable to load all textures in the font, aborting", ELL_ERROR);
        return false;
    }
    // Only the exact text "false" turns the colour of the pixel at (0, 0) into the colour key. A
    // missing attribute leaves the texture unchanged.
    if (hasAlpha && std::wcscmp(hasAlpha, L"false") == 0)
        Driver->getTextureManager()->makeColorKeyTexture(texture, core::position2d<s32>(0, 0));
    return true;
}

void CGUIFont::readGlyph(io::IXMLReader* xml)
{
    const wchar_t* character = xml->getAttributeValue(L"c");
    const wchar_t* rectangle = xml->getAttributeValue(L"r");
    if (!character || !rectangle) {
        os::Printer::log("Font glyph without character or rectangle skipped", ELL_WARNING);
        return;
    }
    const core::rect<s32> r = readRectangle(core::stringw2stringc(rectangle));
    const s32 underhang = xml->getAttributeValueAsInt(L"u");
    const s32 overhang = xml->getAttributeValueAsInt(L"o");
    // Widths are summed along a line: metrics beyond any texture would overflow those sums.
    if (!withinGlyphRange({r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X,
                           r.LowerRightCorner.Y, underhang, overhang})) {
        os::Printer::log("Font glyph with out-of-range metrics skipped", ELL_ERROR);
        return;
    }
    // The value is the index the area will have once it is appended at the end. For a repeated
    // character emplace keeps the first mapping; the later glyph is still stored but is not
    // reached through the map.
    CharacterMap.emplace(character[0], (s32)Areas.size());

    SGUISprite sprite;
    // The frame's second number is the position of the rectangle appended just below, so the size
    // has to be read before that push_back. The same order holds for spriteno and the sprite list.
    sprite.Frames.push_back(
        SGUISpriteFrame{(u32)xml->getAttributeValueAsInt(L"i"), (u32)SpriteBank->getPositions().size()});
    SpriteBank->getPositions().push_back(r);
    SFontArea area;
    area.underhang = underhang;
    area.overhang = overhang;
    area.width = r.getWidth();
    area.spriteno = (u32)SpriteBank->getSprites().size();
    SpriteBank->getSprites().push_back(sprite);
    Areas.push_back(area);
}

bool CGUIFont::load(io::IReadFile* file)
{
    if (!Driver || !file)
        return false;
    return loadTexture(Driver->getTextureManager()->createImageFromFile(file), file->getFileName());
}

bool CGUIFont::load(const char* fileName)
{
    if (!Driver || !fileName)
        return false;
    return loadTexture(Driver->getTextureManager()->createImageFromFile(fileName), fileName);
}

// Finds the glyph rectangles from marker colours given by the first three pixels: upper left
// corner, lower right corner and background. The scan runs row by row, and the nth lower right
// marker closes the nth upper left one. Sprites, areas and rectangles then share the same number,
// which requires these lists to be empty at the start.
template <class Pixel>
void CGUIFont::scanMarkers(video::CImage& image, s32& glyphCount)
{
    u8* data = (u8*)image.getData();
    const s32 width = image.getWidth();
    const s32 height = image.getHeight();
    if (!data || width * height < 3) {
        os::Printer::log("Could not lock texture while preparing texture for a font.", ELL_ERROR);
        return;
    }
    Pixel* first = (Pixel*)data;
    // In the 16-bit format used here the lowest bit is alpha. Setting it makes the first pixel
    // opaque, so it compares equal to the other upper left markers that are opaque.
    if (sizeof(Pixel) == 2)
        first[0] = (Pixel)(first[0] | 1);
    const Pixel upperLeft = first[0];
    const Pixel lowerRight = first[1];
    const Pixel background = first[2];
    // The second pixel only announces a colour. Turned into background, it is not taken for the
    // end of a glyph. The first pixel stays a marker and opens a glyph at (0, 0).
    first[1] = background;

    std::vector<core::rect<s32>>& positions = SpriteBank->getPositions();
    for (s32 y = 0; y < height; ++y) {
        Pixel* row = (Pixel*)(data + (size_t)y * image.getPitch());
        for (s32 x = 0; x < width; ++x) {
            Pixel& p = row[x];
            if (p == upperLeft) {
                p = 0;
                // The rectangle starts out with equal corners, and the matching lower right marker
                // fills in the second one.
                positions.push_back(core::rect<s32>(x, y, x, y));
            } else if (p == lowerRight) {
                // An end marker with no open rectangle makes the image unusable. A count of 0
                // tells loadTexture so, even if some sprites were already added.
                if (glyphCount >= (s32)positions.size()) {
                    glyphCount = 0;
                    return;
                }
                p = 0;
                positions[glyphCount].LowerRightCorner = core::position2d<s32>(x, y);
                SGUISprite sprite;
                sprite.Frames.push_back(SGUISpriteFrame{0, (u32)glyphCount});
                SpriteBank->getSprites().push_back(sprite);
                SFontArea area;
                area.width = positions[glyphCount].getWidth();
                area.spriteno = (u32)glyphCount;
                Areas.push_back(area);
                // Glyphs are numbered from the space character, code 32, in scan order. Glyph 0 is
                // therefore the space and glyph 33 is code 65, the letter A.
                CharacterMap[(wchar_t)(32 + glyphCount)] = glyphCount;
                ++glyphCount;
            } else if (p == background) {
                // Background, like the markers, becomes 0 and with it fully transparent; the
                // remaining pixels form the glyphs.
                p = 0;
            }
        }
    }
}

// Scans the markers first and creates the texture afterwards, so that the texture holds the
// cleared pixels. Formats that need conversion are scanned in a new image, while those scanned
// directly are modified in the caller's image.
bool CGUIFont::loadTexture(const boost::intrusive_ptr<video::CImage>& source, const char* name)
{
    if (!source || !SpriteBank || !Driver)
        return false;
    boost::intrusive_ptr<video::CImage> image = source;
    s32 glyphCount = 0;
    switch (image->getColorFormat()) {
    case video::EPF_R5G6B5:
    case video::EPF_A1R5G5B5:
        image = boost::intrusive_ptr<video::CImage>(new video::CImage(video::EPF_R5G5B5A1, image), false);
        [[fallthrough]];
    case video::EPF_R5G5B5A1:
        scanMarkers<u16>(*image, glyphCount);
        break;
    case video::EPF_R8G8B8:
        image = boost::intrusive_ptr<video::CImage>(new video::CImage(video::EPF_A8R8G8B8, image), false);
        [[fallthrough]];
    case video::EPF_A8R8G8B8:
    case video::EPF_B8G8R8A8:
    case video::EPF_R8G8B8A8:
        scanMarkers<u32>(*image, glyphCount);
        break;
    default:
        os::Printer::log("CGUIFont::loadTexture : unsupported image type", ELL_ERROR);
        return false;
    }

    setWrongCharacter();
    // Without a complete glyph the load fails. Unequal numbers of corner markers are only logged,
    // and the font is still used with the glyphs that were closed.
    const bool hasSprites = !SpriteBank->getSprites().empty();
    if (glyphCount == 0 || !hasSprites)
        os::Printer::log("Either no upper or lower corner pixels in the font file. If this font was made using the "
                         "newly font tool, please load the XML file instead. If not, the font may be corrupted.",
                         ELL_ERROR);
    else if (glyphCount != (s32)SpriteBank->getPositions().size())
        os::Printer::log("The amount of upper corner pixels and the lower corner pixels is not equal, font file may "
                         "be corrupted.",
                         ELL_ERROR);

    bool result = false;
    if (hasSprites && glyphCount != 0) {
        boost::intrusive_ptr<video::ITexture> texture;
        {
            CNoMipMaps noMipMaps(Driver);
            texture = Driver->getTextureManager()->addTexture(name, image, true);
        }
        if (texture) {
            setNearestFilter(texture.get());
            SpriteBank->addTexture(texture);
            result = true;
        }
    }
    setMaxHeight();
    return result;
}

// Linear filtering would blend each glyph's edge with the texels around its rectangle, so both
// filters are set to nearest where they are not already.
void CGUIFont::setNearestFilter(video::ITexture* texture) const
{
    if (texture->getMinFilter() != video::ETFT_NEAREST)
        texture->setMinFilter(video::ETFT_NEAREST);
    if (texture->getMagFilter() != video::ETFT_NEAREST)
        texture->setMagFilter(video::ETFT_NEAREST);
}

// WrongCharacter is an index into Areas, not a character code. In a font without a space it keeps
// its earlier value, initially 0, and so the first glyph stands in.
void CGUIFont::setWrongCharacter()
{
    auto it = CharacterMap.find(L' ');
    if (it != CharacterMap.end())
        WrongCharacter = (u32)it->second;
}

void CGUIFont::setMaxHeight()
{
    MaxHeight = 0;
    for (const core::rect<s32>& r : SpriteBank->getPositions())
        if (r.getHeight() > MaxHeight)
            MaxHeight = r.getHeight();
}

// Once Areas has entries, both the mapped indices and the fallback lie inside it. That is why
// callers that have tested Areas.empty() use the result without a null check.
const CGUIFont::SFontArea* CGUIFont::areaOf(wchar_t c) const
{
    auto it = CharacterMap.find(c);
    const u32 index = it != CharacterMap.end() ? (u32)it->second : WrongCharacter;
    return index < Areas.size() ? &Areas[index] : nullptr;
}

u32 CGUIFont::getSpriteNoFromChar(const wchar_t* c) const
{
    const SFontArea* area = c ? areaOf(*c) : nullptr;
    return area ? area->spriteno : 0;
}

core::dimension2d<s32> CGUIFont::getDimension(const wchar_t* text) const
{
    core::dimension2d<s32> dim(0, 0);
    if (Areas.empty() || !text)
        return dim;
    // Summed wide so that a very long line saturates instead of wrapping.
    s64 width = 0;
    s64 lineWidth = 0;
    s64 height = 0;
    // The loop header does not advance, because a line break may take two characters.
    for (const wchar_t* p = text; *p;) {
        size_t length = 1;
        if (isLineBreak(p, length)) {
            height += MaxHeight;
            width = std::max(width, lineWidth);
            lineWidth = 0;
        } else {
            const SFontArea* area = areaOf(*p);
            lineWidth += (s64)area->underhang + area->width + area->overhang + GlobalKerningWidth;
        }
        p += length;
    }
    // The last line has no break to count it, so it is added here. With a MaxHeight of 12, "ab\nc"
    // measures 24 high and an empty text 12.
    height += MaxHeight;
    width = std::max(width, lineWidth);
    dim.Width = (s32)std::min<s64>(width, 0x7FFFFFFF);
    dim.Height = (s32)std::min<s64>(height, 0x7FFFFFFF);
    return dim;
}

void CGUIFont::draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool hcenter,
                    bool vcenter, const core::rect<s32>* clip)
{
    if (!Driver || !SpriteBank || Areas.empty() || !text)
        return;
    core::position2d<s32> pen = position.UpperLeftCorner;
    if (hcenter || vcenter) {
        const core::dimension2d<s32> dim = getDimension(text);
        // The offset turns negative for text larger than the rectangle, which then sticks out
        // equally on both sides. In a width of 100, text 60 wide moves right by 20 and text 120
        // wide moves left by 10.
        if (hcenter)
            pen.X += (position.getWidth() - dim.Width) >> 1;
        if (vcenter)
            pen.Y += (position.getHeight() - dim.Height) >> 1;
    }
    // Summed wide: a line that leaves the int range ends there instead of wrapping back.
    s64 x = pen.X;
    for (const wchar_t* p = text; *p; ++p) {
        const SFontArea* area = areaOf(*p);
        // The underhang shifts the glyph itself, so it is applied before drawing. Width, overhang
        // and kerning follow afterwards, and together they advance the pen by the amount
        // getDimension counts for the character.
        x += area->underhang;
        if (x < INT32_MIN || x > INT32_MAX)
            return;
        pen.X = (s32)x;
        SpriteBank->draw2DSprite(area->spriteno, pen, clip, color, 0, 0, true, false);
        x += (s64)area->width + area->overhang + GlobalKerningWidth;
    }
}

// Returns the first character whose right edge reaches x. With two glyphs that each advance by 8,
// x of 8 gives 0, x of 9 gives 1 and x of 17 gives -1, as it lies past the end.
s32 CGUIFont::getCharacterFromPos(const wchar_t* text, s32 x) const
{
    if (Areas.empty() || !text)
        return -1;
    s64 sum = 0;
    for (s32 index = 0; text[index]; ++index) {
        const SFontArea* area = areaOf(text[index]);
        sum += (s64)area->width + area->overhang + area->underhang;
        if (sum >= x)
            return index;
    }
    return -1;
}

// Without letters this is just the global kerning. Otherwise the overhang of thisLetter is added,
// and the underhang of previousLetter if there is one: a kerning of 1, an overhang of 2 and an
// underhang of -1 make 2.
s32 CGUIFont::getKerningWidth(const wchar_t* thisLetter, const wchar_t* previousLetter) const
{
    s32 result = GlobalKerningWidth;
    if (thisLetter && !Areas.empty()) {
        result += areaOf(*thisLetter)->overhang;
        if (previousLetter)
            result += areaOf(*previousLetter)->underhang;
    }
    return result;
}

} // namespace gui
} // namespace eng
