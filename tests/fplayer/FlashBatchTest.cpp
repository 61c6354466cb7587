// The Flash batcher, the render handler's vertex work, the bitmaps and the triangle intersector on
// a recording video driver: what one flush draws, when flushes happen, pixel snapping, the scale
// hint, the bitmap pool and the overlap of two triangles.
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/region_intersector.h"
#include "fplayer/src/fplayer/render_handler_eng.h"
#include "fplayer/src/fplayer/tag_loader.h"
#include "fplayer/src/fplayer/tesselator_accepter.h"
#include "support/TestTexture.h"
#include "support/VideoTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace test_FlashBatchTest {

using namespace eng;
using namespace fplayer;

namespace {

// Keeps what each draw was asked to draw.
class DrawRecorder : public testkit::VideoTestDriver {
public:
    struct SDrawn {
        // Vertices takes the draw's VertexEnd, the end of the vertex range it reads. That equals a
        // count when the range starts at 0.
        u32 Elements, Vertices;
        u16 Type;
    };
    void drawImpl(const boost::intrusive_ptr<const video::CVertexStreams>& streams,
                  const video::CPrimitiveStream& p, video::CDriverBinding** binding) override
    {
        // The numbers are copied here because p is a reference to the caller's primitive. The call
        // is then passed on, so the base driver still does its own work for the draw.
        Drawn.push_back({p.ElementCount, p.VertexEnd, p.PrimitiveType});
        VideoTestDriver::drawImpl(streams, p, binding);
    }
    std::vector<SDrawn> Drawn;
};

// The x values run x0, x0 + 1, ... so a test can tell which vertex landed where, and y alternates
// 0, 1 so that no triangle is degenerate. A strip of n vertices makes n - 2 triangles.
std::vector<Vertex> strip(int n, float x0)
{
    std::vector<Vertex> v(n);
    for (int i = 0; i < n; i++) {
        v[i] = Vertex();
        v[i].x = x0 + i;
        v[i].y = (float)(i & 1);
    }
    return v;
}

// The members are built in this order and destroyed in reverse: the renderer keeps the addresses
// of the driver and the context, so it has to be declared after both.
struct Batch : ::testing::Test {
    Batch() : Renderer(&Driver) { Renderer.setContext(&Context); }
    DrawRecorder Driver;
    player_context Context;
    BufferedRenderer Renderer;
};

boost::intrusive_ptr<video::ITexture> texture(video::IVideoDriver* d, const char* name, video::E_PIXEL_FORMAT f)
{
    // The false makes the pointer take over the reference the new texture is born with instead of
    // adding one; with true the texture would never be freed.
    return boost::intrusive_ptr<video::ITexture>(
        new testkit::TestTexture(name, video::STextureDesc(video::ETT_2D, f, video::ETL_LINEAR, 0, 4, 4, 1, false, false), d),
        false);
}

} // namespace

TEST_F(Batch, TwoStripsJoinIntoOneWithDegenerateTriangles)
{
    const std::vector<Vertex> a = strip(4, 0), b = strip(4, 10);
    // A queued strip ends with its last vertex twice, so this leaves five vertices: 0, 1, 2, 3, 3.
    Renderer.queueBuffer(a.data(), 4, video::EPT_TRIANGLE_STRIP);
    // Joining repeats the new strip's first vertex too, giving 10, 10, 11, 12, 13, 13: six more,
    // hence 11. The triangles that span the join, (2, 3, 3), (3, 3, 10), (3, 10, 10) and (10, 10,
    // 11), have no area, so the two strips stay visibly apart.
    Renderer.queueBuffer(b.data(), 4, video::EPT_TRIANGLE_STRIP);
    ASSERT_EQ(11, Renderer.getVertexCount());
    ASSERT_EQ(11, Renderer.getIndexCount());
    const float expected[11] = {0, 1, 2, 3, 3, 10, 10, 11, 12, 13, 13};
    for (int i = 0; i < 11; i++) {
        EXPECT_EQ(i, Renderer.getIndices()[i]);
        EXPECT_EQ(expected[i], Renderer.getVertices()[i].x) << "vertex " << i;
    }
    Renderer.flush();
    ASSERT_EQ(1u, Driver.Drawn.size());
    EXPECT_EQ(11u, Driver.Drawn[0].Elements);
    EXPECT_EQ(video::EPT_TRIANGLE_STRIP, Driver.Drawn[0].Type);

    // The flush above emptied the buffers, so the count starts again: three vertices and the
    // doubled last one make 4.
    const std::vector<Vertex> c = strip(3, 0);
    Renderer.queueBuffer(c.data(), 3, video::EPT_TRIANGLE_STRIP);
    EXPECT_EQ(4, Renderer.getVertexCount()) << "a lone strip ends with its last vertex twice";
}

