#pragma once
// Where a clip lies on the stage, in pixels.
#include "fplayer/src/fplayer/geometry.h"

namespace fplayer {
class character;
}

// A clip's bounds through its parent's world matrix, from twips to pixels.
fplayer::rect StagePixelBound(fplayer::character* ch);
