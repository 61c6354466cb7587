// Font tags (DefineFont, DefineFont2/3, DefineFontInfo/2, DefineFontAlignZones) over arbitrary tag
// bytes in a one-frame movie, read with outlines and without; every font found then answers glyph,
// kerning and metric queries.
#include "driver/MovieInput.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/fplayer_font.h"
#include "fplayer/src/fplayer/fplayer_text.h"
#include "driver/Seeds.h"
#include "authoring/SwfFonts.h"
#include "support/SwfMovieReader.h"

#include <cstddef>
#include <cstdint>

namespace {

// Reads the same tags twice with one player, first without glyph outlines and then with them, so
// the queries meet fonts in both states. Each pass looks up ids 0 to 3 and hands every font it
// finds to query(). The answers are discarded; what matters is that the calls return.
void query(fplayer::font* f)
{
    fplayer::glyph g;
    // 0 and 0xFFFF are the ends of the 16-bit code range; the other three are the codes the seeds
    // define.
    for (unsigned code : {0u, 65u, 66u, 0x3042u, 0xFFFFu})
        f->get_glyph(&g, (unsigned short)code, 20);
    // The same pair has a kerning entry of -20 in the first two seeds.
    f->get_kerning_adjustment('A', 'B');
    f->get_units_per_em();
    // The glyph count can come from the input, so the loop stops after eight.
    for (int i = 0; i < f->get_glyph_count() && i < 8; i++)
        f->get_glyph_by_index(i);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fplayer::register_log_callback(fuzzmovie::quiet);
    const authoring::SwfWriter::Bytes tags(data, data + size);
    fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
    for (bool outlines : {false, true}) {
        fplayer::smart_ptr<fplayer::movie_def_impl> m = testkit::readMovie(p, tags, outlines);
        // A font with an id above 3 is loaded but not queried, so new seeds should stay within 0
        // to 3.
        for (int id = 0; id < 4; id++)
            if (fplayer::font* f = m->get_font(id))
                query(f);
    }
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace authoring::swffonts;
    Font2 wide;
    wide.wideCodes = true;
    wide.wideOffsets = true;
    wide.codes = {'A', 'B', 0x3042};
    wide.shapes = {glyphSquare(500), glyphSquare(300)};
    wide.layout = Layout{900, 200, 10, {500, 600, 1000}, {{'A', 'B', -20}}};
    // Starts as a copy of the wide font; its own id 2 is the one the align-zone tag names.
    Font2 three = wide;
    three.id = 2;
    three.tagType = 75;
    three.wideOffsets = false;
    // The info tag must carry the id of the DefineFont before it, here 3, and one code for each of
    // its two glyphs, since DefineFont itself stores no codes.
    FontInfo info;
    info.id = 3;
    info.tagType = 62;
    info.codes = {'A', 'B'};
    Font2 device;
    device.name = "_sans";
    device.noOffsetTable = true;
    const std::vector<authoring::SwfWriter::Bytes> sets = {
        defineFont2(wide),
        authoring::swftags::cat({defineFont2(three), defineFontAlignZones(2, 1, {ZoneRecord{{{0x3C00, 0x3800}}, true, false}, {}, {}})}),
        authoring::swftags::cat({defineFont(3, {glyphSquare(400), glyphSquare(100)}), defineFontInfo(info)}),
        defineFont2(device),
    };
    for (const auto& s : sets)
        seeds.emplace_back(s.begin(), s.end());
}
