/*
 * Builds font tags in memory, reads them back through the movie loader and checks the fonts that
 * result. Each test fills a description of a tag, turns it into bytes, joins several where one tag
 * depends on another, and asks the loaded movie for the font by id. The cases cover the glyph,
 * code, advance and kerning tables, outlines that are loaded or skipped, info tags that rename a
 * font, fonts without glyphs, and the zone tag that changes the size of the em. Fonts are used
 * through raw pointers, so the movie they came from has to stay alive meanwhile.
 */
#include "fplayer/src/fplayer/fplayer_font.h"
#include "fplayer/src/fplayer/fplayer_text.h"
#include "fplayer/src/fplayer/glyph_provider.h"
#include "support/DejaVuFont.h"
#include "support/MemoryRenderHandler.h"
#include "authoring/SwfFonts.h"
#include "support/SwfMovieReader.h"
#include "support/PlayerTestKit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
namespace test_FontTest {

using namespace fplayer;
using namespace authoring::swffonts;
using testkit::readMovie;

namespace {

// The pointer is borrowed: it is good while the movie, which the caller holds, keeps the font.
font* font_of(const smart_ptr<movie_def_impl>& m, int id = 1)
{
    return m->get_font(id);
}

// Keeps the movies read by a test alive with their fonts.
struct Movies {
    // Declared before the movies, so it is destroyed after them.
    smart_ptr<player> p{new player(nullptr)};
    std::vector<smart_ptr<movie_def_impl>> kept;
    font* read(const authoring::SwfWriter::Bytes& tags, bool load_shapes = false)
    {
        // The movie is stored before its font is looked up, so the returned pointer outlives this
        // call and stays good as long as this object.
        kept.push_back(readMovie(p, tags, load_shapes));
        return font_of(kept.back());
    }
};

} // namespace

TEST(Font, DefineFont2TablesAndLayout)
{
    Movies movies;
    Font2 f;
    f.wideCodes = true;
    f.wideOffsets = true;
    f.bold = true;
    // Code 0x41 stands for glyphs 0 and 1, with advances 500 and 600, so the lookup below shows
    // which one the code table kept.
    f.codes = {0x41, 0x41, 0x3042};
    Layout l;
    l.ascent = 900;
    l.descent = 200;
    l.advances = {500, 600, 1000};
    l.kerning = {{0x41, 0x3042, -30}, {0x41, 0x3042, -40}};
    f.layout = l;
    font* fnt = movies.read(defineFont2(f));
    ASSERT_NE(nullptr, fnt);
    EXPECT_EQ(3, fnt->get_glyph_count());
    EXPECT_TRUE(fnt->is_bold());
    EXPECT_TRUE(fnt->is_wide_codes());
    EXPECT_FLOAT_EQ(900, fnt->get_ascent());
    glyph g;
    ASSERT_TRUE(fnt->get_glyph(&g, 0x41, 20));
    EXPECT_EQ(1, g.m_glyph_index) << "a code given twice maps to the later index";
    EXPECT_FLOAT_EQ(600, g.m_advance);
    ASSERT_TRUE(fnt->get_glyph(&g, 0x3042, 20));
    EXPECT_FLOAT_EQ(1000, g.m_advance);
    EXPECT_FLOAT_EQ(-40, fnt->get_kerning_adjustment(0x41, 0x3042)) << "the later pair wins";
    EXPECT_FLOAT_EQ(0, fnt->get_kerning_adjustment(0x3042, 0x41));
    EXPECT_FALSE(fnt->get_glyph(&g, 'z', 20));
    // A failed lookup still fills in the glyph: index -1 and the default advance of 512, so a
    // caller can lay out a missing character.
    EXPECT_EQ(-1, g.m_glyph_index);
    EXPECT_FLOAT_EQ(512, g.m_advance);
    EXPECT_FLOAT_EQ(1, fnt->get_units_per_em()) << "no glyph provider";
}

TEST(Font, CodeTableOffsetsThatMissTheData)
{
    Movies movies;
    Font2 f;
    f.codes = {'A', 'B'};
    f.layout = Layout{0, 0, 0, {300, 400}, {}};
    // One expected number serves both tables: the advances follow the codes, so a code table that
    // cannot be found takes the layout with it.
    struct Case {
        bool load_shapes;
        bool at_tag_end;
        int codes;
    } cases[] = {
        {false, false, 2},
        {true, false, 2},
        {false, true, 0}, // skipped outlines and an offset at the tag end: no table, no layout
        {true, true, 0},  // outlines read, and the position is not at the offset
    };
    for (const Case& c : cases) {
        // A copy for each case, so that the changed offset does not reach the next one.
        Font2 g = f;
        if (c.at_tag_end)
            g.codeOffset = 0x4000;
        font* fnt = movies.read(defineFont2(g), c.load_shapes);
        ASSERT_NE(nullptr, fnt);
        // The glyph count is stored ahead of the tables and holds even when they are lost.
        EXPECT_EQ(2, fnt->get_glyph_count());
        EXPECT_EQ(c.codes, fnt->get_code_count()) << c.load_shapes << c.at_tag_end;
        EXPECT_EQ(c.codes, fnt->get_advance_count());
    }
}

TEST(Font, OutlinesAreReadOnlyWhenAsked)
{
    smart_ptr<player> p(new player(nullptr));
    Font2 f;
    f.codes = {'A', 'B'};
    f.shapes = {glyphSquare(400), glyphSquare(800)};
    // The code table must work in both runs: 'B' finds index 1 whether or not its outline was
    // read.
    for (bool load : {false, true}) {
        smart_ptr<movie_def_impl> m = readMovie(p, defineFont2(f), load);
        font* fnt = font_of(m);
        ASSERT_NE(nullptr, fnt);
        EXPECT_EQ(load, fnt->get_glyph_by_index(1) != nullptr);
        // One past the last of the two glyphs gives null, not an invalid read.
        EXPECT_EQ(nullptr, fnt->get_glyph_by_index(2));
        glyph g;
        EXPECT_TRUE(fnt->get_glyph(&g, 'B', 20));
        EXPECT_EQ(1, g.m_glyph_index);
        EXPECT_FLOAT_EQ(512, g.m_advance) << "no layout: the default advance";
    }
}

TEST(Font, DefineFontOffsetsGiveTheGlyphCount)
{
    Movies movies;
    player* p = movies.p.get_ptr();
    // DefineFont stores no count. Its offset table comes first, with two bytes an entry, so the
    // first offset is the size of the table and half of it the number of glyphs: 6 gives 3, and an
    // odd 1 rounds down to 0.
    struct Case {
        std::vector<uint16_t> offsets;
        int glyphs;
    } cases[] = {{{0}, 0}, {{1}, 0}, {{2}, 1}, {{6, 6, 6}, 3}};
    for (const Case& c : cases) {
        font* fnt = movies.read(defineFontRaw(1, c.offsets));
        ASSERT_NE(nullptr, fnt);
        EXPECT_EQ(c.glyphs, fnt->get_glyph_count()) << c.offsets[0];
        // The name a font has until an info tag gives it another.
        EXPECT_STREQ("Times New Roman", fnt->get_name().c_str());
    }
    // Real outlines with the shapes loaded, then the codes from DefineFontInfo2.
    FontInfo info;
    info.tagType = 62;
    info.name = "Info";
    info.italic = true;
    info.codes = {'x', 'y'};
    // The info tag has to follow the font: it names the font by id, and that font must already be
    // loaded.
    smart_ptr<movie_def_impl> m = readMovie(
        p, authoring::swftags::cat({defineFont(1, {glyphSquare(100), glyphSquare(200)}), defineFontInfo(info)}),
        true);
    font* fnt = font_of(m);
    ASSERT_NE(nullptr, fnt);
    EXPECT_NE(nullptr, fnt->get_glyph_by_index(1));
    EXPECT_STREQ("Info", fnt->get_name().c_str());
    EXPECT_TRUE(fnt->is_italic());
    glyph g;
    ASSERT_TRUE(fnt->get_glyph(&g, 'y', 20));
    EXPECT_EQ(1, g.m_glyph_index);
}

TEST(Font, FontInfoForNoGlyphsReadsNameAndFlags)
{
    testkit::PlayerLog log;
    smart_ptr<player> p(new player(nullptr));
    // Both info tags, DefineFontInfo and DefineFontInfo2, have to behave alike here.
    for (uint16_t type : {13, 62}) {
        FontInfo info;
        info.tagType = type;
        info.name = "Renamed";
        info.bold = true;
        info.wideCodes = true;
        // Left without codes, so the font has no glyphs and the info tag has no code table to
        // read; its name and flags must still arrive.
        Font2 f;
        smart_ptr<movie_def_impl> m = readMovie(p, authoring::swftags::cat({defineFont2(f), defineFontInfo(info)}));
        font* fnt = font_of(m);
        ASSERT_NE(nullptr, fnt);
        EXPECT_STREQ("Renamed", fnt->get_name().c_str());
        EXPECT_TRUE(fnt->is_bold());
        EXPECT_EQ(0, fnt->get_code_count());
    }
    FontInfo orphan;
    // No font with this id was defined in the movie, so the tag is reported once and otherwise
    // ignored.
    orphan.id = 9;
    readMovie(p, defineFontInfo(orphan));
    EXPECT_EQ(1, log.count("define_font_info_loader: can't find font w/ id 9"));
}

TEST(Font, DeviceFontEndingAfterTheCountReadsCleanly)
{
    testkit::PlayerLog log;
    smart_ptr<player> p(new player(nullptr));
    // DefineFont2 and DefineFont3.
    for (uint16_t type : {48, 75}) {
        Font2 device;
        device.tagType = type;
        device.name = "_sans";
        device.italic = true;
        // The tag stops right after the glyph count of 0, with no offsets behind it; reading on
        // would take bytes of the next tag.
        device.noOffsetTable = true;
        Font2 next = asciiFont();
        next.id = 2;
        smart_ptr<movie_def_impl> m = readMovie(p, authoring::swftags::cat({defineFont2(device), defineFont2(next)}));
        font* fnt = font_of(m);
        ASSERT_NE(nullptr, fnt) << type;
        EXPECT_STREQ("_sans", fnt->get_name().c_str());
        EXPECT_TRUE(fnt->is_italic());
        EXPECT_EQ(0, fnt->get_glyph_count());
        ASSERT_NE(nullptr, font_of(m, 2)) << "the tag after it still loads";
        // The printable ASCII codes, 0x20 to 0x7E.
        EXPECT_EQ(95, font_of(m, 2)->get_code_count());
    }
    // The older tag's device font: nothing after the id, the codes from DefineFontInfo.
    FontInfo info;
    info.name = "_serif";
    smart_ptr<movie_def_impl> m = readMovie(p, authoring::swftags::cat({defineFontRaw(1, {}), defineFontInfo(info)}));
    ASSERT_NE(nullptr, font_of(m));
    EXPECT_EQ(0, font_of(m)->get_glyph_count());
    EXPECT_STREQ("_serif", font_of(m)->get_name().c_str());
    // Covers every movie read in this test, as the log was started before the first.
    EXPECT_EQ(0, log.errors()) << "a font without glyphs is not corrupt";
}

TEST(Font, AlignZonesMarkTheFinerEm)
{
    // Fails instead of skipping when the font file is missing, because the glyphs below are
    // rendered from it.
    ASSERT_TRUE(testkit::haveDejaVuSans()) << testkit::kDejaVuSans << " missing: scripts/setup.sh installs fonts-dejavu-core";
    testkit::MemoryRenderHandler handler;
    register_fontfile_callback(testkit::dejaVuForEveryName);
    smart_ptr<player_context> context(new player_context());
    context->set_glyph_provider(new glyph_provider(256, 256, false, 1.0f, false, nullptr));
    smart_ptr<player> p(new player(context.get_ptr()));
    Font2 f;
    f.tagType = 75;
    f.codes = {'A', 0x3000};
    f.layout = Layout{0, 0, 0, {12000, 13000}, {}};
    ZoneRecord r;
    r.zones = {{0x3C00, 0x3800}};
    r.maskX = true;
    // Both movies hold the same font tag; the zone tag is the one difference, so any change in the
    // glyphs comes from it.
    smart_ptr<movie_def_impl> plain = readMovie(p, defineFont2(f));
    smart_ptr<movie_def_impl> zoned =
        readMovie(p, authoring::swftags::cat({defineFont2(f), defineFontAlignZones(1, 2, {r, r})}));
    ASSERT_NE(nullptr, font_of(zoned));
    EXPECT_EQ(2, font_of(zoned)->get_zone_record_count());
    EXPECT_EQ(2, font_of(zoned)->get_csm_table_hint());
    glyph a, b;
    ASSERT_TRUE(font_of(plain)->get_glyph(&a, 'A', 24));
    ASSERT_TRUE(font_of(zoned)->get_glyph(&b, 'A', 24));
    ASSERT_NE(nullptr, a.m_image.get_ptr()) << "the device glyph comes first";
    EXPECT_NE(nullptr, a.m_fontkey);
    // Same code and same size, yet the zoned font's advance is 20 times the plain one's: with
    // zones present it is given in the finer units.
    EXPECT_FLOAT_EQ(a.m_advance * 20, b.m_advance);
    EXPECT_FLOAT_EQ(2048, font_of(plain)->get_units_per_em()) << "DejaVu's EM";
    // The callback is global, so it is taken back before other tests run.
    register_fontfile_callback(nullptr);
}

TEST(Font, CopyFromTakesNameFlagsAndMetrics)
{
    Movies movies;
    player* p = movies.p.get_ptr();
    Font2 f;
    f.name = "Source";
    f.italic = true;
    f.codes = {'A'};
    f.layout = Layout{800, 100, 20, {500}, {}};
    font* src = movies.read(defineFont2(f));
    ASSERT_NE(nullptr, src);
    // A new font belonging to no movie, so everything it reports afterwards came from copy_from().
    smart_ptr<font> copy(new font(p));
    copy->copy_from(src);
    EXPECT_STREQ("Source", copy->get_name().c_str());
    EXPECT_TRUE(copy->is_italic());
    EXPECT_FLOAT_EQ(20, copy->get_leading());
    EXPECT_EQ(0, copy->get_glyph_count()) << "glyphs and tables stay behind";
    EXPECT_EQ(0, copy->get_code_count());
}

}  // namespace test_FontTest
}  // namespace
