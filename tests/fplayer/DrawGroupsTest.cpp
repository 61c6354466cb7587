// Grouping a display's draws by texture: every pair of draws that share a pixel keeps its order,
// every draw is replayed once and whole, and layered widgets collapse to a group per layer.
#include "fplayer/src/fplayer/draw_groups.h"
#include "support/TestTexture.h"
#include "support/VideoTestDriver.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {
namespace test_DrawGroupsTest {

using namespace eng;
using namespace fplayer;

namespace {

struct Draw {
    int texture; // -1: a line strip
    draw_groups::box box;
};

struct Groups : ::testing::Test {
    Groups()
    {
        for (int i = 0; i < 4; i++)
            Textures.emplace_back(new testkit::TestTexture("t", video::STextureDesc(video::ETT_2D, video::EPF_R8G8B8A8, video::ETL_LINEAR, 0, 4, 4, 1, false, false), &Driver), false);
    }

    // Adds draw `id` as a quad (or the outline of one); each vertex carries the id in u.
    void add(int id, const Draw& d, float margin = 1, bool opaque = false)
    {
        const draw_groups::box& b = d.box;
        Vertex v[5] = {};
        const float xy[5][2] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}, {b.x0, b.y0}};
        for (int i = 0; i < 5; i++) {
            v[i].x = xy[i][0];
            v[i].y = xy[i][1];
            v[i].u = (float)id;
        }
        static const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        if (d.texture < 0)
            ASSERT_TRUE(G.add_line_strip(2, margin, v, 5));
        else
            ASSERT_TRUE(G.add_triangles(Textures[d.texture].get(), v, 4, quad, 6, margin, opaque));
    }

    // Per draw id, the triangles that still cover any area.
    std::map<int, int> visibleTriangles() const
    {
        std::map<int, int> seen;
        for (int g = 0; g < G.size(); g++) {
            const auto& v = G[g].vertices;
            const auto& idx = G[g].indices;
            for (size_t k = 0; k + 2 < idx.size(); k += 3) {
                const Vertex &a = v[idx[k]], &b = v[idx[k + 1]], &c = v[idx[k + 2]];
                const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
                seen[(int)a.u] += area != 0;
            }
        }
        return seen;
    }

    // The draws' ids in replay order, each once; fails when a draw's vertices are split or mixed.
    std::vector<int> replayOrder() const
    {
        std::vector<int> order;
        for (int g = 0; g < G.size(); g++)
            for (const Vertex& v : G[g].vertices)
                if (order.empty() || order.back() != (int)v.u)
                    order.push_back((int)v.u);
        return order;
    }

    testkit::VideoTestDriver Driver;
    std::vector<boost::intrusive_ptr<video::ITexture>> Textures;
    draw_groups G;
};

draw_groups::box widened(const draw_groups::box& b, float m) { return {b.x0 - m, b.y0 - m, b.x1 + m, b.y1 + m}; }

} // namespace

TEST_F(Groups, OverlappingDrawsKeepTheirOrderAndEveryDrawIsReplayedOnce)
{
    for (unsigned seed = 1; seed <= 20; seed++) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> at(0, 1000), size(5, 150);
        std::uniform_int_distribution<int> kind(-1, 3);
        std::vector<Draw> draws;
        for (int id = 0; id < 300; id++) {
            const float x = at(random), y = at(random);
            draws.push_back({kind(random), {x, y, x + size(random), y + size(random)}});
            add(id, draws.back());
        }
        const std::vector<int> order = replayOrder();
        ASSERT_EQ(draws.size(), order.size()) << "seed " << seed;
        std::vector<int> position(draws.size(), -1);
        for (int p = 0; p < (int)order.size(); p++) {
            ASSERT_EQ(-1, position[order[p]]) << "draw " << order[p] << " replayed twice, seed " << seed;
            position[order[p]] = p;
        }
        // Lines reach 2 units past their points: a margin of 1 per side covers width 2 plus its end pixel.
        for (size_t i = 0; i < draws.size(); i++)
            for (size_t j = i + 1; j < draws.size(); j++)
                if (widened(draws[i].box, 1).overlaps(widened(draws[j].box, 1)))
                    ASSERT_LT(position[i], position[j]) << "draws " << i << " and " << j << ", seed " << seed;
        EXPECT_LT(G.size(), 300) << "seed " << seed;
        G.clear();
    }
}

TEST_F(Groups, ARowOfLayeredButtonsDrawsOneGroupPerLayer)
{
    // Each button: a frame in one of two textures, its outline, an inner panel, the panel's outline.
    int id = 0;
    for (int k = 0; k < 10; k++) {
        const float x = k * 120.0f;
        add(id++, {k % 2, {x, 0, x + 100, 100}});
        add(id++, {-1, {x, 0, x + 100, 100}});
        add(id++, {2, {x + 10, 10, x + 90, 90}});
        add(id++, {-1, {x + 10, 10, x + 90, 90}});
    }
    EXPECT_EQ(5, G.size()) << "two frame textures, the outlines, the panels, the panels' outlines";
    EXPECT_EQ(40u, replayOrder().size());
}

