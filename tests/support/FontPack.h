#pragma once
// A font pack as the game ships it: "fnt.bin" holding DejaVu Sans as the English face.
#include "support/TempDir.h"
#include "authoring/PackWriter.h"

#include <string>

namespace testkit {
using namespace authoring;

// Writes <dir>/fnt.bin; false when DejaVu Sans is missing (scripts/setup.sh installs it) or the
// write fails.
inline bool WriteEnglishFontPack(const std::string& dir)
{
    const std::string font = ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (font.empty())
        return false;
    PackWriter pack;
    pack.add("ui/fontEN.ttf", font);
    return pack.write(dir + "/fnt.bin");
}

} // namespace testkit
