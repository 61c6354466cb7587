#include "Game/menu/SwfDeviceGlyph.h"

#include "Game/engine/SystemFontRenderer.h"

fplayer::device_glyph swf_device_glyph(unsigned short code, int pixelSize, bool measureOnly)
{
    const FontTextureInfo info = getFontTextureInfo(wchar_t(code), pixelSize, measureOnly);
    fplayer::device_glyph glyph;
    glyph.m_width = info.width;
    glyph.m_height = info.height;
    glyph.m_pitch = info.stride;
    // Coverage sits in the first byte of each pixel as laid out in memory.
    glyph.m_pixels = reinterpret_cast<const uint8_t*>(info.pixels);
    return glyph;
}