TEST_F(Groups, GroupsStopAtSixteenBitIndicesAndOversizedDrawsAreRefused)
{
    std::vector<Vertex> v(40000);
    std::vector<uint16_t> indices = {0, 1, 2};
    ASSERT_TRUE(G.add_triangles(Textures[0].get(), v.data(), 40000, indices.data(), 3, 1));
    ASSERT_TRUE(G.add_triangles(Textures[0].get(), v.data(), 40000, indices.data(), 3, 1));
    EXPECT_EQ(2, G.size()) << "80,000 vertices do not fit one group";
    v.resize(70000);
    EXPECT_FALSE(G.add_strip(Textures[0].get(), v.data(), 70000, 1));
    EXPECT_EQ(2, G.size());
}

TEST_F(Groups, ATextureDrawnWithAnotherWrapModeStartsAGroup)
{
    add(0, {0, {0, 0, 10, 10}});
    Textures[0]->setWrapU(Textures[0]->getWrapU() == video::ETWM_REPEAT ? video::ETWM_CLAMP_TO_EDGE : video::ETWM_REPEAT);
    add(1, {0, {50, 50, 60, 60}});
    ASSERT_EQ(2, G.size());
    EXPECT_NE(G[0].wrap_u, G[1].wrap_u);
}

// An opaque draw sets every pixel of its triangles whatever lies below: an earlier draw of exactly
// those triangles cannot show, so it is dropped; anything less than that is kept.
TEST_F(Groups, AnOpaqueDrawDropsAnEarlierDrawOfTheSameTrianglesOnly)
{
    const draw_groups::box panel{100, 100, 180, 180};
    const struct {
        const char* what;
        int below_texture;
        draw_groups::box below;
        bool top_opaque;
        int below_visible;
    } cases[] = {
        {"the same triangles in another texture", 1, panel, true, 0},
        {"the same triangles in the same texture", 0, panel, true, 0},
        {"a translucent draw on top", 1, panel, false, 2},
        {"triangles half a unit larger", 1, {100, 100, 180.5f, 180}, true, 2},
    };
    for (const auto& c : cases) {
        G.clear();
        add(0, {c.below_texture, c.below});
        add(1, {-1, c.below});            // its outline, between the two
        add(2, {2, {150, 150, 200, 200}}); // a draw overlapping both
        add(3, {0, panel}, 1, c.top_opaque);
        std::map<int, int> visible = visibleTriangles();
        EXPECT_EQ(c.below_visible, visible[0]) << c.what;
        EXPECT_EQ(2, visible[2]) << c.what << ": a draw in between stays";
        EXPECT_EQ(2, visible[3]) << c.what << ": the opaque draw stays";
        EXPECT_EQ(4u, replayOrder().size()) << c.what;
    }
}

// A group all of whose draws a later opaque draw hides has nothing left to draw.
TEST_F(Groups, AGroupWhoseEveryDrawIsHiddenIsHidden)
{
    const draw_groups::box panel{100, 100, 180, 180};
    add(0, {0, panel});
    add(1, {-1, panel}); // its outline, which the next panel must draw after
    add(2, {0, panel}, 1, true);
    ASSERT_EQ(3, G.size());
    EXPECT_TRUE(G[0].hidden()) << "the first panel";
    EXPECT_FALSE(G[1].hidden()) << "the outline";
    EXPECT_FALSE(G[2].hidden()) << "the panel on top";
}

// A line of alpha 1 in normal blending sets every pixel it covers, so it hides an earlier line of the
// same points and width, as an opaque fill hides a fill; anything less is kept.
TEST_F(Groups, AnOpaqueLineDropsAnEarlierLineOfTheSamePointsAndWidthOnly)
{
    const auto outline = [](int id, float x0, float y0, float side) {
        std::vector<Vertex> v(5);
        const float xy[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
        for (int i = 0; i < 5; i++) {
            v[i].x = x0 + side * xy[i][0];
            v[i].y = y0 + side * xy[i][1];
            v[i].u = (float)id;
        }
        return v;
    };
    const struct {
        const char* what;
        float below_width, below_x;
        bool top_opaque;
        bool dropped;
    } cases[] = {
        {"the same line under an opaque one", 2, 100, true, true},
        {"the same line under a translucent one", 2, 100, false, false},
        {"a wider line below", 3, 100, true, false},
        {"a line half a unit aside", 2, 100.5f, true, false},
    };
    for (const auto& c : cases) {
        G.clear();
        const std::vector<Vertex> below = outline(0, c.below_x, 100, 80), fill = outline(1, 100, 100, 80),
                                  top = outline(2, 100, 100, 80);
        ASSERT_TRUE(G.add_line_strip(c.below_width, 2, below.data(), 5, true));
        static const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        ASSERT_TRUE(G.add_triangles(Textures[0].get(), fill.data(), 4, quad, 6, 1, true));
        ASSERT_TRUE(G.add_line_strip(2, 2, top.data(), 5, c.top_opaque));
        // Line vertices left to draw, per draw id.
        std::map<int, int> drawn;
        std::vector<Vertex> scratch;
        for (int g = 0; g < G.size(); g++)
            if (G[g].line_width > 0)
                for (const Vertex& v : G[g].visible_lines(scratch))
                    drawn[(int)v.u]++;
        EXPECT_EQ(c.dropped ? 0 : 8, drawn[0]) << c.what;
        EXPECT_EQ(c.dropped, G[0].hidden()) << c.what << ": the lower line's group";
        EXPECT_EQ(8, drawn[2]) << c.what << ": the top line stays";
        EXPECT_EQ(2, visibleTriangles()[1]) << c.what << ": the fill between stays";
    }
}

} // namespace test_DrawGroupsTest
} // namespace
