#pragma once
// Setting a face's pixel size rescales all its metrics, which costs more than loading a small glyph:
// glyphs come in runs of one size, so the size is set only when it changes.
#include <ft2build.h>
#include FT_FREETYPE_H

namespace fplayer {

// Sizes `face` to `pixels` (square) unless it already is; false when FreeType refuses the size.
inline bool set_face_pixel_size(FT_Face face, int pixels)
{
    if (face->size && face->size->metrics.x_ppem == pixels && face->size->metrics.y_ppem == pixels)
        return true;
    return FT_Set_Pixel_Sizes(face, 0, (FT_UInt)pixels) == 0;
}

} // namespace fplayer
