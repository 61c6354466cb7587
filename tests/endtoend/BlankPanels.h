#pragma once
// Panels a person calls blank, judged from a movie's display list: a shown clip of some size that
// draws a background of its own and holds other clips (a panel, not a picture, a button's frame or
// a spot), with neither a text that reads as something nor a picture anywhere inside it; and
// buttons drawn as a frame with no caption, icon or picture.
#include <string>
#include <vector>

namespace fplayer {
class character;
}

namespace testkit {

// Below this size in stage pixels a clip is a spot or a divider, not a panel.
constexpr float kLeastPanelWidth = 40, kLeastPanelHeight = 24;

// The dotted paths ("LGM.modulerank.bgpanel01") of the blank panels under `root`, outermost first.
std::vector<std::string> BlankPanels(fplayer::character* root);

} // namespace testkit
