// The font pack ("fnt.bin") over arbitrary bytes: the game's font loader opens "ui/fontEN.ttf" from
// it through its FreeType stream, and the face, when one comes back, renders a few characters.
#include "Game/app/GameThread.h"
#include "Game/menu/SwfHooks.h"
#include "driver/ScratchDir.h"
#include "driver/Seeds.h"
#include "support/DejaVuFont.h"
#include "authoring/PackWriter.h"
#include "support/TempDir.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& ResourceDir() { return FuzzScratchDir(); }

void Render(FT_Face face)
{
    if (FT_Set_Pixel_Sizes(face, 0, 16) != 0)
        return;
    for (FT_ULong code : {(FT_ULong)'A', (FT_ULong)'g', (FT_ULong)0x3042})
        FT_Load_Char(face, code, FT_LOAD_RENDER);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = ResourceDir() + "/fnt.bin";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    SetApplicationResourceDir(ResourceDir().c_str());
    s_useDeviceFont = false;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return 0;
    FT_Face face = nullptr;
    if (font_loader_impl(library, "ui/fontEN.ttf", 0, &face) == 0 && face) {
        Render(face);
        FT_Done_Face(face);
    }
    CloseFontPack(); // the next input is a new pack
    FT_Done_FreeType(library);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    const std::string font = authoring::ReadFileBytes(testkit::kDejaVuSans);
    authoring::PackWriter whole;
    whole.add("ui/fontEN.ttf", font);
    seeds.push_back(whole.build());
    // The font cut short inside its tables, and stored compressed.
    authoring::PackWriter cut;
    cut.add("ui/fontEN.ttf", font.substr(0, font.size() / 3));
    seeds.push_back(cut.build());
    authoring::PackWriter deflated;
    deflated.add("ui/fontEN.ttf", font, authoring::PackMethod::Deflate);
    seeds.push_back(deflated.build());
}
