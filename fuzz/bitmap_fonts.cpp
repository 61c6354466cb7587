// A ".fnt" bitmap font over arbitrary bytes, read both preloaded and from the open file: every
// code of the first few hundred is decoded, measured and put into the RGBA glyph cache.
#include "driver/MovieInput.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/bitmap_font.h"
#include "driver/Seeds.h"
#include "authoring/BitmapFontWriter.h"
#include "support/MemoryRenderHandler.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Set at the first input and kept for the process; the entry point writes the font there and hook
// hands the path to the player.
std::string s_path;

// Answers every lookup with s_path whatever font is asked for, which is how the name "Font" in
// walk leads to the input. A path that does not fit in size bytes is cut.
bool hook(const char*, bool, bool, char* out, int size)
{
    std::snprintf(out, (size_t)size, "%s", s_path.c_str());
    return true;
}

// Each pass makes its own provider, so the second one cannot find glyphs cached by the first.
void walk(bool preload)
{
    fplayer::default_bitmap_glyph_provider provider(preload, 128, 128);
    fplayer::bitmap_font_entity* e = provider.get_font_entity("Font", false, false);
    if (!e)
        return;
    // The third argument cycles through 1, 2 and 3 with the code: 65 % 3 is 2, so code 65 is asked
    // for with 3. Codes run past 255, beyond a single byte.
    for (unsigned code = 0; code < 300; code++) {
        fplayer::rect bounds;
        float advance;
        e->get_char_image((unsigned short)code, 1 + (int)(code % 3), &bounds, &advance);
        provider.get_texture_cache()->get_glyph_region((unsigned short)code, e, 1 + (int)(code % 3), bounds);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fplayer::register_log_callback(fuzzmovie::quiet);
    if (s_path.empty()) {
        const char* dir = std::getenv("REEF_TEST_TMP");
        // The process id keeps fuzzers running side by side from overwriting each other's font.
        s_path = std::string(dir ? dir : "/tmp") + "/fuzz_bitmap_font_" + std::to_string(getpid()) + ".fnt";
    }
    if (!authoring::BitmapFontWriter::save(s_path, authoring::BitmapFontWriter::Bytes(data, data + size)))
        return 0;
    testkit::MemoryRenderHandler handler;
    // The file has to stay on disk until both walks are over, since the second reads glyphs from
    // it on demand.
    fplayer::register_fontfile_callback(hook);
    walk(true);
    walk(false);
    fplayer::register_fontfile_callback(nullptr);
    std::remove(s_path.c_str());
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    authoring::BitmapFontWriter w;
    w.firstCode = 30;
    // The codes leave gaps between 31, 40 and 65, so lookups meet absent glyphs too.
    for (uint16_t code : {30, 31, 40, 65}) {
        authoring::BitmapFontWriter::Glyph g;
        g.originX = code % 3;
        g.advanceBase = code;
        // Six equal pixels are followed by ten differing ones; for code 30 these are 180, 210 and
        // so on up to 450.
        for (int i = 0; i < 16; i++)
            g.pixels.push_back(i < 6 ? 0xFF0000FFu : (uint32_t)(i * code));
        w.glyphs[code] = g;
    }
    const authoring::BitmapFontWriter::Bytes b = w.write();
    seeds.emplace_back(b.begin(), b.end());
}
