#pragma once
// A linear gradient drawn without its image. The image holds the gradient's colour at each of its
// 256 ratios and is sampled with linear filtering, so along it the colour runs straight between
// neighbouring texels. Where the texels a draw spans lie on one straight line, colours at the draw's
// vertices interpolate to the pixels sampling would give, and the draw needs no texture.
#include "fplayer/src/fplayer/geometry.h"

namespace fplayer {

struct gradient_record;

// The colour of the gradient's texel at `ratio` (0..255): the stops joined by straight lines, the end
// stops' colours beyond them.
rgba gradient_colour(const gradient_record* stops, int count, int ratio);

// Colours for n vertices at texel coordinates u along the image (0..256 spans its 256 texels,
// clamped beyond), each times `tint` as the sampled texels are; false when the texels between the
// smallest and largest u stray from one straight line by more than a colour level.
bool colour_linear_gradient(const gradient_record* stops, int count, const float* u, int n, const rgba& tint,
                            rgba* out);

} // namespace fplayer