TEST_F(Batch, FlushCauses)
{
    // The first strip of each case leaves five vertices waiting, the four here and the doubled
    // last one.
    const std::vector<Vertex> v = strip(4, 0);
    const uint16_t tri[3] = {0, 1, 2};
    boost::intrusive_ptr<video::ITexture> t1 = texture(&Driver, "t1", video::EPF_R8G8B8A8);
    boost::intrusive_ptr<video::ITexture> t2 = texture(&Driver, "t2", video::EPF_A8);
    // The draws are counted right after the second step and without a final flush, so a count of 1
    // means that step itself pushed out the first strip. In the capacity case the waiting five
    // plus 1020 and its extra vertices pass 1024, so the five are drawn first.
    const struct {
        const char* what;
        // Runs once a strip with t1 is waiting in the renderer.
        std::function<void(BufferedRenderer&)> second;
        size_t draws;
    } cases[] = {
        {"same texture, same primitive", [&](BufferedRenderer& r) { r.queueBuffer(v.data(), 4, video::EPT_TRIANGLE_STRIP); }, 0},
        {"a triangle list after a strip", [&](BufferedRenderer& r) { r.queueIndexedTriangles(v.data(), 4, tri, 3); }, 1},
        {"another texture", [&](BufferedRenderer& r) { r.bindTexture(t2.get()); }, 1},
        {"the same texture again", [&](BufferedRenderer& r) { r.bindTexture(t1.get()); }, 0},
        {"no context", [&](BufferedRenderer& r) { r.setContext(nullptr); r.flush(); }, 0},
        {"capacity", [&](BufferedRenderer& r) { const std::vector<Vertex> big = strip(1020, 0); r.queueBuffer(big.data(), 1020, video::EPT_TRIANGLE_STRIP); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A driver and a renderer for each case, so that neither recorded draws nor waiting
        // vertices carry over into the next one.
        DrawRecorder driver;
        BufferedRenderer r(&driver);
        r.setContext(&Context);
        r.bindTexture(t1.get());
        r.queueBuffer(v.data(), 4, video::EPT_TRIANGLE_STRIP);
        c.second(r);
        EXPECT_EQ(c.draws, driver.Drawn.size());
    }
}

TEST_F(Batch, GrowsWhenAStripWouldFillTheBuffers)
{
    ASSERT_EQ(1024, Renderer.getCapacity());
    // With its doubled last vertex the strip needs 1024 places, exactly the starting capacity. The
    // buffers grow to 1025, so one place stays free, and as nothing was queued before, growing
    // costs no draw.
    const std::vector<Vertex> v = strip(1023, 0);
    Renderer.queueBuffer(v.data(), 1023, video::EPT_TRIANGLE_STRIP);
    EXPECT_TRUE(Driver.Drawn.empty());
    EXPECT_EQ(1025, Renderer.getCapacity());
    EXPECT_EQ(1024, Renderer.getVertexCount());
}

TEST_F(Batch, AMeshPastSixteenBitIndicesIsSplit)
{
    // More vertices than a 16-bit index can name: indices end at 65535, so one draw can reach
    // 65536 vertices at most.
    const int n = 70000;
    const std::vector<Vertex> v = strip(n, 0);
    Renderer.queueBuffer(v.data(), n, video::EPT_TRIANGLE_STRIP);
    Renderer.flush();
    ASSERT_GE(Driver.Drawn.size(), 2u);
    u32 triangles = 0;
    for (const auto& d : Driver.Drawn) {
        EXPECT_LE(d.Vertices, 65536u);
        // Each piece is one strip with its last vertex doubled: one degenerate triangle.
        triangles += d.Elements - 3;
    }
    // Neighbouring pieces must share two vertices or the triangles across the cut are lost. Split
    // in two, the pieces hold 70002 vertices together, and 70002 - 4 is 69998, the n - 2 of the
    // whole strip.
    EXPECT_EQ((u32)(n - 2), triangles) << "every triangle of the strip is drawn exactly once";
}

TEST_F(Batch, AppendModeKeepsDrawnVerticesUntilTheFrameEnds)
{
    Renderer.setBufferMode(render_handler::BUFFER_APPEND);
    const std::vector<Vertex> v = strip(4, 0);
    const uint16_t tri[3] = {0, 1, 2};
    Renderer.queueBuffer(v.data(), 4, video::EPT_TRIANGLE_STRIP);
    // The flush draws the strip's five vertices, but in append mode they keep their place in the
    // buffer until reset().
    Renderer.flush();
    Renderer.queueIndexedTriangles(v.data(), 4, tri, 3);
    EXPECT_EQ(0, Renderer.getIndices()[0]) << "indices count from the new batch's base";
    // The count covers the new batch alone: 4, not 5 + 4.
    EXPECT_EQ(4, Renderer.getVertexCount());
    Renderer.reset();
    EXPECT_EQ(0, Renderer.getVertexCount());
}

// A tesselated list carries about three indices a vertex, the storage two: a plain list queued after
// it must not write past the index storage.
TEST_F(Batch, APlainListAfterAnIndexedOneStaysInsideTheIndexStorage)
{
    // The numbers fit the vertices but not the indices. 600 + 300 vertices are below the capacity
    // of 1024, while 1800 + 300 = 2100 indices exceed the 2 * 1024 = 2048 places, so a check of
    // the vertex count alone would let the second list run over.
    const int count = 600, listed = 1800;
    const std::vector<Vertex> v = strip(count, 0);
    std::vector<uint16_t> idx(listed);
    for (int k = 0; k < listed; k++)
        idx[k] = (uint16_t)(k % count);
    Renderer.queueIndexedTriangles(v.data(), count, idx.data(), listed);
    const std::vector<Vertex> more = strip(300, 1000);
    Renderer.queueBuffer(more.data(), 300, video::EPT_TRIANGLES);
    EXPECT_LE(Renderer.getIndexCount(), 2 * Renderer.getCapacity());
    Renderer.flush();
    // Summed over the draws, since the batcher may make room either by flushing the first list or
    // by growing; neither may lose an index.
    u32 drawn = 0;
    for (const auto& d : Driver.Drawn)
        drawn += d.Elements;
    EXPECT_EQ((u32)(listed + 300), drawn) << "both lists are drawn whole";
}

TEST(FlashHandler, SnapsBitmapCornersToWholePixels)
{
    DrawRecorder driver;
    render_handler_eng handler(&driver);
    player_context context;
    handler.set_context(&context);
    smart_ptr<bitmap_info> bi(
        handler.create_bitmap_info_texture(texture(&driver, "quad", video::EPF_R8G8B8A8).get()));
    // The grid is 20 units to a pixel. The expected values follow from adding 10 and cutting
    // toward zero: 29 gives 39 / 20 = 1, so 20, and 30 gives 40 / 20 = 2, so 40. Below zero this
    // differs from rounding to the nearest: -15 gives -5 / 20, cut to 0, and -35 gives -25 / 20,
    // cut to -1, so -20.
    const struct {
        float x, snapped;
    } cases[] = {{29, 20}, {30, 40}, {-15, 0}, {-35, -20}, {40, 40}};
    for (const auto& c : cases) {
        handler.draw_bitmap(matrix::identity, bi.get_ptr(), rect(c.x, c.x + 100, 0, 10), rect(0, 1, 0, 1),
                            rgba(255, 255, 255, 255));
        // Draws are held in groups; submitting them puts their vertices into the renderer, where
        // they can be read.
        handler.submit_groups();
        const BufferedRenderer& r = handler.get_renderer();
        // A quad adds four vertices, so count - 4 is the first one of the quad just drawn, on its
        // left edge, whether or not earlier quads are still in the buffer.
        EXPECT_EQ(c.snapped, r.getVertices()[r.getVertexCount() - 4].x) << c.x;
    }
    // With snapping off the same 29 that became 20 above has to come through unchanged.
    handler.m_snap_to_pixel = false;
    handler.draw_bitmap(matrix::identity, bi.get_ptr(), rect(29, 129, 0, 10), rect(0, 1, 0, 1), rgba(1, 1, 1, 1));
    handler.submit_groups();
    EXPECT_EQ(29.0f, handler.get_renderer().getVertices()[handler.get_renderer().getVertexCount() - 4].x);

    const int before = handler.get_renderer().getVertexCount();
    handler.draw_bitmap(matrix::identity, bi.get_ptr(), rect(0, 100, 0, 10), rect(0, 1, 0, 1), rgba(255, 255, 255, 0));
    handler.submit_groups();
    EXPECT_EQ(before, handler.get_renderer().getVertexCount()) << "a transparent quad adds nothing";
    // The context is declared after the handler and so destroyed before it; detaching it keeps the
    // handler from holding a pointer to a dead context.
    handler.set_context(nullptr);
}

TEST(FlashHandler, RenderCacheReplaysQuadsAtTheCurrentMaskDepth)
{
    DrawRecorder driver;
    render_handler_eng handler(&driver);
    player_context context;
    handler.set_context(&context);
    // A 64 pixel viewport showing 1280 units, 20 to a pixel.
    handler.begin_display(rgba(), 0, 0, 64, 64, 0, 1280, 0, 1280);
    smart_ptr<bitmap_info> bi(handler.create_bitmap_info_texture(texture(&driver, "glyphs", video::EPF_A8).get()));
    render_cache cache;
    // While a cache is set, drawn quads are recorded into it: one entry here, with four positions
    // and six indices for the quad's two triangles.
    handler.set_render_cache(&cache);
    handler.draw_bitmap(matrix::identity, bi.get_ptr(), rect(0, 100, 0, 100), rect(0, 1, 0, 1), rgba(9, 8, 7, 255));
    handler.set_render_cache(nullptr);
    ASSERT_EQ(1, cache.m_entries.size());
    // The colour is packed from red upward: 9 is the lowest byte, then 8 and 7, with the alpha of
    // 255 on top.
    EXPECT_EQ(0xFF070809u, cache.m_entries[0].m_colour) << "red in the lowest byte";
    EXPECT_EQ(4, cache.m_positions.size());
    EXPECT_EQ(6, cache.m_indices.size());

    // The second mask is submitted while the first is still in force, so they nest and the depth
    // is 2 when the cache is replayed.
    for (int level = 0; level < 2; level++) {
        handler.begin_submit_mask();
        const float quad[8] = {0, 0, 1280, 0, 0, 1280, 1280, 1280};
        handler.fill_style_color(0, rgba(255, 255, 255, 255));
        handler.draw_mesh_strip(quad, 4);
        handler.end_submit_mask();
    }
    // Gets the masks' own vertices out of the renderer, so that the four counted below belong to
    // the replayed quad alone.
    handler.flush();
    handler.draw(&cache);
    handler.submit_groups();
    const BufferedRenderer& r = handler.get_renderer();
    ASSERT_EQ(4, r.getVertexCount());
    // Depth is taken when the cache is drawn, not when it was recorded: the quad was recorded
    // without a mask, and two levels now give 0.002, a step of 0.001 a level.
    EXPECT_FLOAT_EQ(0.002f, r.getVertices()[0].z);
    EXPECT_EQ(9, r.getVertices()[0].colour[0]);
    // One call for each mask submitted above, so the depth is back at none before the display
    // ends.
    handler.disable_mask();
    handler.disable_mask();
    handler.end_display();
    handler.set_context(nullptr);
}

TEST(FlashHandler, VisibilityAndFillsWithoutDrawing)
{
    DrawRecorder driver;
    render_handler_eng handler(&driver);
    player_context context;
    handler.set_context(&context);
    handler.begin_display(rgba(), 0, 0, 64, 64, 0, 1280, 0, 1280);
    // The bounds are inclusive on this side: a right edge at 0 still meets the display, one at -1
    // does not.
    EXPECT_TRUE(handler.is_visible(rect(-100, 0, 0, 10))) << "touching the left edge";
    EXPECT_FALSE(handler.is_visible(rect(-100, -1, 0, 10)));
    EXPECT_FALSE(handler.is_visible(rect(1281, 1300, 0, 10)));

    cxform invisible;
    // Row 3 is alpha and column 0 the multiplier, so the product is 0 whatever alpha a fill has.
    invisible.m_[3][0] = 0;
    handler.set_cxform(invisible);
    smart_ptr<bitmap_info> bi(handler.create_bitmap_info_texture(texture(&driver, "fill", video::EPF_R8G8B8A8).get()));
    handler.fill_style_bitmap(0, bi.get_ptr(), matrix::identity, render_handler::WRAP_CLAMP);
    const float quad[8] = {0, 0, 100, 0, 0, 100, 100, 100};
    handler.draw_mesh_strip(quad, 4);
    EXPECT_EQ(0, handler.get_renderer().getVertexCount()) << "alpha multiply 0 draws nothing";
    handler.end_display();
    handler.set_context(nullptr);
}

TEST(FlashBitmaps, ScaleHintOfAGivenTexture)
{
    DrawRecorder driver;
    // Left is the hint found on the texture afterwards. Hints of 0.5 and 3 are taken as the
    // bitmap's scale and cleared from the texture; 1.5 is not taken, so the scale stays 1 and the
    // hint stays where it was. A hint of 0 means none, which also gives scale 1.
    const struct {
        float hint, scale, left;
    } cases[] = {{0.5f, 0.5f, 0.0f}, {1.5f, 1.0f, 1.5f}, {3.0f, 3.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    for (const auto& c : cases) {
        // A new texture for each case, because set_texture() may change the hint on the texture it
        // is given.
        boost::intrusive_ptr<video::ITexture> t = texture(&driver, "hinted", video::EPF_R8G8B8A8);
        t->setScaleHint(c.hint);
        smart_ptr<bitmap_info_ogl> bi(new bitmap_info_ogl(&driver));
        bi->set_texture(t.get());
        EXPECT_EQ(c.scale, bi->get_resolution_scale()) << c.hint;
        EXPECT_EQ(c.left, t->getScaleHint()) << c.hint;
        // The width stays the texture's own 4 pixels; the scale is reported beside it and not
        // multiplied in.
        EXPECT_EQ(4, bi->get_width());
    }
}

TEST(FlashBitmaps, MipMapMinFilterIsKeptButNotAppliedToOneLevel)
{
    DrawRecorder driver;
    boost::intrusive_ptr<video::ITexture> t = texture(&driver, "single", video::EPF_R8G8B8A8);
    smart_ptr<bitmap_info> bi(new bitmap_info_ogl(&driver, t.get()));
    // A filter without mip maps goes straight to the texture. Setting this one first makes the
    // next step visible: had the mip map filter been applied, the texture would no longer say
    // nearest.
    bi->set_min_filter(bitmap_info::FILTER_NEAREST);
    EXPECT_EQ(video::ETFT_NEAREST, t->getMinFilter());
    bi->set_min_filter(bitmap_info::FILTER_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(video::ETFT_NEAREST, t->getMinFilter());
    bi->set_mag_filter(bitmap_info::FILTER_NEAREST);
    EXPECT_EQ(video::ETFT_NEAREST, t->getMagFilter());
}

TEST(FlashBitmaps, FreedBlocksArePooledTwoAtMost)
{
    DrawRecorder driver;
    // The pool is static and may already hold blocks from earlier tests. The value serves the
    // failure message; the checks below hold from any start.
    const int before = bitmap_info_ogl::s_mem_pool_pos;
    {
        // Three live bitmaps are more than the pool can hold, so whatever it held before is used
        // up. Leaving this block frees all three, and two of them fill the pool.
        std::vector<smart_ptr<bitmap_info>> three;
        for (int i = 0; i < 3; i++)
            three.push_back(new bitmap_info_ogl(&driver));
    }
    EXPECT_EQ(2, bitmap_info_ogl::s_mem_pool_pos) << "from " << before;
    // Creating a bitmap takes a pooled block first, which moves the position from 2 to 1.
    smart_ptr<bitmap_info> again(new bitmap_info_ogl(&driver));
    EXPECT_EQ(1, bitmap_info_ogl::s_mem_pool_pos);
}

TEST(FlashBitmaps, ForwardersWithoutAHandlerGiveBogusBitmaps)
{
    // The forwarders go through this global, so a handler left behind by another test would make
    // the checks below meaningless; stop here in that case.
    ASSERT_EQ(nullptr, s_render_handler);
    smart_ptr<bitmap_info> empty(render::create_bitmap_info_empty());
    EXPECT_NE(nullptr, dynamic_cast<render::bogus_bi*>(empty.get_ptr()));
    EXPECT_EQ(0, empty->get_width());

    DrawRecorder driver;
    render_handler_eng handler(&driver);
    set_render_handler(&handler);
    smart_ptr<bitmap_info> two(render::create_bitmap_info_empty());
    // The global must be cleared before the local handler goes out of scope, or it would point at
    // a destroyed object. The bitmap made through the handler is still used after this.
    set_render_handler(nullptr);
    EXPECT_EQ(2, two->get_width()) << "a 2 x 2 alpha bitmap";
    EXPECT_EQ(2, two->get_internal_height());
}

namespace {
// Adds up half the absolute cross product of each three neighbouring points. The absolute value is
// needed because winding alternates along a strip. Degenerate joins add nothing, but an area
// covered twice counts twice, so a match with the exact value also shows that the strip does not
// overlap itself.
float stripArea(const array<point>& s)
{
    float area = 0;
    for (int k = 0; k + 2 < s.size(); k++)
        area += std::fabs((s[k + 1].m_x - s[k].m_x) * (s[k + 2].m_y - s[k].m_y) -
                          (s[k + 1].m_y - s[k].m_y) * (s[k + 2].m_x - s[k].m_x)) /
                2;
    return area;
}
} // namespace

TEST(TriangleIntersector, OverlapAreasAgainstTheirExactValues)
{
    const point base[3] = {{0, 0}, {10, 0}, {0, 10}};
    // In the partial case the overlap is the right triangle (5, 0), (10, 0), (5, 5), half of 5 x
    // 5, so 12.5. The contained triangle has legs of 2, so its whole area of 2 remains.
    const struct {
        const char* what;
        point other[3];
        float area;
    } cases[] = {
        {"identical", {{0, 0}, {10, 0}, {0, 10}}, 50},
        {"reversed winding", {{0, 10}, {10, 0}, {0, 0}}, 50},
        {"disjoint", {{20, 20}, {30, 20}, {20, 30}}, 0},
        {"contained", {{1, 1}, {3, 1}, {1, 3}}, 2},
        // The square's lower-left quarter: the triangle x, y >= 0, x + y <= 10 cut by x, y <= 5 ...
        {"partial", {{5, 0}, {15, 0}, {5, 10}}, 12.5f},
    };
    // One intersector serves all the cases, so anything it kept from one pair would spoil the area
    // of the next.
    triangle_intersector intersector;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        array<point> out;
        intersector.process(base, c.other, out);
        EXPECT_NEAR(c.area, stripArea(out), 0.01f);
        // No overlap has to mean no points at all; a zero area alone would also be met by
        // degenerate leftovers.
        if (c.area == 0) {
            EXPECT_EQ(0, out.size());
        }
    }
    // No points of an earlier intersection remain.
    array<point> out;
    // Case 3 is the contained triangle, which reaches x = 3. The run before it was the partial
    // case, whose overlap lies at x = 5 and beyond, so a leftover point would show.
    intersector.process(base, cases[3].other, out);
    for (int i = 0; i < out.size(); i++)
        EXPECT_LE(out[i].m_x, 3.0f);
}

namespace {
// Like the area of a strip, but over separate triangles, three points each. Overlapping triangles
// count twice here as well, so the intersector's output must cover each place once to match. The
// test k + 2 < size is written without subtraction because size() is unsigned and would wrap for
// an empty list.
float listArea(const std::vector<point>& t)
{
    float area = 0;
    for (size_t k = 0; k + 2 < t.size(); k += 3)
        area += std::fabs((t[k + 1].m_x - t[k].m_x) * (t[k + 2].m_y - t[k].m_y) -
                          (t[k + 1].m_y - t[k].m_y) * (t[k + 2].m_x - t[k].m_x)) /
                2;
    return area;
}

// A fan of n triangles around a centre, alternately wound.
std::vector<point> fan(float cx, float cy, float r, int n)
{
    std::vector<point> out;
    for (int i = 0; i < n; i++) {
        // Both angles come from the index, so triangle i and triangle i + 1 compute their common
        // rim point by the same expression. The last point lies at a full turn instead of 0 and
        // can differ slightly from the first.
        const float a0 = 6.2831853f * i / n, a1 = 6.2831853f * (i + 1) / n;
        const point rim0(cx + r * std::cos(a0), cy + r * std::sin(a0)), rim1(cx + r * std::cos(a1), cy + r * std::sin(a1));
        out.push_back(point(cx, cy));
        // Odd triangles swap their rim points, so a result that depended on winding would lose
        // half the fan.
        out.push_back(i % 2 ? rim0 : rim1);
        out.push_back(i % 2 ? rim1 : rim0);
    }
    return out;
}
} // namespace

TEST(RegionIntersector, OverlapOfTwoSetsIsTheOverlapOfTheirUnions)
{
    // Two triangles on the diagonal from (0, 0) to (10, 10), wound in opposite directions.
    const std::vector<point> square = {{0, 0}, {10, 0}, {10, 10}, {0, 0}, {0, 10}, {10, 10}};
    const float nan = std::nanf("");
    // Areas are those of the union met with the square. The set of overlapping triangles covers -5
    // to 5 both ways, of which 5 x 5 = 25 lies in the square. Of the degenerate set only the last
    // triangle counts, 6 x 6 / 2 = 18. The frame is 100 less its 4 x 4 hole, 84.
    const struct {
        const char* what;
        std::vector<point> other;
        float area;
    } cases[] = {
        {"the same square", square, 100},
        {"a square a quarter over it", {{5, 5}, {15, 5}, {15, 15}, {5, 5}, {5, 15}, {15, 15}}, 25},
        // One triangle twice and a third over both: their union counts once.
        {"overlapping triangles of one set",
         {{-5, -5}, {5, -5}, {5, 5}, {5, 5}, {5, -5}, {-5, -5}, {-5, -5}, {5, 5}, {-5, 5}},
         25},
        {"disjoint", {{20, 20}, {30, 20}, {20, 30}}, 0},
        {"touching along an edge only", {{10, 0}, {20, 0}, {10, 10}}, 0},
        {"degenerate and not finite triangles cover nothing",
         {{0, 0}, {5, 5}, {10, 10}, {1, 1}, {nan, 1}, {1, 9}, {2, 2}, {8, 2}, {2, 8}},
         18},
        // Eight triangles of either winding around a 4 x 4 hole, sharing their sides: the hole stays out.
        {"a frame around a hole",
         {{0, 0}, {10, 0}, {7, 3}, {0, 0}, {3, 3}, {7, 3}, {10, 0}, {10, 10}, {7, 7}, {10, 0}, {7, 3}, {7, 7},
          {10, 10}, {0, 10}, {3, 7}, {10, 10}, {7, 7}, {3, 7}, {0, 10}, {0, 0}, {3, 3}, {0, 10}, {3, 7}, {3, 3}},
         84},
        // The corner (5, 5) of two triangles halves the long side of a third.
        {"a point on another triangle's side",
         {{0, 0}, {10, 0}, {0, 10}, {10, 0}, {10, 10}, {5, 5}, {10, 10}, {5, 5}, {0, 10}},
         100},
        {"a shared side at 0 and at -0", {{0, 0}, {10, 0}, {-0.0f, 10}, {10, 0}, {0, 10}, {10, 10}}, 100},
    };
    region_intersector intersector;
    // Starts with a stale triangle far outside the square: process() has to replace the contents
    // of out, not add to them, or the range check below fails.
    std::vector<point> out = {{99, 99}, {98, 99}, {99, 98}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        intersector.process(square, c.other, out);
        EXPECT_EQ(0u, out.size() % 3);
        EXPECT_NEAR(c.area, listArea(out), 0.01f);
        // The overlap lies inside the square, and the limits are exact: clipping may not push a
        // vertex past a side even by rounding.
        for (const point& p : out) {
            EXPECT_TRUE(p.m_x >= 0 && p.m_x <= 10 && p.m_y >= 0 && p.m_y <= 10) << p.m_x << ", " << p.m_y;
        }
    }
}

TEST(RegionIntersector, TwoDiscsOverlapByTheirExactArea)
{
    // A 24-gon and a 17-gon as fans; their overlap, clipped by hand, is 42813488.7 square units.
    const std::vector<point> a = fan(6000, 6000, 5000, 24), b = fan(8000, 6500, 4000, 17);
    const float overlap = 42813488.7f;
    region_intersector intersector;
    std::vector<point> out;
    intersector.process(a, b, out);
    // The tolerance is relative, about 428 square units, since a float near 4.3e7 has steps of 4
    // and the area is a sum of many rounded terms.
    EXPECT_NEAR(overlap, listArea(out), overlap * 1e-5f);
    // Met again with either disc, the overlap is itself.
    std::vector<point> again;
    // The overlap lies inside both discs, so meeting it with either one must change nothing. This
    // also feeds the intersector its own output, once as the first set and once as the second.
    intersector.process(out, a, again);
    EXPECT_NEAR(overlap, listArea(again), overlap * 1e-5f);
    intersector.process(b, out, again);
    EXPECT_NEAR(overlap, listArea(again), overlap * 1e-5f);
}

namespace {
// The icon callback is a plain function with no user data, so the test hands it the texture
// through this global. It owns nothing; the test's own pointer keeps the atlas alive.
video::ITexture* g_atlas = nullptr;

// Gives the icon's place in the atlas, u from 0.5 to 0.75 and v from 0.25 to 0.5, and its size of
// 8 x 4 pixels. An unknown name returns null and leaves the outputs untouched.
video::ITexture* atlasIcon(const char* name, rect& uv, int& w, int& h)
{
    if (std::string(name) != "coin")
        return nullptr;
    uv = rect(0.5f, 0.75f, 0.25f, 0.5f);
    w = 8;
    h = 4;
    return g_atlas;
}
} // namespace

TEST(FlashHandler, NamedBitmapFillsSampleTheirIconInTheAtlas)
{
    DrawRecorder driver;
    render_handler_eng handler(&driver);
    player_context context;
    handler.set_context(&context);
    boost::intrusive_ptr<video::ITexture> atlas = texture(&driver, "atlas", video::EPF_R8G8B8A8);
    g_atlas = atlas.get();
    register_icon_loader_callback(atlasIcon);
    smart_ptr<bitmap_info> named(new bitmap_info_ogl(&driver));
    named->set_texture_name("coin");
    smart_ptr<bitmap_info> unknown(new bitmap_info_ogl(&driver));
    unknown->set_texture_name("gem");

    handler.fill_style_bitmap(0, named.get_ptr(), matrix::identity, render_handler::WRAP_CLAMP);
    // The icon's pixel size spans its sub-rectangle: (8, 4) maps to its far corner.
    const float quad[8] = {0, 0, 8, 0, 0, 4, 8, 4};
    handler.draw_mesh_strip(quad, 4);
    handler.submit_groups();
    const BufferedRenderer& r = handler.get_renderer();
    // Four, not the five a batched strip would take with its last vertex doubled.
    ASSERT_EQ(4, r.getVertexCount()) << "a strip is drawn as the triangles it makes";
    EXPECT_EQ(atlas.get(), r.getTexture());
    EXPECT_FLOAT_EQ(0.5f, r.getVertices()[0].u);
    EXPECT_FLOAT_EQ(0.25f, r.getVertices()[0].v);
    // At x = 8 of 8 pixels u is 0.5 + 0.25 = 0.75, and at y = 4 of 4 v is 0.25 + 0.25 = 0.5.
    EXPECT_FLOAT_EQ(0.75f, r.getVertices()[3].u);
    EXPECT_FLOAT_EQ(0.5f, r.getVertices()[3].v);
    EXPECT_EQ(video::ETWM_CLAMP_TO_EDGE, atlas->getWrapU());

    handler.fill_style_bitmap(0, unknown.get_ptr(), matrix::identity, render_handler::WRAP_REPEAT);
    handler.draw_mesh_strip(quad, 4);
    handler.submit_groups();
    EXPECT_EQ(4, r.getVertexCount()) << "an icon the atlas does not know draws nothing";

    // Both globals are cleared before the local atlas is released, so no later test can reach it
    // through them.
    register_icon_loader_callback(nullptr);
    g_atlas = nullptr;
    handler.set_context(nullptr);
}

TEST(FlashHandler, FrameSetUpMapsThroughTheTargetsExtraSizeAndRestores)
{
    DrawRecorder driver;
    // The screen is 320 wide, the logical screen 300: 20 pixels of extra width.
    driver.mapScreenToSubViewport(core::dimension2d<int>(300, 480), nullptr, false, false);
    // Batching and a recognisable view matrix are set beforehand, so the end of the test can tell
    // restored state from defaults.
    driver.setOption(video::IVideoDriver::EO_BATCHING, true);
    core::CMatrix4<float> before;
    before.setTranslation(core::vector3d<float>(1, 2, 3));
    driver.setTransform(video::ETS_VIEW, before);
    // Forgets the clears made so far, so that the list holds those of begin_display() alone.
    driver.Clears.clear();
    render_handler_eng handler(&driver);
    player_context context;
    handler.set_context(&context);

    handler.begin_display(rgba(), 0, 0, 300, 480, 0, 6000, 0, 9600);
    ASSERT_FALSE(driver.Viewports.empty());
    // The right edge: W is 300 and E is 20, so (300 * 300 + 0.5) / 320 = 281.25, cut to 281. The
    // height has no extra size and stays 480.
    EXPECT_EQ(core::rect<int>(0, 0, 281, 480), driver.Viewports.back()) << "x -> trunc((x W + 0.5) / (W + E))";
    EXPECT_EQ(std::vector<int>{2}, driver.Clears) << "depth only";
    EXPECT_FALSE(driver.getOption(video::IVideoDriver::EO_BATCHING));
    const core::CMatrix4<float>& view = driver.getTransform(video::ETS_VIEW);
    // Scale and offset together take x = 0 to -1 and x = 6000 to 1, the full width of clip space.
    EXPECT_FLOAT_EQ(2.0f / 6000, view[0]);
    EXPECT_FLOAT_EQ(-1.0f, view[12]);
    EXPECT_FLOAT_EQ(-1.0f, driver.getTransform(video::ETS_PROJECTION)[5]) << "y flipped";

    handler.begin_scissor_mask(0, 0, 150, 100);
    // The scissor goes through the same mapping as the viewport: (150 * 300 + 0.5) / 320 = 140.6,
    // cut to 140.
    EXPECT_EQ(core::rect<int>(0, 0, 140, 100), driver.Scissors.back());
    handler.end_scissor_mask();

    handler.end_display();
    EXPECT_TRUE(driver.getOption(video::IVideoDriver::EO_BATCHING));
    EXPECT_EQ(before, driver.getTransform(video::ETS_VIEW));
    handler.set_context(nullptr);
}

TEST(FlashHandler, BlendModesAroundMasks)
{
    DrawRecorder driver;
    render_handler_eng handler(&driver);
    player_context context;
    handler.set_context(&context);
    handler.begin_display(rgba(), 0, 0, 64, 64, 0, 1280, 0, 1280);
    handler.begin_submit_mask();
    handler.set_blend_mode(blend_mode::BLEND_MULTIPLY);
    EXPECT_EQ(blend_mode::BLEND_MASK, handler.get_renderer().getBlendMode()) << "ignored while submitting";
    // Two points make no triangle, so the mask is submitted with nothing to cover.
    const float two[4] = {0, 0, 100, 100};
    handler.fill_style_color(0, rgba(255, 255, 255, 255));
    handler.draw_mesh_strip(two, 2);
    handler.end_submit_mask();
    // Normal, not multiply: the mode asked for during submission was dropped, not kept for later.
    EXPECT_EQ(blend_mode::BLEND_NORMAL, handler.get_renderer().getBlendMode());
    handler.set_blend_mode(blend_mode::BLEND_MULTIPLY);
    EXPECT_EQ(blend_mode::BLEND_MULTIPLY, handler.get_renderer().getBlendMode()) << "taken while a mask is in force";
    handler.disable_mask();
    handler.end_display();
    handler.set_context(nullptr);
}

// Panels stacked on one place, each edged with the same line: the earlier fills and, when the line is
// opaque, the earlier borders are hidden, and groups left with nothing to draw make no draw call.
TEST(FlashHandler, StackedPanelsDrawTheirTopPanelAndBorderOnly)
{
    // With an opaque border the last panel hides all before it, leaving one fill and one border.
    // At alpha 254 the three earlier borders still show, while the earlier fills stay hidden under
    // the opaque top fill: four borders and one fill, 5 draws.
    const struct {
        uint8_t border_alpha;
        size_t draws;
    } cases[] = {{255, 2}, {254, 5}};
    for (const auto& c : cases) {
        DrawRecorder driver;
        render_handler_eng handler(&driver);
        player_context context;
        handler.set_context(&context);
        handler.begin_display(rgba(), 0, 0, 64, 64, 0, 1280, 0, 1280);
        const float panel[8] = {200, 200, 1000, 200, 200, 900, 1000, 900};
        // Five points, the first repeated to close the outline. As separate lines that is four
        // segments of two vertices, the 8 expected below.
        const float border[10] = {200, 200, 1000, 200, 1000, 900, 200, 900, 200, 200};
        for (int k = 0; k < 4; k++) {
            handler.fill_style_color(0, rgba(40, 160, 200, 255));
            handler.draw_mesh_strip(panel, 4);
            handler.line_style_color(rgba(230, 230, 120, c.border_alpha));
            handler.line_style_width(60);
            handler.draw_line_strip(border, 5);
        }
        handler.end_display();
        handler.set_context(nullptr);
        ASSERT_EQ(c.draws, driver.Drawn.size()) << "border alpha " << (int)c.border_alpha;
        const DrawRecorder::SDrawn& last = driver.Drawn.back();
        EXPECT_EQ(video::EPT_LINES, last.Type);
        EXPECT_EQ(8u, last.Vertices) << "one border's four segments";
    }
}

// Keeps the y of every vertex each triangle draw reads.
class VertexRecorder : public testkit::VideoTestDriver {
public:
    void drawImpl(const boost::intrusive_ptr<const video::CVertexStreams>& streams,
                  const video::CPrimitiveStream& p, video::CDriverBinding** binding) override
    {
        // Line draws are left out, so Ys holds nothing but what the triangle draws could read.
        if (p.PrimitiveType != video::EPT_LINES && p.PrimitiveType != video::EPT_LINE_STRIP) {
            const video::SVertexStream* s = streams->getStream(video::EVA_POSITION);
            const u8* data = static_cast<const u8*>(s->Buffer->getData()) + s->Offset;
            for (u32 i = p.VertexStart; i < p.VertexEnd; i++) {
                float y;
                // The y is the second float of the position, after the stream's offset and i
                // strides. It is copied bytewise, so the buffer needs no particular alignment.
                std::memcpy(&y, data + (size_t)i * s->Stride + sizeof(float), sizeof y);
                Ys.push_back(y);
            }
        }
        VideoTestDriver::drawImpl(streams, p, binding);
    }
    std::vector<float> Ys;
};

// A mesh too big to group is drawn after the groups queued before it: the grouped lines drawn then
// must not take the mesh's vertices.
TEST(FlashHandler, AMeshTooBigToGroupKeepsItsVerticesWhenGroupedLinesDrawFirst)
{
    VertexRecorder driver;
    render_handler_eng handler(&driver);
    player_context context;
    handler.set_context(&context);
    handler.begin_display(rgba(), 0, 0, 64, 64, 0, 1280, 0, 1280);
    // The border's y values are 200 and 900 and the mesh's are 0 and 1, so any other y read by a
    // triangle draw shows that the mesh lost its place in the buffer.
    const float border[10] = {200, 200, 1000, 200, 1000, 900, 200, 900, 200, 200};
    handler.line_style_color(rgba(230, 230, 120, 255));
    handler.line_style_width(60);
    handler.draw_line_strip(border, 5);
    // Past the 65536 vertices that 16-bit indices can reach, so the mesh cannot join a group.
    const int n = 70000;
    std::vector<float> mesh(2 * n);
    for (int i = 0; i < n; i++) {
        mesh[2 * i] = (float)(i % 1000);
        mesh[2 * i + 1] = (float)(i & 1);
    }
    handler.fill_style_color(0, rgba(40, 160, 200, 255));
    handler.draw_mesh_strip(mesh.data(), n);
    handler.end_display();
    handler.set_context(nullptr);
    // Without a recorded triangle draw the count of strays below would be 0 for the wrong reason.
    ASSERT_FALSE(driver.Ys.empty());
    int strays = 0;
    for (float y : driver.Ys)
        strays += y != 0 && y != 1;
    EXPECT_EQ(0, strays) << "vertices of the mesh drawn from elsewhere";
}

}  // namespace test_FlashBatchTest
}  // namespace
