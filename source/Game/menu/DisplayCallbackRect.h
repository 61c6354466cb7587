#pragma once
// Where a display callback's clip is drawn on the screen.
#include "eng/core/rect.h"

namespace fplayer {
struct render_state;
}

// The drawn clip's screen rectangle (its bounds at the menu's scale); false when the clip starts
// past the screen's right or bottom edge.
bool DisplayCallbackScreenRect(fplayer::render_state& rs, eng::core::rect<int>& out);
