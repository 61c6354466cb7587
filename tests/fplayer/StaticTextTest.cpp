/*
 * Checks two halves of static text: parsing text tags into glyph records, and turning such records
 * into draw calls. The parsing tests build tag bytes with the authoring helpers, load them through
 * readMovie and inspect the resulting text_character_def. The drawing tests skip parsing: they
 * build records by hand, pass them to display_glyph_records with the root clip of a TextRig, and
 * compare the calls captured in its GlyphRecorder with worked-out coordinates, scales and colours.
 */
#include "fplayer/src/fplayer/fplayer_font.h"
#include "fplayer/src/fplayer/fplayer_text.h"
#include "fplayer/src/fplayer/glyph_provider.h"
#include "fplayer/src/fplayer/root.h"
#include "support/DejaVuFont.h"
#include "support/GlyphRecorder.h"
#include "authoring/SwfFonts.h"
#include "support/SwfMovieReader.h"
#include "support/PlayerTestKit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {
namespace test_StaticTextTest {

using namespace fplayer;
using namespace authoring::swffonts;
using testkit::readMovie;

namespace {

// A player whose context holds a device glyph provider of the given scale, and its root clip.
struct TextRig {
    // The recorder and the in-memory files come first, so they exist before the context and player
    // are built and outlive them when members are destroyed in reverse order.
    testkit::GlyphRecorder handler;
    testkit::MemoryMovies files;
    smart_ptr<player_context> context{new player_context()};
    smart_ptr<player> p;
    smart_ptr<root> r;

