/*
 * Checks shapes from their tag bytes to the draw calls they cause. Tests build a shape tag, either
 * through the authoring helpers or byte by byte where the counts must be wrong or unusual, and
 * read it into a shape definition. They then look at its paths and styles, draw it into a
 * recorder, hit-test it, or save and reload its tesselated meshes. Drawing fills the mesh cache,
 * so a test that saves the cache has to draw first. The last test takes the whole route through a
 * loaded movie.
 */
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/fplayer/fplayer_shape.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "support/PlayerTestKit.h"
#include "authoring/SwfTags.h"
#include "ShapeTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
namespace test_ShapeTest {

using namespace fplayer;
using namespace authoring::swfshapes;
using authoring::SwfWriter;

namespace {

const Bounds kBounds{0, 1000, 0, 1000};

Bytes square_shape(int tagType, std::vector<Fill> fills = {solid(255, 0, 0)})
{
    return defineShape(tagType, 1, kBounds, fills, {Line{}}, [](Outline& o) {
        o.styles(1, 0, 1).polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    });
}

matrix scaled(float s)
{
    matrix m;
    m.m_[0][0] = m.m_[1][1] = s;
    return m;
}

// The scale goes in through the matrix alone; the separate pixel scale stays 1.
// ZeroScaleDrawsNothing calls display itself to vary the other one.
void draw(const shape_character_def& sh, float scale)
{
    sh.display(scaled(scale), cxform::identity, 1.0f, sh.get_fill_styles(), sh.get_line_styles());
}

// A DefineShape body written by hand: bounds, the given style-array bytes, then one empty outline.
Bytes shape_with_styles(int tagType, const std::function<void(SwfWriter&)>& styles)
{
    SwfWriter b;
    b.u16(1);
    b.rect(0, 100, 0, 100);
    // DefineShape4 has a second rectangle, for the edges, and a flags byte ahead of its style
    // arrays.
    if (tagType == 83) {
        b.rect(0, 100, 0, 100);
        b.u8(0x02);
    }
    styles(b);
    // Four bits each for the fill and line index widths, both zero, then six zero bits: a non-edge
    // record with no flags, which ends the outline.
    b.ub(0, 8);
    b.ub(0, 6);
    SwfWriter t;
    t.tag((uint16_t)tagType, b.data());
    return t.data();
}

std::string cache_bytes(shape_character_def& sh)
{
    ut_file out(ut_file::memory_buffer);
    sh.output_cached_data(&out);
    // The position after writing is the length, so it has to be taken before the rewind below.
    const int n = out.get_position();
    std::string bytes((size_t)n, '\0');
    out.set_position(0);
    out.read_bytes(&bytes[0], n);
    return bytes;
}

void load_cache(shape_character_def& sh, const std::string& bytes)
{
    ut_file in(ut_file::memory_buffer, (int)bytes.size(), bytes.data());
    sh.input_cached_data(&in);
}

} // namespace

// Solid fill records without their count.
void raw_solid_fills(SwfWriter& w, int tagType, int n)
{
    for (int i = 0; i < n; ++i) {
        w.u8(0x00);
        w.u8(1);
        w.u8(2);
        w.u8(3);
        // Tags after DefineShape2 (22) store colours with alpha, so a record is 5 bytes there and
        // 4 before.
        if (tagType > 22)
            w.u8(4);
    }
}

void raw_lines(SwfWriter& w, int tagType, int n)
{
    for (int i = 0; i < n; ++i) {
        w.u16(20);
        if (tagType == 83)
            w.u16(0); // LINESTYLE2 flags
        for (int k = 0; k < (tagType > 22 ? 4 : 3); ++k)
            w.u8(9);
    }
}

// Each body holds exactly as many records as its count claims, so a count or record size misread
// for one version shifts everything after it and shows up in the sizes, the colour or the log.
TEST(ShapeReader, StyleCountsByTagType)
{
    for (int tagType : {2, 22, 32, 83}) {
        SCOPED_TRACE(tagType);
        // A fill count byte of 255: DefineShape takes it as is, later versions read a u16 after it.
        const int fills = tagType == 2 ? 255 : 3;
        const Bytes tag = shape_with_styles(tagType, [&](SwfWriter& w) {
            w.u8(255);
            if (tagType != 2)
                w.u16(3);
            raw_solid_fills(w, tagType, fills);
            // A line count of 255 is followed by a u16 in every version.
            w.u8(255);
            w.u16(2);
            raw_lines(w, tagType, 2);
        });
        testkit::PlayerLog log;
        smart_ptr<shape_character_def> sh = shapetest::read_shape(tag);
        EXPECT_EQ(fills, sh->get_fill_styles().size());
        EXPECT_EQ(2, sh->get_line_styles().size());
        // The second line is the one to check: it is right only if the first was read at its full
        // length. Without alpha in the file, the colour comes out opaque.
        EXPECT_EQ(rgba(9, 9, 9, tagType > 22 ? 9 : 255), sh->get_line_styles()[1].m_color);
        EXPECT_EQ(0, log.errors());
    }
}

TEST(ShapeReader, LyingStyleCountStopsAtTheTagEnd)
{
    // The count claims 65,535 fills, but two records of 5 bytes follow, and then only the two
    // bytes of the outline.
    const Bytes tag = shape_with_styles(32, [](SwfWriter& w) {
        w.u8(255);
        w.u16(65535);
        raw_solid_fills(w, 32, 2);
    });
    testkit::PlayerLog log;
    smart_ptr<shape_character_def> sh = shapetest::read_shape(tag);
    EXPECT_LE(sh->get_fill_styles().size(), 20);
    EXPECT_LE(sh->get_fill_styles().capacity(), 64) << "the room taken follows the tag's bytes, not the count";
    EXPECT_GT(log.errors(), 0);
    // What was read before the end must still be displayable.
    draw(*sh, 1.0f);
}

TEST(ShapeReader, PathsStylesAndNewStyleBases)
{
    const Bytes tag = defineShape(32, 1, kBounds, {solid(1, 0, 0), solid(2, 0, 0)}, {Line{}}, [](Outline& o) {
        // The pen goes from (100, 100) to (200, 100) and then (200, 200), which is where the
        // second path has to start.
        o.styles(2, 0, 1).moveTo(100, 100).lineBy(100, 0).lineBy(0, 100);
        // A style change on a path with edges closes it; the next path starts at the pen.
        o.styles(1, -1, -1).lineBy(-100, 0);
        // A change on a path without edges changes it in place.
        o.moveTo(500, 500).styles(-1, 2, -1).curveBy(50, -50, 50, 50);
        o.newStyles({solid(3, 0, 0)}, {Line{}, Line{}}, 1, 2);
        o.styles(1, -1, 2).moveTo(0, 0).lineBy(10, 10);
    });
    smart_ptr<shape_character_def> sh = shapetest::read_shape(tag);
    const array<path>& p = sh->get_paths();
    ASSERT_EQ(5, p.size());
    EXPECT_EQ(2, p[0].m_fill0);
    EXPECT_EQ(1, p[0].m_line);
    EXPECT_EQ(2, p[0].m_edge_count);
    EXPECT_EQ(1, p[1].m_fill0);
    EXPECT_EQ(1, p[1].m_line) << "styles not named stay";
    EXPECT_EQ(200, p[1].m_ax);
    EXPECT_EQ(200, p[1].m_ay);
    EXPECT_EQ(500, p[2].m_ax);
    EXPECT_EQ(2, p[2].m_fill1);
    EXPECT_FALSE(sh->edge_of(p[2], 0).is_straight());
    // Curve deltas chain: the control point is 500 + 50 = 550, and the anchor is counted from
    // there, 550 + 50 = 600.
    EXPECT_EQ(550, sh->edge_of(p[2], 0).m_cx);
    EXPECT_EQ(600, sh->edge_of(p[2], 0).m_ax);
    // The new style block leaves a path of its own, a marker without edges.
    EXPECT_TRUE(p[3].m_new_shape);
    EXPECT_EQ(0, p[3].m_edge_count);
    // Index 1 of the second block is the first style after the first block.
    EXPECT_EQ(3, p[4].m_fill0);
    EXPECT_EQ(3, p[4].m_line);
    EXPECT_EQ(3, sh->get_fill_styles().size());
    EXPECT_EQ(3, sh->get_line_styles().size());
    // The paths take their runs of the shape's one edge list in order, and the list keeps no spare room.
    const int first[] = {0, 2, 3, 4, 4};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(first[i], p[i].m_first_edge) << i;
    EXPECT_EQ(5, sh->get_edges().size());
    EXPECT_EQ(5, sh->get_edges().capacity());
    EXPECT_EQ(3, sh->get_fill_styles().capacity());
    EXPECT_EQ(3, sh->get_line_styles().capacity());
}

TEST(ShapeReader, DefineShape4ReadsEdgeBoundsAndStrokeFlags)
{
    // If the second rectangle or the flags byte were not consumed, the styles and edges would be
    // read from the wrong offset and the four edges would not come out.
    smart_ptr<shape_character_def> sh = shapetest::read_shape(square_shape(83));
    rect b;
    sh->get_bound(&b);
    EXPECT_EQ(1000, b.m_x_max);
    EXPECT_EQ(1, sh->get_paths().size());
    EXPECT_EQ(4, sh->get_paths()[0].m_edge_count);
}

TEST(ShapeReader, NonFiniteEdgeCoordinatesAreZero)
{
    // 3e38 times 10 is beyond the largest float, about 3.4e38, and becomes infinity. The 5 shows
    // that a finite coordinate beside the bad ones is kept.
    const edge e(INFINITY, NAN, 3e38f * 10, 5);
    EXPECT_EQ(0, e.m_cx);
    EXPECT_EQ(0, e.m_cy);
    EXPECT_EQ(0, e.m_ax);
    EXPECT_EQ(5, e.m_ay);
}

TEST(ShapeDisplay, DrawsStripsPerStyleThenLines)
{
    shapetest::ShapeRecorder rh;
    smart_ptr<shape_character_def> sh = shapetest::read_shape(square_shape(32));
    draw(*sh, 1.0f);
    ASSERT_EQ(2u, rh.draws.size());
    EXPECT_EQ("strip", rh.draws[0].what);
    EXPECT_EQ("colour 0 255,0,0,255", rh.draws[0].style);
    EXPECT_NEAR(1e6, shapetest::strip_area(rh.draws[0].coords), 1);
    EXPECT_EQ("lines", rh.draws[1].what);
    // Five points of x and y: the four corners and the first one again to close the square.
    EXPECT_EQ(10u, rh.draws[1].coords.size());
}

TEST(ShapeDisplay, StyleIndexOutsideTheArraysDrawsNothingThere)
{
    const Bytes tag = defineShape(32, 1, kBounds, {solid(1, 2, 3)}, {}, [](Outline& o) {
        o.styles(9, 0, 7).polygon({{0, 0}, {100, 0}, {100, 100}});
        o.styles(1, 0, 0).polygon({{200, 0}, {300, 0}, {300, 100}});
    });
    shapetest::ShapeRecorder rh;
    smart_ptr<shape_character_def> sh = shapetest::read_shape(tag);
    draw(*sh, 1.0f);
    ASSERT_EQ(1u, rh.draws.size());
    EXPECT_EQ("colour 0 1,2,3,255", rh.draws[0].style);
}

TEST(ShapeDisplay, ZeroScaleDrawsNothing)
{
    shapetest::ShapeRecorder rh;
    smart_ptr<shape_character_def> sh = shapetest::read_shape(square_shape(32));
    // Zero arrives by both routes, first in the matrix and then as the pixel scale. Neither may
    // leave a mesh set in the cache.
    draw(*sh, 0.0f);
    sh->display(scaled(1.0f), cxform::identity, 0.0f, sh->get_fill_styles(), sh->get_line_styles());
    EXPECT_TRUE(rh.draws.empty());
    EXPECT_EQ(0, sh->cached_mesh_count());
}

TEST(ShapeDisplay, CacheIsReusedOverAZoom)
{
    const Bytes tag = defineShape(32, 1, kBounds, {solid(1, 2, 3)}, {}, [](Outline& o) {
        o.styles(1, 0, 0).moveTo(0, 0).curveBy(500, 1000, 500, -1000).lineBy(-1000, 0);
    });
    smart_ptr<shape_character_def> sh = shapetest::read_shape(tag);
    draw(*sh, 1.0f);
    ASSERT_EQ(1, sh->cached_mesh_count());
    const mesh_set* first = sh->cached_mesh(0);
    EXPECT_FLOAT_EQ(15.0f, first->get_error_tolerance()) << "0.75 of twenty twips per pixel";
    // Steps of 0.125 are exact in binary, so the loop does reach 4. At 1.375 a pixel is 20 / 1.375
    // = 14.5 twips, finer than the first set's 15, so a second set is needed, built at about 10.9.
    for (float s = 1.0f; s <= 4.0f; s += 0.125f)
        draw(*sh, s);
    // Each set serves a 4/3 range of scales (built at 0.75 of the need, kept until three times finer).
    EXPECT_LE(sh->cached_mesh_count(), 5);
    // Sets are kept from coarse to fine.
    for (int i = 1; i < sh->cached_mesh_count(); ++i)
        EXPECT_GT(sh->cached_mesh(i - 1)->get_error_tolerance(), sh->cached_mesh(i)->get_error_tolerance());
    const int sets = sh->cached_mesh_count();
    // Returning to the first scale must find the first set again, the same object, with nothing
    // rebuilt or dropped.
    draw(*sh, 1.0f);
    EXPECT_EQ(sets, sh->cached_mesh_count());
    EXPECT_EQ(first, sh->cached_mesh(0));
    sh->flush_cache();
    EXPECT_EQ(0, sh->cached_mesh_count());
}

TEST(ShapeHitTest, CountsCrossingsOfStraightAndCurvedEdges)
{
    // A cap: a curve from (0, 0) bulging down to y = 500 at x = 500, closed by a straight line back.
    const Bytes tag = defineShape(32, 1, Bounds{-100, 1100, -100, 1100}, {solid(1, 2, 3)}, {}, [](Outline& o) {
        // The curve is at x = 1000t, y = 2000t(1 - t). At y = 250 it passes x = 146 and x = 854,
        // so a ray to the right from (500, 250) crosses it once, which is odd and inside, while
        // one from (1050, 250) crosses nothing. The bound is wider than the cap so that the near
        // misses get as far as the crossing count.
        o.styles(1, 0, 0).moveTo(0, 0).curveBy(500, 1000, 500, -1000).lineBy(-1000, 0);
    });
    smart_ptr<shape_character_def> sh = shapetest::read_shape(tag);
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {
        {500, 250, true},
        {500, 600, false},
        {1050, 250, false},
        // The ray from left of the apex is tangent to the curve: two roots, even, outside.
        {-50, 500, false},
        // On the horizontal straight edge: that edge does not count.
        {500, 0, false},
        {5000, 250, false}, // outside the bound
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, sh->point_test_local(c.x, c.y)) << c.x << "," << c.y;
}

TEST(ShapeHitTest, OnlyTheLeftFillTakesPart)
{
    smart_ptr<shape_character_def> sh = shapetest::read_shape(square_shape(32));
    EXPECT_TRUE(sh->point_test_local(500, 500));
    const Bytes no_left = defineShape(32, 1, kBounds, {solid(1, 2, 3)}, {}, [](Outline& o) {
        o.styles(-1, 1, -1).polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    });
    // fill0 0 still takes part (only a negative one is left out): the crossing count decides.
    EXPECT_TRUE(shapetest::read_shape(no_left)->point_test_local(500, 500));
}

TEST(MeshCache, RoundTripKeepsEveryMeshSet)
{
    smart_ptr<shape_character_def> sh = shapetest::read_shape(square_shape(32));
    draw(*sh, 1.0f);
    // At ten times the scale a pixel is 2 twips, far finer than the first set's 15, so this
    // display adds a second set.
    draw(*sh, 10.0f);
    ASSERT_EQ(2, sh->cached_mesh_count());
    const std::string bytes = cache_bytes(*sh);

    smart_ptr<shape_character_def> copy = shapetest::read_shape(square_shape(32));
    load_cache(*copy, bytes);
    ASSERT_EQ(2, copy->cached_mesh_count());
    // Writing the loaded cache out again compares every stored value at once, without naming the
    // fields.
    EXPECT_EQ(bytes, cache_bytes(*copy));
    // Created after the load, so it records the copy's display only: one strip and one line.
    shapetest::ShapeRecorder rh;
    draw(*copy, 1.0f);
    EXPECT_EQ(2, copy->cached_mesh_count()) << "no tesselation on first display";
    EXPECT_EQ(2u, rh.draws.size());
}

TEST(MeshCache, BadRecordsDropTheCache)
{
    smart_ptr<shape_character_def> sh = shapetest::read_shape(square_shape(32));
    draw(*sh, 1.0f);
    const std::string good = cache_bytes(*sh);
    std::vector<std::string> bad;
    // The loop stops short of the full size, so each of these prefixes lacks at least one byte.
    // The first is empty.
    for (size_t n = 0; n < good.size(); n += 3)
        bad.push_back(good.substr(0, n)); // truncated anywhere
    std::string lying = good;
    lying[8] = (char)0xFF; // a layer count far beyond the bytes
    lying[9] = (char)0xFF;
    bad.push_back(lying);
    std::string huge_floats = good;
    // Little-endian 0x01000000 is 16,777,216. The length is passed because the literal begins with
    // zero bytes and would otherwise give an empty string.
    huge_floats.replace(17, 4, std::string("\x00\x00\x00\x01", 4)); // a strip of 16M floats
    bad.push_back(huge_floats);
    std::string negative = good;
    // The record opens with the number of mesh sets, here -1.
    negative.replace(0, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    bad.push_back(negative);
    for (const std::string& b : bad) {
        testkit::PlayerLog log;
        smart_ptr<shape_character_def> copy = shapetest::read_shape(square_shape(32));
        load_cache(*copy, b);
        EXPECT_EQ(0, copy->cached_mesh_count()) << b.size();
        // Prefixes of 0 and 3 bytes cannot hold even the leading count, so no logged error is
        // demanded of them; the cache must be empty all the same.
        if (b.size() >= 4 && b != good.substr(0, 4)) {
            EXPECT_GT(log.errors(), 0);
        }
        draw(*copy, 1.0f);
        EXPECT_EQ(1, copy->cached_mesh_count()) << "tesselates on first display";
    }
    smart_ptr<shape_character_def> empty = shapetest::read_shape(square_shape(32));
    // A count of zero is a complete record with no sets in it.
    load_cache(*empty, std::string(4, '\0'));
    EXPECT_EQ(0, empty->cached_mesh_count());
}

// A movie's DefineShape3, placed and displayed by the player, reaches the render handler.
TEST(ShapeLoader, PlacedShapeDrawsThroughThePlayer)
{
    namespace tags = authoring::swftags;
    testkit::MemoryMovies files;
    shapetest::ShapeRecorder rh;
    SwfWriter::MovieHeader h;
    h.width = 960 * 20;
    h.height = 640 * 20;
    SwfWriter::Matrix m;
    m.translateX = 2000;
    files.add("shape.swf", SwfWriter::movie(h, tags::cat({square_shape(32, {solid(0, 255, 0)}),
                                                         tags::placeObject(1, 1, m), tags::showFrame()}),
                                            false));
    smart_ptr<player> p(new player(nullptr));
    smart_ptr<root> r = p->load_file("shape.swf");
    ASSERT_TRUE(r);
    r->display();
    ASSERT_FALSE(rh.draws.empty());
    EXPECT_EQ("colour 0 0,255,0,255", rh.draws[0].style);
    // The placement's 2000 twips must arrive as the x translation of the matrix given to the
    // handler.
    EXPECT_EQ(2000, rh.current_matrix.m_[0][2]);
    // In twips the point is (2500, 500), which the placement maps to (500, 500), the middle of the
    // square. The call has only to return; its result is not compared.
    character* shape = r->get_root_movie()->get_topmost_mouse_entity(2500 / 20.0f, 500 / 20.0f);
    (void)shape;
    // As in ScriptRig, the root is released before its player.
    r = nullptr;
    p = nullptr;
}

}  // namespace test_ShapeTest
}  // namespace
