#pragma once
// The game's side of the movie player: how a movie file is opened, how the bitmaps a
// movie names become textures, which font file stands for a device font. The player
// library never links against the game; the game registers these before each load.
#include <cstddef>
#include "Game/engine/SwfFontLoader.h"
#include "Game/ui/MenuFlags.h"

namespace fplayer {
class ut_file;
}
namespace eng {
namespace video {
class ITexture;
}
} // namespace eng

// The manager whose movie is being loaded; its textures live under ui/<name>/.
extern const char* s_curSwfName;

// A memory file over the whole file, read through the game device's file system; the
// copy lives and dies with the returned file object. Null when the file is missing.
fplayer::ut_file* swf_file_opener(const char* path);

enum SwfTextureKind {
    SWF_TEXTURE_FULL_ONLY = 0, // "texture/..." and "chat..." names
    SWF_TEXTURE_MOVIE = 1,     // a movie's own bitmap, which may come at half size
    SWF_TEXTURE_BAD = -1       // the path would not fit
};
// Builds the path of a movie's bitmap into out (at most 127 characters).
SwfTextureKind SwfTexturePath(const char* name, const char* swfName, char* out, size_t outSize);
// The path with "_half" before its last '.'; false (out untouched) without a '.' or room.
bool SwfHalfTexturePath(const char* path, char* out, size_t outSize);

// The driver's mip-map option is off while the texture loads and restored on every path.
eng::video::ITexture* SwfTextureLoader(const char* name, int, int);

// Writes ui/fontin.ttf for every font, bold or italic; always true.
bool get_fontfile(const char* fontName, bool bold, bool italic, char* out, int outSize);

void my_log_callback(bool error, const char* text);

namespace fplayer {
struct rect;
}
// Builds the path of an icon a movie names: whole paths up to 511 characters, the rest
// under ui/icons/ ("chat/" names) or ui/texture/, up to 127. False when it would not fit.
bool SwfIconPath(const char* name, char* out, size_t outSize);
// The icon atlas texture, the icon's cell inset by one pixel as uv and its pixel size;
// null (outputs untouched) when the icon cannot be had.
eng::video::ITexture* SwfIconLoader(const char* name, fplayer::rect& uv, int& width, int& height);