    // Loads a one-frame movie made of the given tags plus a show-frame tag. The glyph provider
    // must be in the context before the player is created from it; scale goes to that provider
    // alone and does not resize the movie.
    explicit TextRig(float scale = 1.0f, const authoring::SwfWriter::Bytes& tags = {})
    {
        register_fontfile_callback(testkit::dejaVuForEveryName);
        context->set_glyph_provider(new glyph_provider(256, 256, false, scale, false, nullptr));
        p = new player(context.get_ptr());
        authoring::SwfWriter::MovieHeader h;
        h.frameCount = 1;
        files.add("t.swf", authoring::SwfWriter::movie(h, authoring::swftags::cat({tags, authoring::swftags::showFrame()}),
                                                     false));
        r = p->load_file("t.swf");
    }
    ~TextRig()
    {
        // Both references are dropped by hand because members are destroyed only after this body
        // has run, when the font callback would already be cleared.
        r = nullptr;
        p = nullptr;
        register_fontfile_callback(nullptr);
    }
    character* ch() { return r->get_root_movie(); }
    movie_definition_sub* def() { return r->get_movie_definition(); }
};

// Builds one record in opaque red, which makes an override colour easy to tell apart. The font may
// be null, but then the caller has to clear m_font_by_id, or the record counts as having an
// undefined font and is skipped.
text_glyph_record record_of(font* f, float height, std::vector<glyph> glyphs)
{
    text_glyph_record rec;
    rec.m_style.m_font = f;
    rec.m_style.m_text_height = height;
    rec.m_style.m_color = rgba(255, 0, 0, 255);
    for (const glyph& g : glyphs)
        rec.m_glyphs.push_back(g);
    return rec;
}

// Sets only the advance and leaves the glyph index at its default. The drawing tests expect such a
// glyph to appear as a closed box instead of leaving a gap.
glyph missing(float advance = 512)
{
    glyph g;
    g.m_advance = advance;
    return g;
}

} // namespace

TEST(StaticText, StyleRecordsAndGlyphCountsAlternate)
{
    smart_ptr<player> p(new player(nullptr));
    Text t;
    TextRecord first;
    first.fontId = 1;
    first.height = 300;
    first.colour = std::vector<uint8_t>{10, 20, 30};
    first.x = 100;
    first.y = 400;
    // The negative advance shows that advances are read as signed. Two glyphs here against one in
    // the next record show that each count ends its own list.
    first.glyphs = {{3, 250}, {4, -20}};
    TextRecord second; // an offset only: font, colour and height carry over
    second.y = 800;
    second.glyphs = {{5, 90}};
    t.records = {first, second};
    // The settings tag refers to text 2, defined just before it, and its values must end up on
    // that same definition.
    smart_ptr<movie_def_impl> m =
        readMovie(p.get_ptr(), authoring::swftags::cat({defineText(t), csmTextSettings(2, 1, 2, 1.5f, -0.5f)}));
    auto* def = static_cast<text_character_def*>(m->get_character_def(2));
    ASSERT_NE(nullptr, def);
    array<text_glyph_record>& recs = def->records();
    ASSERT_EQ(2, recs.size());
    // The second record wrote none of these three values, so they can only come from the first.
    EXPECT_EQ(1, recs[1].m_style.m_font_id);
    EXPECT_FLOAT_EQ(300, recs[1].m_style.m_text_height);
    EXPECT_EQ(rgba(10, 20, 30, 255), recs[1].m_style.m_color);
    EXPECT_TRUE(recs[0].m_style.m_has_x_offset);
    EXPECT_FALSE(recs[1].m_style.m_has_x_offset) << "x resets without bit 0x01";
    EXPECT_FLOAT_EQ(0, recs[1].m_style.m_x_offset);
    EXPECT_FLOAT_EQ(800, recs[1].m_style.m_y_offset);
    ASSERT_EQ(2, recs[0].m_glyphs.size());
    EXPECT_EQ(4, recs[0].m_glyphs[1].m_glyph_index);
    EXPECT_FLOAT_EQ(-20, recs[0].m_glyphs[1].m_advance);
    EXPECT_EQ(5, recs[1].m_glyphs[0].m_glyph_index);
    EXPECT_TRUE(def->csm().m_use_flash_type);
    EXPECT_EQ(2, def->csm().m_grid_fit);
    EXPECT_FLOAT_EQ(-0.5f, def->csm().m_sharpness);
    EXPECT_FLOAT_EQ(2000, def->bound().m_x_max);
}

TEST(StaticText, DefineText2ReadsAlpha)
{
    smart_ptr<player> p(new player(nullptr));
    // Type 11 stores three colour bytes and must yield an alpha of 255; type 33 stores a fourth,
    // here 40. Checking blue as well shows that the alpha byte did not shift the other channels.
    for (uint16_t type : {11, 33}) {
        Text t;
        t.tagType = type;
        TextRecord r;
        r.fontId = 1;
        r.colour = type == 11 ? std::vector<uint8_t>{1, 2, 3} : std::vector<uint8_t>{1, 2, 3, 40};
        r.glyphs = {{0, 10}};
        t.records = {r};
        smart_ptr<movie_def_impl> m = readMovie(p.get_ptr(), defineText(t));
        auto* def = static_cast<text_character_def*>(m->get_character_def(2));
        ASSERT_NE(nullptr, def);
        ASSERT_EQ(1, def->records().size());
        EXPECT_EQ(type == 11 ? 255 : 40, def->records()[0].m_style.m_color.m_a);
        EXPECT_EQ(3, def->records()[0].m_style.m_color.m_b);
    }
}

// The expected scale is text height over the glyph's unit square: 240 / 1024 at provider scale 1,
// and half of that at scale 2. A font with alignment zones uses a square 20 times larger, so 1024
// * 20 = 20480.
TEST(StaticText, GlyphScaleFollowsHeightProviderScaleAndZones)
{
    ASSERT_TRUE(testkit::haveDejaVuSans()) << testkit::kDejaVuSans << " missing: scripts/setup.sh installs fonts-dejavu-core";
    ZoneRecord z;
    const authoring::SwfWriter::Bytes zoned = authoring::swftags::cat(
        {defineFont2(Font2{1, 75, "Z", false, false, false, false, false, false, false, {'A'}, {}, {}, {}}),
         defineFontAlignZones(1, 0, {z})});
    struct Case {
        float ps;
        bool zones;
        float scale;
    } cases[] = {{1, false, 240.0f / 1024}, {2, false, 240.0f / 2048}, {1, true, 240.0f / 20480}};
    for (const Case& c : cases) {
        TextRig rig(c.ps, zoned);
        // All cases load the same tags, but only the zoned one looks its font up. The others draw
        // with a null font, which works because m_font_by_id is set to false for them below.
        font* f = c.zones ? rig.def()->get_font(1) : nullptr;
        ASSERT_TRUE(!c.zones || f);
        array<text_glyph_record> recs;
        recs.push_back(record_of(f, 240, {missing(100), missing()}));
        recs[0].m_style.m_font_by_id = c.zones;
        display_glyph_records(nullptr, rig.ch(), recs, rig.def(), nullptr, 0, 0, 0);
        ASSERT_EQ(2u, rig.handler.draws.size());
        EXPECT_FLOAT_EQ(c.scale, rig.handler.draws[0].m.m_[0][0]) << c.ps << c.zones;
        EXPECT_FLOAT_EQ(c.scale, rig.handler.draws[1].m.m_[1][1]);
        // The advance is added to the pen as it stands: 100 stays 100 although the glyph itself is
        // scaled by less than a quarter.
        EXPECT_FLOAT_EQ(100, rig.handler.draws[1].m.m_[0][2]) << "the pen moved by the first advance";
        // Five x, y pairs, the last repeating the first to close the outline. They are in glyph
        // units before the matrix applies, so one box fits all three cases.
        const std::vector<float> box = {32, 32, 480, 32, 480, -656, 32, -656, 32, 32};
        EXPECT_EQ(box, rig.handler.draws[0].points);
    }
}

TEST(StaticText, UnderlineOverrideColourAndMissingBox)
{
    TextRig rig;
    glyph outline_less; // an index with no outline: only the underline shows
    outline_less.m_glyph_index = 0;
    outline_less.m_advance = 200;
    array<text_glyph_record> recs;
    // A height of 1024 gives a scale of 1, so the expected coordinates can be read directly as
    // glyph units.
    recs.push_back(record_of(nullptr, 1024, {outline_less, missing()}));
    recs[0].m_style.m_font_by_id = false;
    recs[0].m_style.m_underline = true;
    const rgba override_colour(0, 0, 0, 128);
    display_glyph_records(nullptr, rig.ch(), recs, rig.def(), &override_colour, 0, 0, 0);
    ASSERT_EQ(2u, rig.handler.draws.size()) << "the missing glyph draws its box and no underline";
    // The line runs from the pen at 0 to the glyph's advance of 200, at 60 below the baseline.
    const std::vector<float> underline = {0, 60, 200, 60};
    EXPECT_EQ(underline, rig.handler.draws[0].points);
    EXPECT_EQ(rgba(0, 0, 0, 128), rig.handler.draws[0].colour);
    EXPECT_EQ(10u, rig.handler.draws[1].points.size());
}

TEST(StaticText, UndefinedFontSkipsTheRecordAndPicturesShowHalfTheirTexture)
{
    testkit::PlayerLog log;
    TextRig rig;
    array<text_glyph_record> recs;
    recs.push_back(record_of(nullptr, 240, {missing()}));
    // m_font_by_id keeps its default here, so the null font is treated as a failed lookup of id
    // 77. That costs one logged error and this record only; the next one must still draw.
    recs[0].m_style.m_font_id = 77;
    glyph picture;
    picture.m_kind = 2;
    picture.m_image = rig.handler.create_bitmap_info_empty();
    picture.m_bounds = rect(0, 400, 0, 300);
    recs.push_back(record_of(nullptr, 1024, {picture}));
    recs[1].m_style.m_font_by_id = false;
    display_glyph_records(nullptr, rig.ch(), recs, rig.def(), nullptr, 0, 0, 0);
    EXPECT_EQ(1, log.count("error: text style with undefined font; font_id = 77"));
    ASSERT_EQ(1u, rig.handler.draws.size());
    const testkit::GlyphRecorder::Draw& d = rig.handler.draws[0];
    EXPECT_FLOAT_EQ(0.5f, d.uv.m_x_max);
    EXPECT_FLOAT_EQ(0.5f, d.uv.m_y_max);
    // Picture bounds are given upwards from the baseline while the screen's y grows downwards, so
    // a top of 300 becomes -300.
    EXPECT_FLOAT_EQ(-300, d.coords.m_y_min);
    EXPECT_FLOAT_EQ(400, d.coords.m_x_max);
}

TEST(StaticText, DeviceGlyphsDrawFromTheirCacheRegions)
{
    ASSERT_TRUE(testkit::haveDejaVuSans()) << testkit::kDejaVuSans << " missing: scripts/setup.sh installs fonts-dejavu-core";
    TextRig rig;
    smart_ptr<font> f(new font(rig.p.get_ptr()));
    glyph g;
    ASSERT_TRUE(f->get_glyph(&g, 'H', 24));
    // The code and pixel size are filled in by hand after the lookup; together with the font key
    // they are what identifies the glyph's region in the cache.
    g.m_code = 'H';
    g.m_pixel_size = 24;
    glyph_texture_cache* cache = rig.context->get_glyph_provider()->get_texture_cache();
    ASSERT_EQ(cache->get_bitmap_info(), g.m_image.get_ptr());
    array<text_glyph_record> recs;
    recs.push_back(record_of(f.get_ptr(), 480, {g}));
    // The same record is drawn without and with a glow, and the draws are cleared in between so
    // that index 0 belongs to the current pass.
    for (int glow : {0, 3}) {
        rig.handler.draws.clear();
        display_glyph_records(nullptr, rig.ch(), recs, rig.def(), nullptr, (uint8_t)glow, 0, 0);
        ASSERT_EQ(1u, rig.handler.draws.size());
        const testkit::GlyphRecorder::Draw& d = rig.handler.draws[0];
        EXPECT_EQ(cache->get_bitmap_info(), d.bi);
        EXPECT_GE(d.uv.m_x_min, 0);
        EXPECT_LE(d.uv.m_x_max, 1);
        EXPECT_LT(d.uv.m_x_min, d.uv.m_x_max);
        rect plain;
        glyph_texture_cache::filter_info none;
        // The region is looked up without a filter, so its width excludes the glow. One pixel is
        // 1024 / 24 units, so a glow of 3 on both sides adds 2 * 3 * 1024 / 24 = 256.
        ASSERT_TRUE(cache->get_glyph_region('H', g.m_fontkey, 24, none, plain));
        // The quad spans the covered part of the region, in 1024ths of the pixel size, plus the glow border.
        const float width = g.m_bounds.m_x_max * plain.width() * 1024 / 24 + 2 * glow * 1024.0f / 24;
        EXPECT_NEAR(width, d.coords.width(), 0.01f) << glow;
    }
}

}  // namespace test_StaticTextTest
}  // namespace
