#pragma once
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/root.h"
#include "authoring/SwfFonts.h"

namespace fplayer {
class player;
}

namespace testkit {
using namespace authoring;

// The movie's root and an instance of its text field (both null when the movie does not load).
struct LoadedTextField {
    fplayer::smart_ptr<fplayer::root> movie;
    fplayer::smart_ptr<fplayer::character> field;
};
// A movie of font 1 (no glyphs of its own) and the text field `e`, loaded by `p`.
LoadedTextField loadTextField(fplayer::player& p, const swffonts::EditText& e);

} // namespace testkit
