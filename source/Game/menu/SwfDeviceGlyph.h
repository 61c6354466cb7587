#pragma once
// The movie player's device rasteriser: menu glyphs drawn by the system font renderer when the
// game runs with device fonts (the menus' own font file then gives no face).
#include "fplayer/src/fplayer/glyph_provider.h"

fplayer::device_glyph swf_device_glyph(unsigned short code, int pixelSize, bool measureOnly);
